#include "statistics/Statistics.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "core/Helpers.h"
#include "core/OsCalls.h"
#include "core/ProductName.h"
#include "core/UniqueOwner.h"
#include "update/Http.h"
#include "update/ServerSettings.h"
#include "update/UsageReport.h"
#include "core/VersionReader.h"

namespace {

// A queue file of more than this is not ours; it is read as empty.
constexpr DWORD kMaxQueueBytes = static_cast<DWORD>((kMaxReportData * 3 + 512) * kQueueCapacity);
// How long a run waits for another run on the same folder (the "open" of a
// start and a feedback right after it) to finish with the queue.
constexpr DWORD kTurnWaitMs = 30000;

std::string Hex(unsigned long long value, int digits) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 15];
    return text;
}

std::string NewReportId() {
    GUID guid{};
    if (CoCreateGuid(&guid) != S_OK) {
        // Still distinct enough for the receiver's duplicate check.
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        return Hex((static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime, 16) +
               Hex(GetCurrentProcessId(), 16);
    }
    std::string id = Hex(guid.Data1, 8) + Hex(guid.Data2, 4) + Hex(guid.Data3, 4);
    for (unsigned char part : guid.Data4) id += Hex(part, 2);
    return id;
}

std::string UtcNow() { return TimeStamp("%04u-%02u-%02uT%02u:%02u:%02uZ", true); }

// One run at a time per program folder: two runs would each send what the
// queue holds and write it back over the other's.
std::string TurnName(const std::string& appDir) {
    unsigned long long hash = 14695981039346656037ull;
    for (char c : appDir) {
        hash ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        hash *= 1099511628211ull;
    }
    return TIKORA_PRODUCT_NAME "_Orbstatistics_" + Hex(hash, 16);
}

// Holds the folder's turn from a successful Take until it goes.
class Turn {
public:
    explicit Turn(const std::string& appDir) : mutex_(CreateMutexA(nullptr, FALSE, TurnName(appDir).c_str())) {}
    ~Turn() {
        if (held_) ReleaseMutex(mutex_.get());
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

    bool Take() {
        if (!mutex_) return true;  // without the mutex nothing is shared either
        const DWORD waited = WaitForSingleObject(mutex_.get(), kTurnWaitMs);
        held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        return held_;
    }

private:
    UniqueHandle mutex_;
    bool held_ = false;
};

bool OpenReportOn(const std::string& iniPath) {
    char value[16] = "";
    GetPrivateProfileStringA(kSettingsSection, kOpenReportKey, "", value, sizeof value, iniPath.c_str());
    return std::string(value) != "0";
}

std::string Describe(const std::string& body) {
    return BodyField(body, "action") + " " + BodyField(body, "id");
}

// The kept files of the report `id` (ID-N-NAME, N keeping their order),
// by file name.
std::vector<std::string> KeptFileNames(const StatisticsPlaces& places, const std::string& id) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    const UniqueFind search(FindFirstFileA((places.Attachments() + "\\" + id + "-*").c_str(), &found));
    if (!search) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(search.get(), &found));
    std::sort(names.begin(), names.end());
    return names;
}

// NAME of ID-N-NAME.
std::string ReceiverName(const std::string& fileName) {
    const std::size_t first = fileName.find('-');
    const std::size_t second = first == std::string::npos ? first : fileName.find('-', first + 1);
    return second == std::string::npos ? std::string() : fileName.substr(second + 1);
}

void DropKept(const StatisticsPlaces& places, const std::string& id) {
    for (const std::string& name : KeptFileNames(places, id))
        os::DeleteFileA((places.Attachments() + "\\" + name).c_str());
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    const UniqueFile file(
        os::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && os::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size() && os::FlushFileBuffers(file.get());
}

// Keeps `attachments` for the report `id` until they are sent; all or none.
bool KeepAttachments(const StatisticsPlaces& places, const std::string& id,
                     const std::vector<Attachment>& attachments) {
    os::CreateDirectoryA(places.Attachments().c_str(), nullptr);
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        const std::string path =
            places.Attachments() + "\\" + id + "-" + std::to_string(i) + "-" + attachments[i].name;
        if (!WriteWhole(path, attachments[i].bytes)) {
            os::DeleteFileA(path.c_str());
            DropKept(places, id);
            return false;
        }
    }
    return true;
}

// Removes the kept files of reports no longer queued (dropped when the
// queue was full, or lost), and the folder once it is empty.
void DropUnqueued(const StatisticsPlaces& places, const std::vector<std::string>& queue) {
    std::vector<std::string> ids;
    for (const std::string& body : queue) ids.push_back(BodyField(body, "id"));
    std::vector<std::string> names;
    {
        WIN32_FIND_DATAA found{};
        const UniqueFind search(FindFirstFileA((places.Attachments() + "\\*").c_str(), &found));
        if (!search) return;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileA(search.get(), &found));
    }
    const std::string handOver = AttachmentHandOverIn(places.appDir);
    for (const std::string& name : names) {
        const std::string path = places.Attachments() + "\\" + name;
        if (path == handOver) continue;
        const std::string id = name.substr(0, name.find('-'));
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) os::DeleteFileA(path.c_str());
    }
    os::RemoveDirectoryA(places.Attachments().c_str());
}

