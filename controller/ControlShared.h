#pragma once
// What the controller's parts share: the store, the system seam, the clock,
// the application directory and the program log. Owned by VokimoControl and
// handed to each part by reference; only the controller's sources include it.
#include <string>

class CConfigStore;
class CRotatingLog;
class ISystemCalls;
class IClock;

struct ControlShared {
    CConfigStore* store;
    ISystemCalls& system;
    IClock& clock;
    std::string appDirectory;
    // The log the application keeps beside the program; none: nothing is logged.
    CRotatingLog* log = nullptr;
    // Whether reminders' texts and targets may go into the log ("logtexts").
    bool logTexts = false;

    // One line of ANSI text into the log (any thread).
    void Log(const std::string& text) const;
    // Every failure the controller tells the user of passes here, so that
    // the log says what the user was told.
    template <class View>
    void Tell(View* view, void (View::*report)(const std::string&), const std::string& text) const {
        if (!view) return;
        Log("told: " + text);
        (view->*report)(text);
    }
    // The directory of the data files (config.db, config.ini, bak): the
    // store's directory, else the application directory.
    std::string DataDirectory() const;
    // Whether what goes wrong in reading the store was told at start.
    bool ToldAtStart() const;
    // "“name”", as every text of the controller quotes a name.
    static std::string Quoted(const std::string& name) { return "“" + name + "”"; }
    // "的目标“path”不存在…", following the name of a shortcut or a task
    // whose file, folder or program is gone, as Windows tells of a broken
    // shortcut.
    static std::string MissingTargetText(const std::string& path);
    // One text for both pages when the store keeps a row the user deleted.
    std::string DeleteRefused(const char* what, const std::string& name) const;
};
