#pragma once
// Driving the real Orbqikey.exe from a test, as a user meets it: start a copy
// in a temporary application folder, find its windows, read their texts and
// list rows, click their buttons, open the tray menu, take screenshots, and
// end it the way a user does (the tray menu's "退出").
//
// Every wait is bounded. Functions that read another process's windows use
// SendMessageTimeout, so a hung program fails the test instead of hanging it.
//
// Typical use:
//
//   driver::AppDir dir;                         // temp folder + Orbqikey.exe
//   dir.Write("config.ini", "...");             // optional set-up
//   driver::Tikora app(dir);                    // takes the program lock, starts it
//   ASSERT_TRUE(app.WaitForMainDialog());       // the dialog titled "Tikora"
//   HWND list = driver::Item(app.Page(102), 1009);
//   auto rows = driver::ListRows(list, 4);
//   app.TrayClick(WM_RBUTTONUP);                // opens the tray menu
//   HWND menu = driver::WaitForPopupMenu(app.Pid());
//   EXPECT_TRUE(app.Exit());                    // "退出", then waits for the end
//
// The program allows one copy per session (its mutex "Vokimo_mutex"). ctest
// runs the tests that start it in lanes, one at a time per lane's wineserver;
// Tikora also holds a ProgramLock while its copy runs, so tests that share
// one session anyway (a test program run whole, a script) take turns. Tests
// that start two copies on purpose take one ProgramLock and use
// Process::Launch.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/driver/TempDir.h"

namespace driver {

// The Windows path of a file in the build folder, e.g. BuildFile("Orbqikey.exe").
std::string BuildFile(const std::string& name);
// BUILD/Orbqikey.exe.
std::string ProgramPath();

// A temporary application folder holding its own copy of the program; the
// program keeps its config.db and config.ini there. Removed with the object.
class AppDir {
public:
    AppDir();
    bool ok() const { return ok_; }
    const std::string& Path() const { return dir_.Path(); }
    std::string Exe() const { return dir_.File("Orbqikey.exe"); }
    std::string File(const std::string& name) const { return dir_.File(name); }
    bool Write(const std::string& name, const std::string& bytes) const { return dir_.Write(name, bytes); }
    std::string Read(const std::string& name) const { return dir_.Read(name); }
    bool Exists(const std::string& name) const;

private:
    testsupport::TempDir dir_;
    bool ok_ = false;
};

// A session-wide lock that lets one test at a time run the real program.
class ProgramLock {
public:
    explicit ProgramLock(unsigned timeoutMs = 110000);
    ~ProgramLock();
    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;
    bool ok() const { return held_; }

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

// The program lock, taken when the local clock's second is within
// [first, last] (a test that waits for a minute's first second starts
// where it knows how long it has), within `timeoutMs`; null when it never
// was. `at` (may be null) receives the local time it was taken at.
std::unique_ptr<ProgramLock> ProgramLockAtSecond(int first, int last, SYSTEMTIME* at = nullptr,
                                                 unsigned timeoutMs = 75000);

// A started process; terminated on destruction if it still runs.
class Process {
public:
    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts `exe` with `arguments` (the text after the program name) in
    // `directory` (default: the exe's folder). ok() is false when it failed.
    static Process Launch(const std::string& exe, const std::string& arguments, const std::string& directory = "");

