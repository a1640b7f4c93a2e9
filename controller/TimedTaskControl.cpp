// The timed tasks' list operations, the scheduler and the reminders it
// hands to the page.
#include "controller/TimedTaskControl.h"

#include <string_view>

#include "controller/ControlShared.h"
#include "core/ProductName.h"
#include "core/Clock.h"
#include "core/Helpers.h"
#include "core/OsCalls.h"
#include "core/SystemCalls.h"
#include "core/UniqueOwner.h"
#include "scheduling/CalendarExport.h"
#include "scheduling/Launcher.h"
#include "scheduling/NextDueTime.h"
#include "scheduling/TimeMatch.h"
#include "scheduling/WorkCalendar.h"
#include "storage/ConfigStore.h"
#include "storage/ReminderJournal.h"
#include "storage/Settings.h"

TimedTaskControl::TimedTaskControl(ControlShared& shared, ICorvaneTimerView* page, IMainWnd* mainWnd,
                                   CWorkerThread::Starter schedulerThreadStarter)
    : shared_(shared), page_(page), mainWnd_(mainWnd), timedTasks_(shared.store),
      scheduler_(shared.clock, timedTasks_, [this](const TimedTaskRecord& task) { RunTimedTask(task); },
                 {[this](const TimedTaskRecord& task) { ShowReminderOnPage(task); },
                  [this](const DueReminderList& reminders) { ShowMissedOnPage(reminders); }}) {
    if (schedulerThreadStarter) scheduler_.SetThreadStarter(std::move(schedulerThreadStarter));
}

// Out of line, where the journal's type is known.
TimedTaskControl::~TimedTaskControl() = default;

void TimedTaskControl::OpenJournal() {
    journal_.reset();
    CConfigStore* store = shared_.store;
    // A damaged file, or another program's, gets no state tables either.
    if (store && store->InitialiseError().empty() && !store->DatabasePath().empty() &&
        store->Guard() == CConfigStore::WriteGuard::Writable) {
        journal_ = std::make_unique<CReminderJournal>();
        if (!journal_->Open(store->DatabasePath())) journal_.reset();
    }
    const BasicSettings settings = ReadBasicSettings(SettingsFileIn(shared_.DataDirectory()));
    scheduler_.UseMemory(journal_.get(), settings.timedTasks);
    shared_.logTexts = settings.logTexts;
}

std::string TimedTaskControl::ForeignMemoryNotice() const {
    if (!journal_) return {};
    const CReminderJournal::Foreign foreign = journal_->ForeignTables();
    std::string text;
    if (foreign.schedulerState)
        text = "config.db 中的 scheduler_state 表不是本程序的格式，" TIKORA_PRODUCT_NAME " 不读也不改它：程序未运行时错过的提醒不会补显示。";
    if (foreign.timerState)
        text += std::string(text.empty() ? "" : "\n") +
                "config.db 中的 timer_state 表不是本程序的格式，" TIKORA_PRODUCT_NAME " 不读也不改它：重新启动后不记得已显示和稍后提醒的提醒。";
    return text;
}

void TimedTaskControl::HandOverInto(const std::string& stagedFile) {
    scheduler_.Stop();
    if (journal_) journal_->CarryOverInto(stagedFile);
}

bool TimedTaskControl::StartScheduler() {
    LoadHolidayCalendar(shared_.DataDirectory());
    return scheduler_.Start();
}

// --- the list ---

int TimedTaskControl::ListTimedTasks(const std::string& category) {
    if (!page_) return 1;
    page_->ClearTaskRows();
    const bool all = category == kCategoryAll;
    // Only the main thread changes the list, so reading it here needs no
    // lock; the page must not be called with the mutex held anyway.
    for (const TimedTaskRecord& task : timedTasks_.Items())
        if (all || task.TimeType == category) page_->AddTaskRow(task);
    return 1;
}

int TimedTaskControl::LoadTimedTaskList() {
    const bool whole = timedTasks_.Load();
    RemoveSpentQuickTimers();
    scheduler_.Wake();
    if (whole) return 1;
    if (page_ && !shared_.ToldAtStart())
        shared_.Tell(page_, &ICorvaneTimerView::ReportStoreFailure,
                     "读取定时任务时出错（" + shared_.store->LastFailure() + "），下面的列表可能不完整。");
    return 0;
}

int TimedTaskControl::CreateTimedTask(TimedTaskRecord record) {
    if (record.TimeType == TimeType::Interval && CheckInterval(record) != IntervalCheck::Ok) return 0;
    if (!timedTasks_.Add(record)) {
        shared_.Tell(page_, &ICorvaneTimerView::ReportStoreFailure,
                     "定时任务" + ControlShared::Quoted(record.Name) + "未能保存到数据库，没有添加。");
        return 0;
    }
    record = timedTasks_.Items().back();  // with its new row id (main thread: no lock needed)
    scheduler_.Wake();
    if (page_) page_->AddTaskRow(record);
    return 1;
}

