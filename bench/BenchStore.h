#pragma once
// A store in a fresh temporary folder for a benchmark's controller, filled
// in one transaction; the folder goes again when the bench ends.
#include <windows.h>

#include <string>

#include "core/Records.h"
#include "storage/ConfigStore.h"

class BenchStore {
public:
    explicit BenchStore(const char* name) {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        directory_ = std::string(temp) + "tikora-bench-" + name + "-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(directory_.c_str(), nullptr);
    }
    ~BenchStore() {
        store.db.Close();
        for (const char* file : {"\\config.db", "\\config.db-journal", "\\config.ini"})
            DeleteFileA((directory_ + file).c_str());
        RemoveDirectoryA((directory_ + "\\bak").c_str());
        RemoveDirectoryA(directory_.c_str());
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    const std::string& Directory() const { return directory_; }

    // After the controller has opened the store.
    template <class Records>
    void Fill(const Records& records) {
        store.db.ExecuteStatement("begin");
        for (const auto& record : records) Add(record);
        store.db.ExecuteStatement("commit");
    }

    CConfigStore store;

private:
    void Add(const ShortcutRecord& record) { store.AddShortcut(record); }
    void Add(const TimedTaskRecord& record) { store.AddTimedTask(record); }

    std::string directory_;
};
