#include "controller/ReminderMailbox.h"

ReminderMailbox::Number ReminderMailbox::Post(const TimedTaskRecord& task, const std::string& dueText) {
    std::lock_guard<std::mutex> lock(mutex_);
    reminderNumber_ = ++last_ == 0 ? ++last_ : last_;
    reminder_ = task;
    dueText_ = dueText;
    return reminderNumber_;
}

ReminderMailbox::Number ReminderMailbox::Post(const DueReminderList& reminders) {
    std::lock_guard<std::mutex> lock(mutex_);
    missedNumber_ = ++last_ == 0 ? ++last_ : last_;
    missed_ = reminders;
    return missedNumber_;
}

bool ReminderMailbox::Take(Number number, TimedTaskRecord& task, std::string& dueText) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (number == 0 || number != reminderNumber_) return false;
    reminderNumber_ = 0;
    task = std::move(reminder_);
    dueText = std::move(dueText_);
    return true;
}

bool ReminderMailbox::Take(Number number, DueReminderList& reminders) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (number == 0 || number != missedNumber_) return false;
    missedNumber_ = 0;
    reminders = std::move(missed_);
    return true;
}

void ReminderMailbox::Withdraw(Number number) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (number == reminderNumber_) reminderNumber_ = 0;
    if (number == missedNumber_) missedNumber_ = 0;
}
