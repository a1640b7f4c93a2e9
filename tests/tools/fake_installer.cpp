// Stands in for the real installer in the updater's tests: "/S /D=FOLDER"
// writes the files packed onto its end (by pack_fake_installer.py) into
// FOLDER and notes each run in fake-installer.log beside FOLDER (outside it,
// so that the updater's backup of the program files does not take it back). A packed entry
// named "!exit" holds the exit code to end with after writing the rest, so a
// test can have an installer that fails half-way, and one named "!sleep" the
// milliseconds to wait where it stands, so a test can have one that hangs.
//
// Packed form, after the program's own bytes: for each file a 4-byte name
// length, the name, an 8-byte size and the bytes; then the 8-byte offset of
// the first entry and the 8 bytes "TKFAKEIN". All numbers little-endian.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadSelf() {
    char self[MAX_PATH];
    if (GetModuleFileNameA(nullptr, self, MAX_PATH) == 0) return {};
    std::ifstream in(self, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename T>
bool Take(const std::string& data, std::size_t& at, T& value) {
    if (at + sizeof(T) > data.size()) return false;
    std::memcpy(&value, data.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string command = GetCommandLineA();
    const auto target = command.find(" /D=");
    if (command.find(" /S") == std::string::npos || target == std::string::npos) return 10;
    const std::string folder = command.substr(target + 4);
    // Every missing level, as an installer makes its folder.
    for (std::size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1))
        CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    {
        std::ofstream log(folder.substr(0, folder.rfind('\\')) + "\\fake-installer.log", std::ios::binary | std::ios::app);
        log << "ran " << command << "\r\n";
    }

    const std::string self = ReadSelf();
    if (self.size() < 16 || self.compare(self.size() - 8, 8, "TKFAKEIN") != 0) return 11;
    std::size_t at = self.size() - 16;
    std::uint64_t first = 0;
    Take(self, at, first);
    at = static_cast<std::size_t>(first);
    int exitCode = 0;
    while (at < self.size() - 16) {
        std::uint32_t nameLength = 0;
        std::uint64_t size = 0;
        if (!Take(self, at, nameLength) || at + nameLength > self.size()) return 12;
        const std::string name = self.substr(at, nameLength);
        at += nameLength;
        if (!Take(self, at, size) || at + size > self.size()) return 12;
        const std::string bytes = self.substr(at, static_cast<std::size_t>(size));
        at += static_cast<std::size_t>(size);
        if (name == "!exit") {
            exitCode = std::atoi(bytes.c_str());
            continue;
        }
        if (name == "!sleep") {
            Sleep(static_cast<DWORD>(std::strtoul(bytes.c_str(), nullptr, 10)));
            continue;
        }
        std::ofstream out(folder + "\\" + name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return 13;
    }
    return exitCode;
}
