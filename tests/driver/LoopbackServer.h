#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the transfer tests. Each path it
// serves has its own behaviour: answer (with any status), fail, stall, break
// off, stall after some bytes or never end a GET; give, withhold, fail or
// stall the length on HEAD; honour or ignore Range. One connection is served
// at a time and every connection is closed after its answer, which is all a
// libcurl easy handle that lives for one transfer needs.
#include <winsock2.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LoopbackResource {
    // StallAfter: the announced body's first breakOffAfter bytes, then
    // silence until the client gives up. Endless: a 200 without a length
    // whose body (the text repeated) goes on until the client hangs up.
    enum class Get { Answer, Fail, Stall, BreakOff, StallAfter, Endless };
    enum class Head { GiveLength, WithholdLength, Fail, Stall };
    enum class Range { Honour, Ignore };

    std::string body;
    Get get = Get::Answer;
    Head head = Head::GiveLength;
    Range range = Range::Honour;
    std::size_t breakOffAfter = 0;  // body bytes sent before Get::BreakOff closes
    // A status other than 200 answers GET and HEAD with it (and the body),
    // ranges aside; `location` then goes out as the Location header.
    int status = 200;
    std::string location;
};

struct LoopbackRequest {
    std::string method;  // "GET", "HEAD", "POST"
    std::string target;  // path and query as sent
    std::string range;   // value of the Range header, empty when none was sent
    std::string body;    // what a POST sent (its Content-Length bytes)
    std::string contentType;
};

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // `path` without the query; unknown paths get 404.
    void Serve(const std::string& path, LoopbackResource resource);
    int Port() const { return port_; }
    std::string Url(const std::string& path) const;
    std::vector<LoopbackRequest> Requests() const;
    std::vector<LoopbackRequest> Requests(const std::string& method) const;

    // A loopback port nobody listens on (it was free a moment ago), for the
    // absent server.
    static int UnusedPort();

private:
    void Run();
    void Handle(SOCKET client);
    bool ReadRequest(SOCKET client, std::string& head);
    // The rest of a request body of `length` bytes, after what `head` holds
    // beyond its blank line.
    bool ReadBody(SOCKET client, const std::string& head, std::size_t length, std::string& body);
    void HoldUntilClosed(SOCKET client);
    void SendUntilClosed(SOCKET client, const std::string& piece);

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<std::string, LoopbackResource> resources_;
    std::vector<LoopbackRequest> requests_;
    std::thread thread_;
};
