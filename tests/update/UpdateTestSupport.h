#pragma once
// Files for the update tests: distinctive contents, an independent MD5 (the
// system's CryptoAPI) to announce digests with, and waiting for the records
// of the fake programs.
#include <windows.h>
#include <shellapi.h>
#include <wincrypt.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/driver/FakeSystemCalls.h"
#include "tests/driver/LoopbackServer.h"
#include "tests/driver/TempDir.h"
#include "update/UpdateService.h"

namespace update_test {

using testsupport::TempDir;

inline std::string ReadWhole(const std::string& path) { return testsupport::ReadFileBytes(path); }
inline void WriteWhole(const std::string& path, const std::string& data) {
    testsupport::WriteFileBytes(path, data);
}

inline bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Bytes that differ at every position of a short period, so that a misplaced
// or repeated piece shows up in a comparison.
inline std::string Pattern(std::size_t size, unsigned seed = 1) {
    std::string data(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (auto& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return data;
}

inline std::string CryptoApiMd5(const std::string& data) {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    std::string hex;
    if (CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
            BYTE digest[16];
            DWORD length = sizeof digest;
            if (CryptHashData(hash, reinterpret_cast<const BYTE*>(data.data()),
                              static_cast<DWORD>(data.size()), 0) &&
                CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0)) {
                static const char digits[] = "0123456789abcdef";
                for (DWORD i = 0; i < length; ++i) {
                    hex += digits[digest[i] >> 4];
                    hex += digits[digest[i] & 15];
                }
            }
            CryptDestroyHash(hash);
        }
        CryptReleaseContext(provider, 0);
    }
    return hex;
}

// The update check as the program runs it: the update service, with
// `server` (and the roots of `caFile`, when given) in the "config.ini" of
// `directory`, the folder of the updater.
inline int CheckThroughService(ISystemCalls& system, const std::string& directory, const std::string& server,
                               const std::string& caFile = "") {
    std::string ini = "[server]\r\nupdate=" + server + "\r\n";
    if (!caFile.empty()) ini += "cafile=" + caFile + "\r\n";
    WriteWhole(directory + "\\config.ini", ini);
    CUpdateService service(system);
    return service.RunCheck(directory);
}

// Serves, behind the update answer "ok}1}<url of /OrbUpdate.exe>}<digest>"
// (with `answerStatus`), `file` as the announced updater.
inline void AnnounceUpdater(LoopbackServer& server, const LoopbackResource& file, const std::string& digest,
                     int answerStatus = 200) {
    server.Serve("/OrbUpdate.exe", file);
    LoopbackResource answer;
    answer.body = "ok}1}" + server.Url("/OrbUpdate.exe") + "}" + digest;
    answer.status = answerStatus;
    server.Serve("/goto.php", answer);
}

inline LoopbackResource Updater(std::string body, LoopbackResource::Get get = LoopbackResource::Get::Answer) {
    LoopbackResource file;
    file.body = std::move(body);
    file.get = get;
    return file;
}

// A named pipe with a waiting instance: a client's open connects at once,
// and its read then waits until this end writes or closes.
class ListeningPipe {
public:
    explicit ListeningPipe(const std::string& name)
        : path_("\\\\.\\pipe\\" + name),
          pipe_(CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 4, 4096, 4096, 0,
                                 nullptr)) {}
    ~ListeningPipe() { Close(); }
    // Ends every read that waits on the pipe.
    void Close() {
        if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
        pipe_ = INVALID_HANDLE_VALUE;
    }
    ListeningPipe(const ListeningPipe&) = delete;
    ListeningPipe& operator=(const ListeningPipe&) = delete;
    bool ok() const { return pipe_ != INVALID_HANDLE_VALUE; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    HANDLE pipe_;
};

// A file of `size` bytes that begins with `start` (the rest is never
// written: the host's file system keeps it sparse).
inline void WriteLargeFile(const std::string& path, const std::string& start, LONGLONG size) {
    WriteWhole(path, start);
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER end;
    end.QuadPart = size;
    if (SetFilePointerEx(file, end, nullptr, FILE_BEGIN)) SetEndOfFile(file);
    CloseHandle(file);
}

// The recording seam that, besides recording, really performs ShellExecute
// and answers with its result, so the fake programs record their starts.
class ShellingSystemCalls : public testsupport::FakeSystemCalls {
public:
    std::intptr_t ShellExecute(const std::string& verb, const std::string& file,
                               const std::string& parameters, const std::string& directory,
                               int show) override {
        FakeSystemCalls::ShellExecute(verb, file, parameters, directory, show);
        auto orNull = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
        return reinterpret_cast<std::intptr_t>(::ShellExecuteA(
            nullptr, orNull(verb), file.c_str(), orNull(parameters), orNull(directory), show));
    }
};

// One start of a fake program (tests/tools/RecordArguments.h).
struct RecordedStart {
    int show = -1;
    std::string commandLine;
    std::vector<std::string> args;  // after the program name
};

// The starts recorded beside `program`, oldest first.
inline std::vector<RecordedStart> RecordedStarts(const std::string& program) {
    const std::string text = ReadWhole(program + ".args.txt");
    std::vector<RecordedStart> starts;
    std::size_t at = 0;
    auto line = [&]() {
        const auto end = text.find('\n', at);
        std::string l = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        return l;
    };
    while (at < text.size()) {
        std::string l = line();
        if (l == "start") {
            starts.emplace_back();
        } else if (starts.empty()) {
            continue;
        } else if (l.rfind("show=", 0) == 0) {
            starts.back().show = std::atoi(l.c_str() + 5);
        } else if (l.rfind("cmdline=", 0) == 0) {
            starts.back().commandLine = l.substr(8);
        } else if (l.rfind("arg=", 0) == 0) {
            // arg=<length>:<bytes>, where the bytes may hold line breaks.
            const std::size_t colon = l.find(':');
            const std::size_t length = std::strtoul(l.c_str() + 4, nullptr, 10);
            const std::size_t begin = at - l.size() - 1 + colon + 1;
            starts.back().args.push_back(text.substr(begin, length));
            at = begin + length + 1;
        }
    }
    return starts;
}

// Waits (bounded) until `program` has recorded `count` complete starts.
inline bool WaitForStarts(const std::string& program, std::size_t count,
                          std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        const std::string text = ReadWhole(program + ".args.txt");
        std::size_t ends = 0;
        for (std::size_t at = text.find("\nend\n"); at != std::string::npos; at = text.find("\nend\n", at + 1))
            ++ends;
        if (ends >= count) {
            // Let the program finish exiting, so its folder can be removed.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace update_test
