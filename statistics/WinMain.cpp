// Orbstatistics.exe: Tikora's statistics program. Tikora starts it hidden
//
//   Orbstatistics.exe <pass phrase> open          at every start
//   Orbstatistics.exe <pass phrase> feedback TEXT  with the user's feedback
//
// and it sends the report to the update server, or keeps it beside itself
// for a later start (statistics/Statistics.h), with what the program
// handed over to go with a feedback. Exit code: 0 sent, 1 kept for later,
// 2 not Tikora's command line, 3 neither sent nor kept, 4 an attachment
// missing or beyond its bound (nothing sent or kept).
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "core/Helpers.h"
#include "statistics/Statistics.h"
#include "update/UsageReport.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::vector<std::string> words = CommandLineWords(CP_UTF8);

    StatisticsPlaces places{GetAppDirectory()};
    if (places.appDir.empty()) return kReportLost;
    TransferState transfer;
    return RunStatistics(places, words, transfer);
}
