// Listing shortcuts on the shortcut page: 10,000 rows into its list view,
// as a start-up listing of "全部" does, then a category click that lists one
// link type, on the real page template and window.
//   bench_shortcut_list.exe [ROWS] [RUNS]
// Prints "shortcut_list: ..." lines with the best and the median of RUNS.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/BenchStore.h"
#include "core/Clock.h"
#include "bench/BenchClock.h"
#include "core/Records.h"
#include "core/SystemCalls.h"
#include "controller/VokimoControl.h"
#include "ui/kit/DialogBase.h"
#include "ui/shortcuts/VokimoDlg.h"
#include "ui/shortcuts/resource.h"

namespace {

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The program's resources hold the page template.
HMODULE LoadProgramResources() {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string folder(exe);
    folder.resize(folder.find_last_of('\\'));  // bench
    folder.resize(folder.find_last_of('\\'));  // the build folder
    return LoadLibraryExA((folder + "\\Orbqikey.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

ShortcutList MakeShortcuts(int count) {
    const char* const types[] = {LinkType::File, LinkType::Folder, LinkType::Web, LinkType::System, LinkType::Custom};
    ShortcutList list;
    for (int i = 0; i < count; ++i) {
        ShortcutRecord record;
        record.Name = "快捷方式" + std::to_string(i);
        record.HotKeyName = "Ctrl + Alt + " + std::string(1, static_cast<char>('A' + i % 26));
        record.Mod = "3";
        record.VirtKey = std::to_string('A' + i % 26);
        record.Type = types[i % 5];
        record.Execute = "C:\\Program Files\\Example\\program" + std::to_string(i) + ".exe";
        record.Value = "无";
        list.push_back(record);
    }
    return list;
}


struct Figures {
    double best;
    double median;
};

// Times `run`, or takes the time it returns when it measures a part itself.
template <class F>
Figures Time(int runs, F&& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = Milliseconds();
        if constexpr (std::is_same_v<decltype(run()), double>) {
            times.push_back(run());
        } else {
            run();
            times.push_back(Milliseconds() - start);
        }
    }
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    HMODULE resources = LoadProgramResources();
    if (!resources) {
        std::printf("shortcut_list: Orbqikey.exe not found next to the bench folder\n");
        return 1;
    }
    CDialogBase::SetResourceInstance(resources);

    // A plain top-level window in the place of the main dialog.
    HWND host = CreateWindowExA(0, "STATIC", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 420, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    CVokimoDlg page;
    // The page loads the empty store as it is created; the bench fills the
    // store and loads the list again afterwards.
    BenchStore data("shortcuts");
    VokimoControl control(&data.store, {.shortcutPage = &page}, {.appDirectory = data.Directory()});
    if (!host || !page.Create(host)) {
        std::printf("shortcut_list: the page could not be created\n");
        return 1;
    }
    ShowWindow(page.hwnd(), SW_SHOW);
    Pump();

    data.Fill(MakeShortcuts(rows));
    control.Shortcuts().LoadShortcutList();
    // A tree click, as the page hands it on.
    auto List = [&](const char* category) { control.Shortcuts().ListShortcuts(category); };
    HWND list = page.Item(IDC_SHORTCUT_LIST);

    // Each figure ends when the list view shows the rows: the item count is
    // set and the visible rows are painted.
    auto shown = [&] {
        Pump();
        UpdateWindow(list);
    };
    const Figures all = Time(runs, [&] {
        List(kCategoryAll);
        shown();
    });
    const int listed = ListView_GetItemCount(list);
    const Figures web = Time(runs, [&] {
        List(kCategoryAll);
        shown();
        const double start = Milliseconds();
        List(LinkType::Web);
        shown();
        return Milliseconds() - start;
    });
    const int webRows = ListView_GetItemCount(list);
    const Figures back = Time(runs, [&] {
        List(LinkType::Web);
        shown();
        const double start = Milliseconds();
        List(kCategoryAll);
        shown();
        return Milliseconds() - start;
    });

    std::printf("shortcut_list: rows %d, runs %d\n", rows, runs);
    std::printf("shortcut_list: list \"全部\" (%d rows): best %.1f ms, median %.1f ms\n", listed, all.best, all.median);
    std::printf("shortcut_list: click \"网址\" on a full list (%d rows): best %.1f ms, median %.1f ms\n", webRows,
                web.best, web.median);
    std::printf("shortcut_list: click \"全部\" after \"网址\" (%d rows): best %.1f ms, median %.1f ms\n", listed,
                back.best, back.median);

    page.Destroy();
    DestroyWindow(host);
    CDialogBase::SetResourceInstance(nullptr);
    FreeLibrary(resources);
    return 0;
}
