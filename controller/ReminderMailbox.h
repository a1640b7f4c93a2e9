#pragma once
// Where the scheduler's thread leaves a reminder (or the missed ones) for
// the timed-task page's window. The page keeps its mailbox and sends its
// window a message carrying the number the mailbox gave: the window reads
// only the copy of that number, so a message with any other number (another
// process's, a stale one) shows nothing and no message's value is ever read
// as an address.
#include <cstdint>
#include <mutex>
#include <string>

#include "core/Records.h"

class ReminderMailbox {
public:
    using Number = std::uintptr_t;  // what a message's WPARAM carries; never 0

    // Scheduler thread: keeps a copy and returns its number.
    Number Post(const TimedTaskRecord& task, const std::string& dueText);
    Number Post(const DueReminderList& reminders);
    // Main thread: the copy of `number`, taken out (a second message with
    // the same number gets nothing); false for any other number.
    bool Take(Number number, TimedTaskRecord& task, std::string& dueText);
    bool Take(Number number, DueReminderList& reminders);
    // The copy of `number` is no longer wanted (its message was answered
    // without being read).
    void Withdraw(Number number);

private:
    std::mutex mutex_;
    Number last_ = 0;
    Number reminderNumber_ = 0;
    TimedTaskRecord reminder_;
    std::string dueText_;
    Number missedNumber_ = 0;
    DueReminderList missed_;
};
