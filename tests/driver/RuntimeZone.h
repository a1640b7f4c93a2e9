#pragma once
// The local-time conversion of the runtime reads TZ; this sets it for one
// test and puts the old value back.
//
// Once msvcrt has read the system's zone (a conversion or _tzset while TZ is
// unset), it keeps that zone's daylight-saving rule, and a TZ set later
// (EST5EDT) gets no daylight-saving time at all. So the scheduling tests'
// program names its zone before any test runs and TZ is never unset in it:
// every test that converts through the runtime gets the zone it asks for,
// in any order.
#include <cstdlib>
#include <ctime>
#include <string>

namespace testsupport {

class RuntimeZone {
public:
    explicit RuntimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        _putenv((std::string("TZ=") + tz).c_str());
        _tzset();
    }
    ~RuntimeZone() {
        _putenv((std::string("TZ=") + old_).c_str());
        _tzset();
    }
    RuntimeZone(const RuntimeZone&) = delete;
    RuntimeZone& operator=(const RuntimeZone&) = delete;

private:
    std::string old_;
};

}  // namespace testsupport
