// Finding shortcuts as a user types into the launcher box: the filter over
// 10,000 shortcuts is built (as the box opens), then answers each key of
// three queries. Beside it, the bare baseline of the same run: a scan that
// only looks for the typed text in every name (strstr), which is what a
// filter without pinyin would at least do.
//   bench_launcher_filter.exe [ROWS] [RUNS]
// Prints the best and the median of RUNS, and the goals with their figures.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchFigures.h"
#include "bench/BenchShortcuts.h"
#include "core/Records.h"
#include "lists/ShortcutFilter.h"

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    const ShortcutList list = LauncherShortcuts(rows);
    const char* const queries[] = {"jsb", "xiangmu", "word 20"};

    std::vector<double> builds, keys, bareKeys;
    std::size_t found = 0, bareFound = 0;
    for (int run = 0; run < runs; ++run) {
        const double start = Milliseconds();
        const CShortcutFilter filter(list, GetACP() == 936);
        builds.push_back(Milliseconds() - start);
        double slowest = 0, bareSlowest = 0;
        for (const char* query : queries) {
            for (std::size_t typed = 1; typed <= std::strlen(query); ++typed) {
                const std::string text(query, typed);
                double at = Milliseconds();
                found += filter.Find(text).size();
                slowest = std::max(slowest, Milliseconds() - at);
                at = Milliseconds();
                std::vector<std::size_t> bare;
                for (std::size_t i = 0; i < list.size(); ++i)
                    if (std::strstr(list[i].Name.c_str(), text.c_str()) || std::strstr(list[i].Execute.c_str(), text.c_str()))
                        bare.push_back(i);
                bareFound += bare.size();
                bareSlowest = std::max(bareSlowest, Milliseconds() - at);
            }
        }
        keys.push_back(slowest);
        bareKeys.push_back(bareSlowest);
    }
    std::printf("launcher_filter: %d shortcuts, %d runs; found %zu by pinyin, %zu by the bare scan\n", rows, runs, found,
                bareFound);
    std::printf("launcher_filter: build (the box opens): best %.2f ms, median %.2f ms\n",
                *std::min_element(builds.begin(), builds.end()), Median(builds));
    std::printf("launcher_filter: slowest key of a run: median %.2f ms; bare scan %.2f ms; ratio %.2fx\n", Median(keys),
                Median(bareKeys), Median(keys) / std::max(Median(bareKeys), 0.001));
    Goal("launcher box, filter of 10000 shortcuts built as it opens, median", Median(builds), 50, "ms");
    Goal("launcher box, slowest key over 10000 shortcuts, median", Median(keys), 16, "ms");
    return 0;
}
