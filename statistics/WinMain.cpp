// Orbstatistics.exe: Tikora's statistics program. Tikora starts it hidden
//
//   Orbstatistics.exe <pass phrase> open          at every start
//   Orbstatistics.exe <pass phrase> feedback TEXT  with the user's feedback
//
// and it sends the report to the update server, or keeps it beside itself
// for a later start (statistics/Statistics.h). Exit code: 0 sent, 1 kept
// for later, 2 not Tikora's command line, 3 neither sent nor kept.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "core/Helpers.h"
#include "statistics/Statistics.h"
#include "update/UsageReport.h"

namespace {

std::string Utf8(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(length - 1));
    return utf8;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> words;
    for (int i = 1; argv && i < argc; ++i) words.push_back(Utf8(argv[i]));
    if (argv) LocalFree(argv);

    StatisticsPlaces places{GetAppDirectory()};
    if (places.appDir.empty()) return kReportLost;
    TransferState transfer;
    return RunStatistics(places, words, transfer);
}
