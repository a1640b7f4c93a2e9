// What the controller's parts share.
#include "controller/ControlShared.h"

#include "core/Helpers.h"
#include "core/RotatingLog.h"
#include "storage/ConfigStore.h"

void ControlShared::Log(const std::string& text) const {
    if (log) log->Write(AnsiToUtf8(text));
}

std::string ControlShared::DataDirectory() const {
    if (store && !store->DatabasePath().empty()) {
        const std::string& db = store->DatabasePath();
        const auto slash = db.find_last_of("\\/");
        if (slash != std::string::npos) return db.substr(0, slash);
    }
    return GetAppDirectory();
}

bool ControlShared::ToldAtStart() const {
    // A database that did not open, or that is only read because it is
    // damaged or another program's, is told once at start already.
    return !store || !store->DatabaseReady() || store->Guard() != CConfigStore::WriteGuard::Writable;
}

std::string ControlShared::DeleteRefused(const char* what, const std::string& name) const {
    const std::string reason = store && !store->LastFailure().empty() ? "（" + store->LastFailure() + "）" : "";
    return what + Quoted(name) + "未能从数据库删除" + reason + "，保持原样。";
}

std::string ControlShared::MissingTargetText(const std::string& path) {
    return "的目标" + Quoted(path) + "不存在，它可能已被移动或删除。";
}