std::string AttachmentText(AttachmentStatus status) {
    switch (status) {
    case AttachmentStatus::Ready: break;
    case AttachmentStatus::Missing: return "不存在";
    case AttachmentStatus::TooLarge: return "超过大小上限";
    case AttachmentStatus::Unreadable: return "无法读取";
    case AttachmentStatus::Foreign: return "不是错误报告的名称";
    }
    return "可以发送";
}

// Sends the attachments kept for `body`'s report after it, each one leaving
// the folder once taken. False when one was not taken: the report then
// stays queued with what is left.
bool SendKept(const StatisticsPlaces& places, const std::string& body, const std::string& url,
              TransferState& transfer, const StatisticsLog& log) {
    const std::string id = BodyField(body, "id");
    const std::vector<std::string> names = KeptFileNames(places, id);
    const std::vector<Attachment> kept = KeptAttachments(places, id);
    if (kept.size() != names.size()) log.Note("附件无法读取，未随 " + Describe(body) + " 发送");
    for (const Attachment& attachment : kept) {
        std::string answer;
        const int code = PostText(url + "?id=" + id + "&attachment=" + FormEncode(attachment.name), attachment.bytes,
                                  "application/octet-stream", transfer, answer);
        if (code != 0) {
            log.Note("未能发送 " + Describe(body) + " 的附件 " + Utf8ToAnsi(attachment.name) + "（错误 " +
                     std::to_string(code) + "），留在队列中");
            return false;
        }
        log.Note("已发送 " + Describe(body) + " 的附件 " + Utf8ToAnsi(attachment.name));
        for (const std::string& name : names)
            if (ReceiverName(name) == attachment.name) os::DeleteFileA((places.Attachments() + "\\" + name).c_str());
    }
    // What could not be read is never sent; it must not hold the report.
    DropKept(places, id);
    return true;
}

}  // namespace

std::string FormEncode(const std::string& text) {
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') ||
            code == '-' || code == '.' || code == '_' || code == '~') {
            encoded += c;
        } else if (code == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += Hex(code, 2);
        }
    }
    return encoded;
}

std::string ReportBody(const std::string& id, const std::string& action, const std::string& version,
                       const std::string& time, const std::string& data) {
    return "id=" + FormEncode(id) + "&action=" + FormEncode(action) + "&ver=" + FormEncode(version) +
           "&time=" + FormEncode(time) + "&data=" + FormEncode(data);
}

std::string BodyField(const std::string& body, const std::string& field) {
    const std::string key = field + "=";
    for (std::size_t start = 0; start <= body.size();) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        if (body.compare(start, key.size(), key) == 0) return body.substr(start + key.size(), end - start - key.size());
        start = end + 1;
    }
    return {};
}

