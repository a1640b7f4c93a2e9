#pragma once
// Makes one call of the file, profile and registry table (core/OsCalls.h)
// fail for as long as the object lives, the way the system fails: a BOOL
// call returns FALSE and sets the last error, a handle call returns
// INVALID_HANDLE_VALUE, a registry call returns the error code. Calls that
// `when` does not pick, and the first `skip` picked ones, go to the system.
//
//   testsupport::InjectedFailure<&::CopyFileA> full("CopyFileA", ERROR_DISK_FULL);
//
// One object per call at a time; the table is process-wide, so tests that
// use this must not share it with a thread of their own.
#include <windows.h>

#include <functional>
#include <stdexcept>

#include "core/OsCalls.h"

namespace testsupport {

namespace injected {
inline BOOL FailureOf(DWORD error, BOOL*) {
    SetLastError(error);
    return FALSE;
}
inline HANDLE FailureOf(DWORD error, HANDLE*) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}
inline LONG FailureOf(DWORD error, LONG*) { return static_cast<LONG>(error); }
}  // namespace injected

template <auto Function>
class InjectedFailure;

template <class Result, class... Arguments, Result(WINAPI* Function)(Arguments...)>
class InjectedFailure<Function> {
public:
    using Predicate = std::function<bool(Arguments...)>;

    InjectedFailure(const char* name, DWORD error, Predicate when = {}, int skip = 0)
        : name_(name), error_(error), when_(std::move(when)), skip_(skip) {
        if (active_) throw std::logic_error("one injected failure per call at a time");
        if (!os::SetSystemCall(name, reinterpret_cast<os::SystemCallPointer>(&Shim)))
            throw std::invalid_argument(name);
        active_ = this;
    }
    ~InjectedFailure() {
        os::SetSystemCall(name_, nullptr);
        active_ = nullptr;
    }
    InjectedFailure(const InjectedFailure&) = delete;
    InjectedFailure& operator=(const InjectedFailure&) = delete;

    // How many calls were made to the function while this lived, and how
    // many of them were made to fail.
    int Calls() const { return calls_; }
    int Failures() const { return failures_; }

private:
    static Result WINAPI Shim(Arguments... arguments) {
        InjectedFailure* self = active_;
        ++self->calls_;
        if (!self->when_ || self->when_(arguments...)) {
            if (self->skip_ > 0) {
                --self->skip_;
            } else {
                ++self->failures_;
                return injected::FailureOf(self->error_, static_cast<Result*>(nullptr));
            }
        }
        return Function(arguments...);
    }

    static inline InjectedFailure* active_ = nullptr;
    const char* name_;
    DWORD error_;
    Predicate when_;
    int skip_;
    int calls_ = 0;
    int failures_ = 0;
};

}  // namespace testsupport