    bool ok() const { return process_ != nullptr; }
    DWORD Pid() const { return pid_; }
    HANDLE Handle() const { return process_; }
    bool Running() const;
    // True when it ended within `timeoutMs`; `exitCode` receives its code.
    bool WaitForExit(unsigned timeoutMs, DWORD* exitCode = nullptr) const;
    // Ends it by handle (TerminateProcess) and waits for it.
    void Kill();

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// What a top-level window must match; empty texts and 0 match anything.
struct WindowQuery {
    std::string className;
    std::string title;      // exact, ANSI
    DWORD pid = 0;
    bool visibleOnly = false;
};
std::vector<HWND> FindWindows(const WindowQuery& query);
// The first match within `timeoutMs`, or null.
HWND WaitForWindow(const WindowQuery& query, unsigned timeoutMs = 15000);
// Polls `condition` every `stepMs` until it holds or `timeoutMs` passed.
bool WaitUntil(const std::function<bool()>& condition, unsigned timeoutMs = 10000, unsigned stepMs = 50);

DWORD WindowPid(HWND hwnd);
std::string ClassOf(HWND hwnd);
std::string Text(HWND hwnd);  // WM_GETTEXT, ANSI
RECT WindowRectOf(HWND hwnd);
bool Visible(HWND hwnd);
HWND Item(HWND dialog, int id);
HWND Owner(HWND hwnd);
// The child dialog (class "#32770") of `parent` that holds control
// `controlId`, e.g. a page of the main dialog; null when there is none.
HWND ChildDialogHolding(HWND parent, int controlId);

// The texts of every child window of `parent`, joined with newlines (what a
// message box says, for example).
std::string ChildTexts(HWND parent);
// Top-level message boxes (dialogs without the main dialog's controls)
// of process `pid`, each once its title and its text are in.
std::vector<HWND> MessageBoxes(DWORD pid);

// Sends with a bounded wait; returns the result, or 0 on timeout.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0, unsigned timeoutMs = 5000);
bool Post(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Posts BM_CLICK to control `id` of `dialog` (posted, so a modal dialog the
// click opens does not block the test). False without such a control.
bool Click(HWND dialog, int id);
// Posts WM_COMMAND with `id`, as a menu choice or a button's click does.
bool Command(HWND dialog, int id);

// Types `text` into another process's edit box one character at a time, as
// the keyboard does (WM_CHAR), and returns how many characters the box holds
// once it has taken them all (its length stays put for a moment).
int TypeInto(HWND box, const std::wstring& text);

// Sends `message` to another process's window with a copy of `text` in that
// process as lParam (LVM_GETSTRINGWIDTHA, for example).
LRESULT SendWithText(HWND window, UINT message, const std::string& text);

// Selects and focuses row `row` of another process's list view, or takes
// every selection away with -1; false when the list refused.
bool SelectListRow(HWND list, int row);

// Rows of another process's list view: `columns` texts per row.
int ListCount(HWND list);
std::vector<std::vector<std::string>> ListRows(HWND list, int columns);

// An open pop-up menu (class "#32768") of process `pid`, or null.
HWND WaitForPopupMenu(DWORD pid, unsigned timeoutMs = 10000);

// Whether the notification area holds icon `id` of window `owner` (asked
// with NIM_MODIFY, which only succeeds for an icon that is there).
bool TrayIconExists(HWND owner, UINT id = 128);

// Writes the whole screen as a 24-bit BMP; false on failure.
bool SaveScreenshot(const std::string& bmpPath);
// BUILD/screenshots/NAME.bmp (the folder is made); on a scaled screen
// BUILD/screenshots/at-150/NAME.bmp and so on.
std::string ScreenshotPath(const std::string& name);

// The real program, started in `dir` with `arguments`, as a user meets it.
class Tikora {
public:
    static constexpr UINT kTrayMessage = WM_USER + 1;
    static constexpr UINT kTrayIconId = 128;
    static constexpr int kExitCommand = 32775;

    Tikora(const AppDir& dir, const std::string& arguments = "");
    // Ends it by handle if it still runs: quick, for tests whose subject is
    // not the exit (the exit path is tested on its own, with Exit).
    ~Tikora();

    bool ok() const { return lock_.ok() && process_.ok(); }
    Process& process() { return process_; }
    DWORD Pid() const { return process_.Pid(); }

    // The main dialog (class "#32770", title "Tikora", holding the version
    // label 1023), visible or not.
    HWND WaitForMainDialog(unsigned timeoutMs = 20000);
    HWND MainDialog() const { return main_; }
    // The skin window: the main dialog's owner.
    HWND Skin() const { return main_ ? Owner(main_) : nullptr; }
    // The child dialog of the main dialog holding control `controlId`
    // (1009: the shortcut page, 1032: the timed-task page).
    HWND Page(int controlId) const { return main_ ? ChildDialogHolding(main_, controlId) : nullptr; }

    // The tray icon's callback, as the shell sends it: WM_LBUTTONUP, WM_RBUTTONUP ...
    bool TrayClick(UINT mouseMessage);
    // "退出" from the tray menu; true when the process ended within `timeoutMs`.
    bool Exit(unsigned timeoutMs = 20000, DWORD* exitCode = nullptr);

private:
    ProgramLock lock_;
    Process process_;
    HWND main_ = nullptr;
};

// A global hotkey held by this test program (on a message window of its
// own) for as long as the object lives, as another program would hold it.
class ForeignHotkey {
public:
    ForeignHotkey(unsigned mod, unsigned key);
    ~ForeignHotkey();
    ForeignHotkey(const ForeignHotkey&) = delete;
    ForeignHotkey& operator=(const ForeignHotkey&) = delete;
    bool held() const { return held_; }

private:
    HWND window_ = nullptr;
    bool held_ = false;
};

// Whether a combination is free for anyone: no program holds it. (It is
// taken for a moment to find out: ask only once the program under test has
// made its registrations, or they may meet the probe.)
bool CombinationFree(unsigned mod, unsigned key);

}  // namespace driver