std::vector<Attachment> KeptAttachments(const StatisticsPlaces& places, const std::string& id) {
    std::vector<Attachment> kept;
    const std::uint64_t limit = std::max(MaxAttachedLogBytes(), kMaxAttachedDumpBytes);
    for (const std::string& name : KeptFileNames(places, id)) {
        Attachment attachment{ReceiverName(name), {}};
        const UniqueFile file(os::CreateFileA((places.Attachments() + "\\" + name).c_str(), GENERIC_READ,
                                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) continue;
        const DWORD size = GetFileSize(file.get(), nullptr);
        if (size == INVALID_FILE_SIZE || size > limit) continue;
        attachment.bytes.resize(size);
        DWORD got = 0;
        if (size > 0 && (!os::ReadFile(file.get(), attachment.bytes.data(), size, &got, nullptr) || got != size))
            continue;
        kept.push_back(std::move(attachment));
    }
    return kept;
}

std::vector<std::string> ReadQueue(const std::string& path) {
    std::vector<std::string> bodies;
    UniqueFile file(os::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return bodies;
    const DWORD size = GetFileSize(file.get(), nullptr);
    if (size == INVALID_FILE_SIZE || size > kMaxQueueBytes) return bodies;
    std::string text(size, '\0');
    DWORD got = 0;
    if (size > 0 && (!os::ReadFile(file.get(), text.data(), size, &got, nullptr) || got != size)) return bodies;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only lines that are reports; a torn or foreign line is dropped.
        if (!BodyField(line, "id").empty() && !BodyField(line, "action").empty()) bodies.push_back(line);
        start = end + 1;
    }
    return bodies;
}

bool WriteQueue(const std::string& path, const std::vector<std::string>& bodies) {
    if (bodies.empty()) return os::DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
    std::string text;
    for (const std::string& body : bodies) text += body + "\n";
    const std::string side = path + ".new";
    {
        UniqueFile file(os::CreateFileA(side.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD written = 0;
        if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written != text.size() || !os::FlushFileBuffers(file.get())) {
            file.reset();
            os::DeleteFileA(side.c_str());
            return false;
        }
    }
    if (os::MoveFileExA(side.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    os::DeleteFileA(side.c_str());
    return false;
}

StatisticsLog::StatisticsLog(std::string path) : path_(std::move(path)) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &data) &&
        (data.nFileSizeHigh != 0 || data.nFileSizeLow > kMaxLogBytes)) {
        // Losing the older half of a log is never worth failing a report.
        os::MoveFileExA(path_.c_str(), (path_ + ".old").c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

void StatisticsLog::Note(const std::string& text) const {
    const std::string stamp = LogLineStamp();
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    // The program's texts are ANSI; the log is UTF-8 whatever the code page.
    out << stamp << AnsiToUtf8(text) << "\r\n";
}

bool ParseStatisticsArguments(const std::vector<std::string>& words, StatisticsRequest& request) {
    if (words.size() < 2) return false;
    request.passPhrase = words[0];
    request.action = words[1];
    request.data.clear();
    for (std::size_t i = 2; i < words.size(); ++i) request.data += (i > 2 ? " " : "") + words[i];
    return true;
}

int RunStatistics(const StatisticsPlaces& places, const std::vector<std::string>& words, TransferState& transfer) {
    const StatisticsLog log(places.Log());
    const ServerSettings settings = LoadServerSettings(places.Settings());
    StatisticsRequest request;
    if (!ParseStatisticsArguments(words, request) || request.passPhrase != AnsiToUtf8(settings.passPhrase)) {
        log.Note("拒绝：命令行不是 " TIKORA_PRODUCT_NAME " 的（口令不符或缺少动作）");
        return kReportRefused;
    }
    if (request.action != "open" && request.action != "feedback") {
        log.Note("拒绝：未知的动作 " + Utf8ToAnsi(request.action));
        return kReportRefused;
    }
    if (request.data.size() > kMaxReportData) {
        log.Note("拒绝：" + request.action + " 的内容超过 " + std::to_string(kMaxReportData) + " 字节");
        return kReportRefused;
    }

    Turn turn(places.appDir);
    if (!turn.Take()) {
        log.Note("放弃：另一个统计程序一直占用队列");
        return kReportLost;
    }

    // Only a feedback takes the hand-over: the program wrote it for this
    // very text, just before it started this run.
    std::vector<Attachment> attachments;
    if (request.action == "feedback") {
        const ReportAttachments chosen = TakeAttachmentHandOver(places.appDir, request.data);
        const AttachmentStatus status = ReadAttachments(places.appDir, chosen, attachments);
        if (status != AttachmentStatus::Ready) {
            log.Note("拒绝：feedback 的附件" + AttachmentText(status) + "，反馈没有发送");
            return kReportAttachmentRefused;
        }
    }

    std::vector<std::string> queue = ReadQueue(places.Queue());
    std::string fresh;
    bool queued = false;
    if (request.action == "open" && !OpenReportOn(places.Settings())) {
        log.Note("open：设置中已关闭使用统计，不发送");
    } else {
        const std::string id = NewReportId();
        // Kept before the report is, so a queued report never lacks them.
        if (!attachments.empty() && !KeepAttachments(places, id, attachments)) {
            log.Note("无法保存 feedback 的附件到 " + places.Attachments() + "，反馈没有发送");
            return kReportLost;
        }
        for (const Attachment& attachment : attachments)
            log.Note("附件 " + Utf8ToAnsi(attachment.name) + "（" + std::to_string(attachment.bytes.size()) + " 字节）");
        fresh = ReportBody(id, request.action, ReadProductVersion(places.Program()), UtcNow(), request.data);
        std::vector<std::string> next = queue;
        next.push_back(fresh);
        while (next.size() > kQueueCapacity) {
            log.Note("队列已满，丢弃最早的报告 " + Describe(next.front()));
            next.erase(next.begin());
        }
        queued = WriteQueue(places.Queue(), next);
        if (queued)
            queue = std::move(next);
        else
            log.Note("无法写入队列 " + places.Queue());
    }

    // The new report first, so its caller hears about it soonest; then what
    // waited, oldest first. A server that refuses or cannot be reached is
    // not asked again in this run.
    std::vector<std::string> order;
    if (!fresh.empty()) order.push_back(fresh);
    for (const std::string& body : queue)
        if (body != fresh) order.push_back(body);

    transfer.caFile = settings.caFile;
    const std::string url = settings.updateServer + kReportPath;
    bool freshSent = false;
    for (const std::string& body : order) {
        std::string answer;
        const int code = PostText(url, body, "application/x-www-form-urlencoded; charset=utf-8", transfer, answer);
        if (code != 0) {
            log.Note("未能发送 " + Describe(body) + " 到 " + url + "（错误 " + std::to_string(code) +
                     "），留在队列中");
            break;
        }
        if (!SendKept(places, body, url, transfer, log)) break;
        log.Note("已发送 " + Describe(body));
        if (body == fresh) freshSent = true;
        std::erase(queue, body);
        if (!WriteQueue(places.Queue(), queue)) log.Note("无法写入队列 " + places.Queue());
    }
    DropUnqueued(places, queue);
    if (fresh.empty() || freshSent) return kReportSent;
    return queued ? kReportQueued : kReportLost;
}
