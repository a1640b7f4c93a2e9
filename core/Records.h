#pragma once
// The two records that carry the user's data through the whole program, and
// the vocabularies of their fields. All texts are in the ANSI code page
// (936); the store converts to UTF-8 at its border.
#include <cstdlib>
#include <string>

// Link types: Type of both records.
namespace LinkType {
inline constexpr const char* File = "文件";
inline constexpr const char* Folder = "文件夹";
inline constexpr const char* Web = "网址";
inline constexpr const char* Custom = "自定义";
inline constexpr const char* System = "系统";
// Added type: Execute holds a text that the hotkey puts into the program in
// front (scheduling/TextSnippet.h gives its stored form), Value is "无". A
// program that does not know it lists the row unchanged and opens nothing.
inline constexpr const char* Text = "文本";
}  // namespace LinkType

// Time types: TimeType of a timed task.
namespace TimeType {
inline constexpr const char* Daily = "每日";
inline constexpr const char* Weekly = "每周";
inline constexpr const char* Monthly = "每月";
inline constexpr const char* Yearly = "每年";
inline constexpr const char* Exact = "精确时间";
// Added types; a program that does not know them shows them unchanged and
// never fires them.
inline constexpr const char* Workday = "工作日";       // ExactTime on working days of the official calendar
inline constexpr const char* LunarYearly = "农历每年";  // Month, Day as a lunar date, ExactTime
// Every TaskInterval::minutes from ExactTime to TaskInterval::lastTime of
// the day, on the weekdays of Week (or on working days).
inline constexpr const char* Interval = "间隔";
}  // namespace TimeType

// Modes: ModeType of a timed task. Any other text behaves as Execute.
namespace ModeType {
inline constexpr const char* Execute = "execute";
inline constexpr const char* Pop = "pop";
inline constexpr const char* ExecutePop = "executepop";
}  // namespace ModeType

// The category that lists every record.
inline constexpr const char* kCategoryAll = "全部";
// Stored in Value when a target has no parameters.
inline constexpr const char* kNoParameters = "无";
// The width of the store's text columns (varchar(255)), in characters. Every
// box a user types into takes no more, so nothing typed is cut later and two
// long names cannot become one.
inline constexpr int kStoredTextLength = 255;

struct ShortcutRecord {
    int id = 0;  // row id from the last load; 0 for a record added since start
    std::string Name;
    std::string HotKeyName;
    std::string Mod;      // RegisterHotKey modifier flags, decimal
    std::string VirtKey;  // virtual-key code, decimal
    std::string Execute;
    std::string Value;
    std::string Type;
    // Not a column: the executable name ("notepad.exe") of the one program
    // in whose window the hotkey acts; empty for everywhere. Kept in a table
    // of its own by row id, which an older program never reads.
    std::string program;

    bool operator==(const ShortcutRecord&) const = default;
};

// A shortcut's hotkey as Windows registers and reports it, read once from the
// stored decimal texts Mod and VirtKey (which stay the stored form).
//
// The stored Mod has Alt 1, Ctrl 2 and Shift 4 as RegisterHotKey has them;
// 8 is the hotkey control's extended-key flag, which older versions stored
// (Ctrl+Up as 10), so it is dropped and never read as the Windows key; the
// Windows key has a bit of its own, 16, which RegisterHotKey calls MOD_WIN
// (8).
struct HotkeyCombination {
    static constexpr unsigned kStoredWin = 16;
    static constexpr unsigned kRegisteredWin = 8;  // MOD_WIN
    // Alt 1, Ctrl 2, Shift 4 and the Windows key 8: the modifiers a
    // combination is made of, as registered and reported.
    static constexpr unsigned kModifierMask = 1 | 2 | 4 | kRegisteredWin;

    unsigned modifiers = 0;  // within kModifierMask
    unsigned key = 0;        // the virtual-key code