int TimedTaskControl::EditTimedTask(TimedTaskRecord record, int row) {
    TimedTaskRecord before;
    const bool known = record.id > 0 && timedTasks_.Find(record.id, before);
    // A dialog that shows only the columns leaves the interval as it was.
    if (known && record.TimeType == TimeType::Interval && record.interval == TaskInterval{})
        record.interval = before.interval;
    if (record.TimeType == TimeType::Interval && CheckInterval(record) != IntervalCheck::Ok) return 0;
    // An edited quick timer is the user's now: it is kept.
    record.quickTimer = false;
    if (!timedTasks_.Replace(record)) {
        shared_.Tell(page_, &ICorvaneTimerView::ReportStoreFailure,
                     "定时任务" + ControlShared::Quoted(record.Name) + "的修改未能保存到数据库，保持原样。");
        return 0;
    }
    scheduler_.Wake();
    if (page_) page_->UpdateTaskRow(record, row);
    return 1;
}

void TimedTaskControl::ForgetTimedTasks(const std::vector<TimedTaskRecord>& removed) {
    // A removed task's snooze and shown reminder go with it.
    for (const TimedTaskRecord& task : removed) scheduler_.Forget(task.id);
}

int TimedTaskControl::RemoveTimedTasks(const std::string& name) {
    const auto named = [&](const TimedTaskRecord& t) { return t.Name == name; };
    const std::vector<TimedTaskRecord> removed = timedTasks_.CopyIf(named);
    timedTasks_.Remove(name);
    ForgetTimedTasks(removed);
    return 1;
}

int TimedTaskControl::DeleteTimedTask(const std::string& name) {
    const auto named = [&](const TimedTaskRecord& t) { return t.Name == name; };
    const std::vector<TimedTaskRecord> removed = timedTasks_.CopyIf(named);
    if (!timedTasks_.Delete(name)) {
        // The task is still stored, so it stays listed and keeps firing.
        shared_.Tell(page_, &ICorvaneTimerView::ReportStoreFailure, shared_.DeleteRefused("定时任务", name));
        return 0;
    }
    ForgetTimedTasks(removed);
    return 1;
}

int TimedTaskControl::DeleteTimedTask(int id) {
    TimedTaskRecord entry;
    timedTasks_.Find(id, entry);
    if (!timedTasks_.Delete(id)) {
        shared_.Tell(page_, &ICorvaneTimerView::ReportStoreFailure, shared_.DeleteRefused("定时任务", entry.Name));
        return 0;
    }
    scheduler_.Forget(id);
    return 1;
}

TimedTaskRecord TimedTaskControl::TimedTaskById(int id) const {
    TimedTaskRecord entry;
    timedTasks_.Find(id, entry);
    return entry;
}

TimedTaskRecord TimedTaskControl::GetTimedTask(const std::string& name) const { return timedTasks_.Stored(name); }
bool TimedTaskControl::TimedTaskExists(const std::string& name) const { return timedTasks_.IsStored(name); }

bool TimedTaskControl::ExactTimeHasPassed(const TimedTaskRecord& task) const {
    if (task.TimeType != TimeType::Exact) return false;
    std::string key;
    if (!BuildTimeKey(task, key)) return false;
    const PassTime now = FormatPassTime(shared_.clock.ToLocal(NowSeconds(shared_.clock)));
    // Both read "%Y-%m-%d-%H-%M-%S", so their order is that of the times. A
    // key of another shape never matches any second; it is not told here.
    if (key.size() != now.Exact().size()) return false;
    return std::string_view(key) < now.Exact();
}

// --- the schedule as the page shows it ---

std::chrono::sys_seconds TimedTaskControl::PresentSecond() const { return NowSeconds(shared_.clock); }

TimedTaskControl::NextDue TimedTaskControl::NextDueOf(const TimedTaskRecord& task) const {
    NextDue next;
    next.at = NextDueTime(shared_.clock, task, PresentSecond());
    if (!next.at) return next;
    const auto local = LocalSecondsOf(shared_.clock, *next.at);
    if (!local) return next;
    // As a reminder's due time: its minute, since the dialogs make every
    // time a whole minute.
    next.text = DueTimeText(std::chrono::floor<std::chrono::minutes>(*local));
    if (task.TimeType == TimeType::Workday) {
        const int year = static_cast<int>(std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(*local)}.year());
        if (!CurrentHolidayCalendar()->Knows(year))
            next.text += "（无 " + std::to_string(year) + " 年节假日数据）";
    }
    return next;
}

