// The launcher box itself over 10,000 shortcuts: the real box, its real
// controller and a real config.db. "Open" is what its hotkey does (the copy
// of the list, the finder built, the box shown with every shortcut listed
// and painted); "key" is one typed character (the query changed, the finder
// asked, the list painted). The baseline of the same run is the same box
// over an empty list, which costs the window's own work and nothing of
// the shortcuts.
//   bench_launcher_box.exe [ROWS] [RUNS]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchFigures.h"
#include "bench/BenchShortcuts.h"
#include "controller/VokimoControl.h"
#include "storage/ConfigStore.h"
#include "ui/launcher/LauncherBox.h"

namespace {

constexpr int kQuery = 1300, kFound = 1301;

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

std::string OwnFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return FolderOf(path);
}

// A fresh folder for one config.db.
std::string MakeFolder(const char* name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder =
        std::string(temp) + "tikora-bench-" + name + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void RemoveFolder(const std::string& folder) {
    for (const char* file : {"config.db", "config.db-journal", "config.ini"}) DeleteFileA((folder + "\\" + file).c_str());
    RemoveDirectoryA((folder + "\\bak").c_str());
    RemoveDirectoryA(folder.c_str());
}


void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

struct Figures {
    std::vector<double> opens, keys;
};

// Opens and closes the box over `rows` shortcuts `runs` times, typing
// `query` a character at a time in each.
Figures Measure(int rows, int runs, const std::string& query) {
    const std::string folder = MakeFolder(rows ? "full" : "empty");
    Figures figures;
    {
        CConfigStore store;
        VokimoControl control(&store, {}, {.appDirectory = folder});
        store.db.ExecuteStatement("begin");
        for (ShortcutRecord& record : LauncherShortcuts(rows)) store.AddShortcut(record);
        store.db.ExecuteStatement("commit");
        control.Shortcuts().LoadShortcutList();

        CLauncherBox box;
        box.control = &control.Shortcuts();
        for (int run = 0; run < runs; ++run) {
            double at = Milliseconds();
            box.OpenLauncher();
            UpdateWindow(box.hwnd());
            figures.opens.push_back(Milliseconds() - at);
            double slowest = 0;
            for (std::size_t typed = 1; typed <= query.size(); ++typed) {
                at = Milliseconds();
                SetDlgItemTextA(box.hwnd(), kQuery, query.substr(0, typed).c_str());
                UpdateWindow(GetDlgItem(box.hwnd(), kFound));
                slowest = std::max(slowest, Milliseconds() - at);
            }
            figures.keys.push_back(slowest);
            box.CloseLauncher(false);
            Pump();
        }
        control.Stop();
    }
    RemoveFolder(folder);
    return figures;
}


}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    INITCOMMONCONTROLSEX controls{sizeof controls, 0xFF};
    InitCommonControlsEx(&controls);
    // The box's template is in the program's resources.
    HMODULE program = LoadLibraryExA((FolderOf(OwnFolder()) + "\\Orbqikey.exe").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
    if (!program) {
        std::printf("launcher_box: Orbqikey.exe is not built beside bench\\\n");
        return 1;
    }
    CDialogBase::SetResourceInstance(program);

    const std::string query = "jsb";
    const Figures full = Measure(rows, runs, query);
    const Figures bare = Measure(0, runs, query);
    std::printf("launcher_box: %d shortcuts, %d runs, query \"%s\" typed a key at a time\n", rows, runs, query.c_str());
    std::printf("launcher_box: open (hotkey to a painted box): median %.2f ms, slowest %.2f ms; empty box %.2f ms; ratio %.2fx\n",
                Median(full.opens), *std::max_element(full.opens.begin(), full.opens.end()), Median(bare.opens),
                Median(full.opens) / std::max(Median(bare.opens), 0.001));
    std::printf("launcher_box: slowest key of a run: median %.2f ms; empty box %.2f ms; ratio %.2fx\n",
                Median(full.keys), Median(bare.keys), Median(full.keys) / std::max(Median(bare.keys), 0.001));
    Goal("launcher box, open over 10000 shortcuts, median", Median(full.opens), 50, "ms");
    Goal("launcher box, slowest key over 10000 shortcuts, median", Median(full.keys), 16, "ms");
    CDialogBase::SetResourceInstance(nullptr);
    FreeLibrary(program);
    return 0;
}
