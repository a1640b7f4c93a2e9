// The timed-task page's mailbox: a message shows only the copy of the
// number it carries, once.
#include <gtest/gtest.h>

#include <string>

#include "controller/ReminderMailbox.h"

namespace {
// Checks the mailbox that pairs each posted reminder with a number, which a message carries and
// Take must match. One reminder waits at a time: a later Post replaces the earlier, and a
// successful Take or a Withdraw empties it.
TimedTaskRecord Named(const std::string& name) {
    TimedTaskRecord task;
    task.Name = name;
    return task;
}
}  // namespace

TEST(ReminderMailbox, GivesTheReminderOfItsNumberOnce_AndNothingForAnyOtherNumber) {
    ReminderMailbox mailbox;
    const ReminderMailbox::Number first = mailbox.Post(Named("早"), "2026-12-18 09:30");
    const ReminderMailbox::Number second = mailbox.Post(Named("晚"), "2026-12-18 21:00");
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);

    TimedTaskRecord task;
    std::string due;
    // Tries no number, a replaced one and one not yet given out. The Take after the loop shows
    // that these failures leave the waiting reminder in place.
    for (const ReminderMailbox::Number other : {ReminderMailbox::Number{0}, first, second + 1})
        EXPECT_FALSE(mailbox.Take(other, task, due)) << "number " << other;
    ASSERT_TRUE(mailbox.Take(second, task, due));
    EXPECT_EQ(task.Name, "晚");
    EXPECT_EQ(due, "2026-12-18 21:00");
    EXPECT_FALSE(mailbox.Take(second, task, due)) << "the same message again";
}

TEST(ReminderMailbox, AWithdrawnReminderIsGone_AndTheMissedOnesHaveNumbersOfTheirOwn) {
    ReminderMailbox mailbox;
    const ReminderMailbox::Number reminder = mailbox.Post(Named("早"), "");
    mailbox.Withdraw(reminder);
    TimedTaskRecord task;
    std::string due;
    EXPECT_FALSE(mailbox.Take(reminder, task, due)) << "answered late, after the sender gave up";

    DueReminder yesterday;
    yesterday.task = Named("昨天");
    yesterday.dueText = "2026-12-17 09:30";
    const DueReminderList missed{yesterday};
    const ReminderMailbox::Number list = mailbox.Post(missed);
    DueReminderList taken;
    // Asking with the wrong kind fails without using the list up, as it can still be taken below.
    EXPECT_FALSE(mailbox.Take(list, task, due)) << "a missed list is no single reminder";
    EXPECT_FALSE(mailbox.Take(list + 1, taken));
    ASSERT_TRUE(mailbox.Take(list, taken));
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].task.Name, "昨天");
    // A missed list, too, is given out just once.
    EXPECT_FALSE(mailbox.Take(list, taken));
}
