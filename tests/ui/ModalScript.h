#pragma once
// Driving modal windows of the test's own thread: the steps run one per tick
// of a thread timer, which every modal loop (dialogs, message boxes)
// dispatches, so a test can click inside a dialog that DoModal is running.
#include <windows.h>

#include <deque>
#include <functional>
#include <string>

namespace uitest {

class ModalScript {
public:
    explicit ModalScript(std::deque<std::function<void()>> steps) {
        Steps() = std::move(steps);
        timer_ = SetTimer(nullptr, 0, 60, Tick);
    }
    ~ModalScript() {
        KillTimer(nullptr, timer_);
        Steps().clear();
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    bool Done() const { return Steps().empty(); }

private:
    static std::deque<std::function<void()>>& Steps() {
        static std::deque<std::function<void()>> steps;
        return steps;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (Steps().empty()) return;
        auto step = std::move(Steps().front());
        Steps().pop_front();
        step();  // may open a nested modal loop, which keeps ticking
    }
    UINT_PTR timer_ = 0;
};

// The visible dialog-class window of this thread that `owner` owns (a
// message box, a picker); null when there is none.
// With `shownOrNot`, also one not shown yet (the modal loop may run a step
// before it has shown its dialog).
struct OwnedSearch {
    HWND owner;
    HWND found;
    bool shownOrNot;
};
inline BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<OwnedSearch*>(data);
    char cls[32] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (std::string(cls) == "#32770" && (search->shownOrNot || IsWindowVisible(window)) &&
        GetWindow(window, GW_OWNER) == search->owner) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}
inline HWND OwnedDialog(HWND owner, bool shownOrNot = false) {
    OwnedSearch search{owner, nullptr, shownOrNot};
    EnumThreadWindows(GetCurrentThreadId(), FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// All texts of a window's static children, joined: a message box's message.
inline std::string StaticTexts(HWND window) {
    std::string texts;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[32] = {};
        GetClassNameA(child, cls, sizeof cls);
        if (lstrcmpiA(cls, "Static") != 0) continue;
        char text[512] = {};
        GetWindowTextA(child, text, sizeof text);
        texts += text;
    }
    return texts;
}

// Closes the message box `owner` shows now, keeping its text in `text`.
inline bool CloseMessageBox(HWND owner, std::string& text) {
    HWND box = OwnedDialog(owner);
    if (!box) return false;
    text = StaticTexts(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return true;
}

}  // namespace uitest
