#include "tests/driver/LoopbackServer.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

struct WinsockUser {
    WinsockUser() {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    }
    ~WinsockUser() { WSACleanup(); }
};

void EnsureWinsock() { static WinsockUser user; }

// Waits up to 50 ms for `s` to become readable.
bool Readable(SOCKET s) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval wait{0, 50 * 1000};
    return select(0, &set, nullptr, nullptr, &wait) > 0;
}

// False when the client went away; there is nothing left to tell it then.
bool SendAll(SOCKET s, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const int n = send(s, data.data() + sent, static_cast<int>(data.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string HeaderValue(const std::string& head, const std::string& name) {
    const std::string lower = Lower(head);
    const std::string key = "\r\n" + Lower(name) + ":";
    const auto at = lower.find(key);
    if (at == std::string::npos) return {};
    auto begin = at + key.size();
    const auto end = head.find("\r\n", begin);
    while (begin < end && head[begin] == ' ') ++begin;
    return head.substr(begin, end - begin);
}

std::string Status(int code, const char* reason) {
    return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nConnection: close\r\n";
}

const char* ReasonOf(int code) {
    switch (code) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

}  // namespace

LoopbackServer::LoopbackServer() {
    EnsureWinsock();
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0)
        throw std::runtime_error("bind/listen on 127.0.0.1 failed");
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer() {
    stop_ = true;
    thread_.join();
    closesocket(listener_);
}

void LoopbackServer::Serve(const std::string& path, LoopbackResource resource) {
    std::lock_guard lock(mutex_);
    resources_[path] = std::move(resource);
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<LoopbackRequest> LoopbackServer::Requests(const std::string& method) const {
    std::vector<LoopbackRequest> matching;
    for (auto& request : Requests())
        if (request.method == method) matching.push_back(request);
    return matching;
}

int LoopbackServer::UnusedPort() {
    EnsureWinsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(s);
    return ntohs(address.sin_port);
}

void LoopbackServer::Run() {
    while (!stop_) {
        if (!Readable(listener_)) continue;
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) continue;
        Handle(client);
        closesocket(client);
    }
}

bool LoopbackServer::ReadRequest(SOCKET client, std::string& head) {
    char buffer[4096];
    while (!stop_ && head.find("\r\n\r\n") == std::string::npos) {
        if (!Readable(client)) continue;
        const int n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return !stop_;
}

bool LoopbackServer::ReadBody(SOCKET client, const std::string& head, std::size_t length, std::string& body) {
    body = head.substr(head.find("\r\n\r\n") + 4);
    char buffer[4096];
    while (!stop_ && body.size() < length) {
        if (!Readable(client)) continue;
        const int n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        body.append(buffer, static_cast<std::size_t>(n));
    }
    body.resize(std::min(body.size(), length));
    return !stop_;
}

void LoopbackServer::HoldUntilClosed(SOCKET client) {
    char buffer[256];
    while (!stop_) {
        if (Readable(client) && recv(client, buffer, sizeof buffer, 0) <= 0) return;
    }
}

void LoopbackServer::SendUntilClosed(SOCKET client, const std::string& piece) {
    const std::string chunk = piece.empty() ? std::string(16384, 'x') : piece;
    while (!stop_ && SendAll(client, chunk)) {
    }
}

void LoopbackServer::Handle(SOCKET client) {
    std::string head;
    if (!ReadRequest(client, head)) return;

    LoopbackRequest request;
    const auto space1 = head.find(' ');
    const auto space2 = head.find(' ', space1 + 1);
    request.method = head.substr(0, space1);
    request.target = head.substr(space1 + 1, space2 - space1 - 1);
    request.range = HeaderValue(head, "Range");
    request.contentType = HeaderValue(head, "Content-Type");
    if (const std::string length = HeaderValue(head, "Content-Length"); !length.empty()) {
        if (!ReadBody(client, head, static_cast<std::size_t>(std::stoul(length)), request.body)) return;
    }

    LoopbackResource resource;
    bool known = false;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        const auto it = resources_.find(request.target.substr(0, request.target.find('?')));
        if (it != resources_.end()) {
            resource = it->second;
            known = true;
        }
    }
    if (!known) {
        SendAll(client, Status(404, "Not Found") + "Content-Length: 9\r\n\r\nnot found");
        return;
    }

    const std::string& body = resource.body;
    if (resource.status != 200) {
        std::string answer = Status(resource.status, ReasonOf(resource.status));
        if (!resource.location.empty()) answer += "Location: " + resource.location + "\r\n";
        answer += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        SendAll(client, request.method == "HEAD" ? answer : answer + body);
        return;
    }
    if (request.method == "HEAD") {
        switch (resource.head) {
        case LoopbackResource::Head::Fail: return;
        case LoopbackResource::Head::Stall: HoldUntilClosed(client); return;
        case LoopbackResource::Head::WithholdLength: SendAll(client, Status(200, "OK") + "\r\n"); return;
        case LoopbackResource::Head::GiveLength:
            SendAll(client, Status(200, "OK") + "Content-Length: " + std::to_string(body.size()) +
                                "\r\nAccept-Ranges: bytes\r\n\r\n");
            return;
        }
    }

    switch (resource.get) {
    case LoopbackResource::Get::Fail: return;
    case LoopbackResource::Get::Stall: HoldUntilClosed(client); return;
    case LoopbackResource::Get::BreakOff:
        SendAll(client, Status(200, "OK") + "Content-Length: " + std::to_string(body.size()) +
                            "\r\n\r\n" + body.substr(0, resource.breakOffAfter));
        return;
    case LoopbackResource::Get::StallAfter:
        if (SendAll(client, Status(200, "OK") + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                body.substr(0, resource.breakOffAfter)))
            HoldUntilClosed(client);
        return;
    case LoopbackResource::Get::Endless:
        if (SendAll(client, Status(200, "OK") + "\r\n")) SendUntilClosed(client, body);
        return;
    case LoopbackResource::Get::Answer: break;
    }

    if (!request.range.empty() && resource.range == LoopbackResource::Range::Honour &&
        request.range.rfind("bytes=", 0) == 0) {
        const std::string span = request.range.substr(6);
        const auto dash = span.find('-');
        const std::size_t first = std::strtoull(span.substr(0, dash).c_str(), nullptr, 10);
        std::size_t last = body.empty() ? 0 : body.size() - 1;
        if (dash != std::string::npos && dash + 1 < span.size())
            last = std::min<std::size_t>(last, std::strtoull(span.c_str() + dash + 1, nullptr, 10));
        if (first >= body.size()) {
            SendAll(client, Status(416, "Range Not Satisfiable") + "Content-Range: bytes */" +
                                std::to_string(body.size()) + "\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        const std::string part = body.substr(first, last - first + 1);
        SendAll(client, Status(206, "Partial Content") + "Content-Range: bytes " +
                            std::to_string(first) + "-" + std::to_string(last) + "/" +
                            std::to_string(body.size()) + "\r\nContent-Length: " +
                            std::to_string(part.size()) + "\r\n\r\n" + part);
        return;
    }
    SendAll(client, Status(200, "OK") + "Content-Length: " + std::to_string(body.size()) +
                        "\r\n\r\n" + body);
}
