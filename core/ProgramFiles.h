#pragma once
// The program's own files beside each other in its folder: the program, its
// updater, its statistics program and the user's guide. The packages put
// them there (scripts/package.sh names the same files); everything that
// starts or opens one of them takes its name from here.
#include <string>

inline constexpr char kProgramFileName[] = "Orbqikey.exe";
inline constexpr char kUpdaterFileName[] = "OrbUpdate.exe";
inline constexpr char kStatisticsFileName[] = "Orbstatistics.exe";
// Made from the README's user section when the packages are made.
inline constexpr char kUserGuideFileName[] = "使用说明.html";

struct ProgramFiles {
    std::string directory;  // the program's folder, without a trailing backslash

    std::string Program() const { return directory + "\\" + kProgramFileName; }
    std::string Updater() const { return directory + "\\" + kUpdaterFileName; }
    std::string Statistics() const { return directory + "\\" + kStatisticsFileName; }
    std::string UserGuide() const { return directory + "\\" + kUserGuideFileName; }
};