namespace {
// Writes `text` as the whole of the file `path`; the Win32 error, 0 when
// written. A file that could not be written whole is removed again, so no
// half calendar is left for another program to read.
unsigned long WriteWholeFile(const std::string& path, const std::string& text) {
    unsigned long error = 0;
    {
        const UniqueFile file(
            os::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return GetLastError();
        DWORD written = 0;
        if (!os::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            error = GetLastError();
        else if (written != text.size())
            error = ERROR_WRITE_FAULT;
        else if (!os::FlushFileBuffers(file.get()))
            error = GetLastError();
    }
    // The error is the write's; a failed removal leaves nothing more to tell.
    if (error) os::DeleteFileA(path.c_str());
    return error;
}
}  // namespace

TimedTaskControl::CalendarFile TimedTaskControl::ExportCalendarTo(const std::string& path) const {
    const CalendarExport calendar = ExportCalendar(shared_.clock, timedTasks_.Snapshot(), PresentSecond());
    CalendarFile result;
    result.events = calendar.events;
    result.unused = calendar.unused;
    result.error = WriteWholeFile(path, calendar.text);
    return result;
}

TimedTaskControl::HolidayImport TimedTaskControl::ImportHolidayCalendar(const std::string& source) {
    HolidayImport result;
    result.status = ::ImportHolidayCalendar(source, shared_.DataDirectory(), &result.years);
    if (result.status != HolidayCalendarStatus::Ok) return result;
    // Workdays may fall otherwise now: the next pass plans by the new years.
    scheduler_.Wake();
    if (page_) page_->RefreshNextDueTimes();
    return result;
}

// --- interval tasks and quick timers ---

TimedTaskControl::IntervalCheck TimedTaskControl::CheckInterval(const TimedTaskRecord& task) {
    const TaskInterval& interval = task.interval;
    if (interval.minutes < TaskInterval::kShortest || interval.minutes > TaskInterval::kLongest)
        return IntervalCheck::Minutes;
    const int first = TimeOfDaySecond(task.ExactTime), last = TimeOfDaySecond(interval.lastTime);
    if (first < 0 || last < 0) return IntervalCheck::Time;
    if (last < first) return IntervalCheck::LastBeforeFirst;
    if (interval.workdays) return IntervalCheck::Ok;
    // As the matcher reads Week: items of one digit 1..7 between grave accents.
    for (std::size_t start = 0;;) {
        const auto end = task.Week.find('`', start);
        const std::string item = task.Week.substr(start, end == std::string::npos ? end : end - start);
        if (item.size() == 1 && item[0] >= '1' && item[0] <= '7') return IntervalCheck::Ok;
        if (end == std::string::npos) return IntervalCheck::NoDay;
        start = end + 1;
    }
}

void TimedTaskControl::MakeInterval(TimedTaskRecord& task, const TaskInterval& interval, const std::string& firstTime,
                                    const std::string& week) {
    task.TimeType = TimeType::Interval;
    task.interval = interval;
    task.ExactTime = firstTime;
    task.Week = interval.workdays ? "1`2`3`4`5" : week;
    task.Year.clear();
    task.Month.clear();
    task.Day.clear();
}

std::string TimedTaskControl::QuickTimerName(int minutes) { return std::to_string(minutes) + " 分钟后提醒"; }

int TimedTaskControl::CreateQuickTimer(int minutes) {
    if (minutes < 1 || minutes > kLongestQuickTimer) return 0;
    RemoveSpentQuickTimers();
    // The next whole minute at least `minutes` on: the dialogs show minutes.
    const std::chrono::sys_seconds now = NowSeconds(shared_.clock);
    const auto due = std::chrono::ceil<std::chrono::minutes>(now + std::chrono::minutes(minutes));
    const PassTime pass = FormatPassTime(shared_.clock.ToLocal(due));
    const std::string exact(pass.Exact());  // YYYY-MM-DD-HH-MM-SS
    TimedTaskRecord task;
    task.Name = QuickTimerName(minutes);
    task.Comments = task.Name;
    task.Value = kNoParameters;
    task.Year = exact.substr(0, 4);
    task.Month = exact.substr(5, 2);
    task.Day = exact.substr(8, 2);
    task.ExactTime = exact.substr(11);
    task.TimeType = TimeType::Exact;
    task.ModeType = ModeType::Pop;
    task.quickTimer = true;
    return CreateTimedTask(task);
}

int TimedTaskControl::RemoveSpentQuickTimers() {
    // Due more than a day ago: no due second from a day before now on.
    const std::chrono::sys_seconds dayAgo = NowSeconds(shared_.clock) - std::chrono::hours(24) - std::chrono::seconds(1);
    int removed = 0;
    for (const TimedTaskRecord& task : timedTasks_.Snapshot())
        if (task.quickTimer && task.id > 0 && !NextDueTime(shared_.clock, task, dayAgo))
            removed += DeleteTimedTask(task.id);
    return removed;
}

// --- running and reminders ---

int TimedTaskControl::RunTimedTask(const TimedTaskRecord& task) {
    const LaunchStatus status =
        ::RunTimedTask(shared_.system, task, [this](const TimedTaskRecord& due) { ShowReminderOnPage(due); });
    if (status == LaunchStatus::Started || status == LaunchStatus::NothingToRun || !page_) return 1;
    // No one waits at the screen for a task that runs by itself: the tray
    // says it, by way of the page's thread, where TellTaskFailure logs it.
    page_->ReportTaskFailure(TaskRefusedText(task, status));
    return 1;
}

std::string TimedTaskControl::TaskRefusedText(const TimedTaskRecord& task, LaunchStatus status) const {
    const std::string named = "定时任务" + ControlShared::Quoted(task.Name);
    if (status == LaunchStatus::TargetMissing)
        return named + ControlShared::MissingTargetText(MissingTargetPath(shared_.system, task.Type, task.Execute));
    return named + "的" + LinkTooLongText(task.Execute) + "，没有执行。";
}

void TimedTaskControl::TellTaskFailure(const std::string& why) {
    shared_.Tell(mainWnd_, &IMainWnd::ShowTrayNotice, why);
}

int TimedTaskControl::OpenReminderTarget(const TimedTaskRecord& task) {
    return ::OpenReminderTarget(shared_.system, task) == LaunchStatus::Started ? 1 : 0;
}

int TimedTaskControl::PlayReminderSound() {
    // Read at each reminder, so an edited file counts without a restart.
    if (!ReadBasicSettings(SettingsFileIn(shared_.DataDirectory())).reminderSound) return 0;
    return shared_.system.PlayNotificationSound() ? 1 : 0;
}

void TimedTaskControl::ShowReminderOnPage(const TimedTaskRecord& task) {
    if (!page_ || scheduler_.Stopping()) return;
    // Read here, on the scheduler's thread, as the reminder falls due; its
    // minute, since the dialogs make every time a whole minute.
    const auto local = LocalSecondsOf(shared_.clock, NowSeconds(shared_.clock));
    const std::string dueText = local ? DueTimeText(std::chrono::floor<std::chrono::minutes>(*local)) : std::string();
    page_->ShowReminder(NotingAMissingTarget(task), dueText);
}

TimedTaskRecord TimedTaskControl::NotingAMissingTarget(const TimedTaskRecord& task) const {
    // A reminder that opens a target which is gone says so under its text,
    // before anyone clicks "打开" in vain.
    if (task.ModeType != ModeType::ExecutePop) return task;
    const std::string missing = MissingTargetPath(shared_.system, task.Type, task.Execute);
    if (missing.empty()) return task;
    const std::string note = "此任务" + ControlShared::MissingTargetText(missing);
    shared_.Log("told in a reminder of " + ControlShared::Quoted(task.Name) + ": " + note);
    TimedTaskRecord told = task;
    told.Comments += (told.Comments.empty() ? "" : "\r\n") + note;
    return told;
}

void TimedTaskControl::ShowMissedOnPage(const DueReminderList& reminders) {
    if (!page_ || scheduler_.Stopping()) return;
    std::string line = "missed reminders shown: " + std::to_string(reminders.size());
    for (const DueReminder& missed : reminders) {
        line += "; " + ControlShared::Quoted(missed.task.Name) + " due " + missed.dueText;
        if (shared_.logTexts)
            line += " text " + ControlShared::Quoted(missed.task.Comments) + " target " +
                    ControlShared::Quoted(missed.task.Execute);
    }
    shared_.Log(line);
    DueReminderList shown = reminders;
    for (DueReminder& missed : shown) missed.task = NotingAMissingTarget(missed.task);
    page_->ShowMissedReminders(shown);
}

void TimedTaskControl::NoticeTimeChange() {
    scheduler_.Wake();
    if (page_) page_->RefreshNextDueTimes();
}

void TimedTaskControl::NoticeResume() {
    scheduler_.NoticeResume();
    if (page_) page_->RefreshNextDueTimes();
}

int TimedTaskControl::SnoozeReminder(const TimedTaskRecord& task, int minutes) {
    if (minutes != 5 && minutes != 10 && minutes != CScheduler::kLongestSnoozeMinutes) return 0;
    // The popup's record carries its row id; a record without one (made
    // before it was stored) is found by its name.
    const std::vector<TimedTaskRecord> listed = timedTasks_.CopyIf([&](const TimedTaskRecord& t) {
        return task.id > 0 ? t.id == task.id : t.Name == task.Name;
    });
    if (listed.empty()) return 0;
    scheduler_.Snooze(listed.front().id, NowSeconds(shared_.clock) + std::chrono::minutes(minutes));
    return 1;
}