    // The stored texts read as atoi reads them: text without leading digits
    // is 0, as it always has been.
    static HotkeyCombination Of(const ShortcutRecord& shortcut) {
        return Stored(static_cast<unsigned>(std::atoi(shortcut.Mod.c_str())),
                      static_cast<unsigned>(std::atoi(shortcut.VirtKey.c_str())));
    }
    // A stored Mod with its key.
    static HotkeyCombination Stored(unsigned mod, unsigned key) {
        return HotkeyCombination{(mod & (1 | 2 | 4)) | ((mod & kStoredWin) ? kRegisteredWin : 0), key};
    }
    // What WM_HOTKEY reports (or RegisterHotKey takes), without the other bits.
    static HotkeyCombination Pressed(unsigned modifiers, unsigned key) {
        return HotkeyCombination{modifiers & kModifierMask, key};
    }
    // The identifier it is registered under: (modifiers << 8) | key for keys
    // 1..254, otherwise -1 (no key that could be registered).
    int Id() const { return key == 0 || key > 254 ? -1 : static_cast<int>((modifiers << 8) | key); }

    bool operator==(const HotkeyCombination&) const = default;
};

// What an interval task ("间隔") needs beyond the columns. The columns keep
// what an older program can list: ExactTime the first time of the day, Week
// the weekdays. These live in a table of their own by the task's row id.
struct TaskInterval {
    static constexpr int kShortest = 1, kLongest = 720;  // minutes

    int minutes = 0;       // kShortest..kLongest; 0 for a task of another type
    std::string lastTime;  // "HH-MM-SS": no firing of a day is later
    bool workdays = false; // on the working days of the official calendar, not on Week

    bool operator==(const TaskInterval&) const = default;
};

struct TimedTaskRecord {
    int id = 0;
    std::string Name;
    std::string Comments;
    std::string Execute;
    std::string Value;
    std::string Type;
    std::string Year;
    std::string Month;
    std::string Day;
    std::string Week;
    std::string ExactTime;
    std::string TimeType;
    std::string ModeType;
    // Not columns: only an interval task has an interval (see TaskInterval);
    // a quick timer is a one-time reminder made from the tray's "稍后提醒我…",
    // removed a day after it fell due unless the user edited it.
    TaskInterval interval;
    bool quickTimer = false;

    bool operator==(const TimedTaskRecord&) const = default;
};


// The texts of each record in the order of its table's columns, each named
// as its column is: what reads, writes and copies a record field by field
// walks these.
template <class Record>
struct TextField {
    const char* name;
    std::string Record::*field;
};
inline constexpr TextField<ShortcutRecord> kShortcutFields[] = {
    {"Name", &ShortcutRecord::Name},       {"HotKeyName", &ShortcutRecord::HotKeyName},
    {"Mod", &ShortcutRecord::Mod},         {"VirtKey", &ShortcutRecord::VirtKey},
    {"Execute", &ShortcutRecord::Execute}, {"Value", &ShortcutRecord::Value},
    {"Type", &ShortcutRecord::Type}};
inline constexpr TextField<TimedTaskRecord> kTimedTaskFields[] = {
    {"Name", &TimedTaskRecord::Name},         {"Comments", &TimedTaskRecord::Comments},
    {"Execute", &TimedTaskRecord::Execute},   {"Value", &TimedTaskRecord::Value},
    {"Type", &TimedTaskRecord::Type},         {"Year", &TimedTaskRecord::Year},
    {"Month", &TimedTaskRecord::Month},       {"Day", &TimedTaskRecord::Day},
    {"Week", &TimedTaskRecord::Week},         {"ExactTime", &TimedTaskRecord::ExactTime},
    {"TimeType", &TimedTaskRecord::TimeType}, {"ModeType", &TimedTaskRecord::ModeType}};

#include <cstdint>
#include <vector>

// The in-memory lists: load order, then records added or edited since.
using ShortcutList = std::vector<ShortcutRecord>;
using TimedTaskList = std::vector<TimedTaskRecord>;

// One reminder as the scheduler hands it to the timed-task page.
struct DueReminder {
    TimedTaskRecord task;
    std::int64_t due = 0;  // the due second, UTC seconds since 1970
    std::string dueText;   // the local due time as shown: "2026-12-18 09:30"
};
using DueReminderList = std::vector<DueReminder>;
