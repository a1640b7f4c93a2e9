// The controller's wiring, and the update, reporting and version entry
// points it hands to the update service.
#include "controller/VokimoControl.h"

#include <windows.h>

#include "core/Clock.h"
#include "core/Helpers.h"
#include "core/Keyboard.h"
#include "core/OsCalls.h"
#include "core/ProgramFiles.h"
#include "core/SystemCalls.h"
#include "storage/ConfigStore.h"
#include "storage/Settings.h"
#include "update/ReportAttachment.h"
#include "update/ServerSettings.h"
#include "update/UpdateService.h"
#include "update/UsageReport.h"

namespace {
template <class Contract, class Part>
void Wire(Contract* contract, Part* part) {
    if (contract) contract->control = part;
}

FeedbackOutcome FeedbackOutcomeOf(ReportOutcome outcome) {
    switch (outcome) {
    case ReportOutcome::Sent: return FeedbackOutcome::Sent;
    case ReportOutcome::Queued: return FeedbackOutcome::Queued;
    case ReportOutcome::Refused: return FeedbackOutcome::Refused;
    case ReportOutcome::NoProgram: return FeedbackOutcome::NoProgram;
    case ReportOutcome::NotStarted: return FeedbackOutcome::NotStarted;
    case ReportOutcome::Stopped: return FeedbackOutcome::Stopped;
    case ReportOutcome::AttachmentRefused: return FeedbackOutcome::AttachmentRefused;
    case ReportOutcome::Lost: break;
    }
    return FeedbackOutcome::Lost;
}

FeedbackAttachmentSize ShownSize(const AttachmentSize& size) {
    FeedbackAttachmentSize shown{FeedbackAttachmentSize::Status::Missing, size.name, size.bytes, size.limit};
    switch (size.status) {
    case AttachmentStatus::Ready: shown.status = FeedbackAttachmentSize::Status::Ready; break;
    case AttachmentStatus::TooLarge: shown.status = FeedbackAttachmentSize::Status::TooLarge; break;
    case AttachmentStatus::Unreadable: shown.status = FeedbackAttachmentSize::Status::Unreadable; break;
    case AttachmentStatus::Missing:
    case AttachmentStatus::Foreign: break;
    }
    return shown;
}
}  // namespace

VokimoControl::VokimoControl(CConfigStore* store, const ControlViews& views, ControlSeams seams)
    : mainWnd_(views.mainWnd),
      shared_{store, seams.system ? *seams.system : RealSystemCalls(), seams.clock ? *seams.clock : RealClock(),
              seams.appDirectory.empty() ? GetAppDirectory() : seams.appDirectory},
      shortcuts_(shared_, views.shortcutPage, seams.keyboard ? *seams.keyboard : RealKeyboard()),
      timedTasks_(shared_, views.timerPage, views.mainWnd, std::move(seams.schedulerThreadStarter)),
      settings_(shared_, views.mainWnd, views.setBasic, shortcuts_, timedTasks_,
                {std::move(seams.autorunValueName), std::move(seams.autorunExePath), std::move(seams.relaunch)}),
      update_(std::make_unique<CUpdateService>(shared_.system)) {
    Wire(views.mainWnd, this);
    Wire(views.shortcutPage, &shortcuts_);
    Wire(views.taskAdd, &shortcuts_);
    Wire(views.taskEdit, &shortcuts_);
    Wire(views.timerPage, &timedTasks_);
    Wire(views.timerAdd, &timedTasks_);
    Wire(views.timerEdit, &timedTasks_);
    Wire(views.setView, &settings_);
    Wire(views.setBasic, &settings_);
    // An existing directory is fine, and a missing one shows only when a
    // backup is written, which reports it then.
    const std::string& directory = shared_.appDirectory;
    if (!directory.empty()) os::CreateDirectoryA(BackupDirectoryIn(directory).c_str(), nullptr);
    if (store) store->Initialise(directory);
    // Read now rather than with the other settings: the scheduler's first
    // pass, which looks back, may come before those are applied.
    timedTasks_.LookBack(ReadBasicSettings(SettingsFileIn(shared_.DataDirectory())).missedReminders);
    timedTasks_.OpenJournal();
}

VokimoControl::~VokimoControl() { Stop(); }

void VokimoControl::Stop() {
    shortcuts_.StopHotkeyRetry();
    timedTasks_.StopScheduler();
    update_->Stop();
}

// --- update and reporting ---

int VokimoControl::CheckForUpdates() {
    LogUpdateCheck(update_->RunCheck(GetAppDirectory()));
    return 1;
}

bool VokimoControl::StartUpdateCheck() {
    const bool started = update_->StartCheck(GetAppDirectory(), [this](int result) { LogUpdateCheck(result); });
    if (!started) Log("update check: not started");
    return started;
}

bool VokimoControl::CheckForUpdatesByHand(std::function<void(const std::string& said)> done) {
    return update_->StartCheckByHand(GetAppDirectory(), [this, done = std::move(done)](const std::string& outcome) {
        const std::string said = ByHandCheckText(outcome);
        Log("update check by hand: " + (outcome.empty() ? std::string("the updater did not check") : outcome));
        if (done) done(said);
    });
}

std::string VokimoControl::ByHandCheckText(const std::string& outcome) {
    if (outcome.empty()) return "未能检查更新：更新程序 OrbUpdate.exe 不存在、未通过校验，或另一个检查正在进行。";
    const std::size_t space = outcome.find(' ');
    const std::string tag = outcome.substr(0, space);
    const std::string text = space == std::string::npos ? std::string() : outcome.substr(space + 1);
    if (tag == "[not-newer]") return "已是最新版本";
    // The updater asked about the release; its text ends with the version.
    if (tag == "[later]" || tag == "[skip]" || tag == "[install-started]" || tag == "[portable-by-hand]")
        return "发现新版本 " + text.substr(text.find_last_of(' ') + 1);
    if (tag == "[skipped]") return "发现新版本，但已选择跳过：" + text;
    return "检查更新失败：" + text;
}

void VokimoControl::LogUpdateCheck(int result) {
    // The updater it starts writes what it found about the program itself
    // to OrbUpdate.log.
    Log(result == 1 ? "update check: a new updater was downloaded and started"
                    : "update check: no new updater; the updater was started where it exists");
}

int VokimoControl::ReportUsage(const std::string& action, const std::string& data) {
    update_->StartReport(GetAppDirectory(), action, data);
    return 1;
}

bool VokimoControl::SendFeedback(const std::string& text, const FeedbackAttachments& attachments,
                                 std::function<void(FeedbackOutcome)> done) {
    const std::string directory = shared_.appDirectory;
    // Written or removed at every "提交", so that only what the user chose
    // this time goes with this text.
    if (!HandOverAttachments(directory, AnsiToUtf8(text), {attachments.log, attachments.crashReport})) {
        if (done) done(FeedbackOutcome::Lost);
        return true;
    }
    return update_->StartReport(directory, "feedback", text,
                                [directory, done = std::move(done)](ReportOutcome outcome) {
                                    // A run that never started leaves its hand-over behind. One
                                    // no longer waited for (Stopped) may still be about to take it.
                                    if (outcome == ReportOutcome::NoProgram || outcome == ReportOutcome::NotStarted)
                                        DropAttachmentHandOver(directory);
                                    if (done) done(FeedbackOutcomeOf(outcome));
                                });
}

FeedbackAttachmentSize VokimoControl::ProgramLogSize() const {
    return ShownSize(::ProgramLogSize(shared_.appDirectory));
}

FeedbackAttachmentSize VokimoControl::CrashReportSize(const std::string& crashReport) const {
    return ShownSize(::CrashReportSize(shared_.appDirectory, crashReport));
}

std::string VokimoControl::NewestCrashReport() const { return ::NewestCrashReport(shared_.appDirectory); }

std::string VokimoControl::ProgramVersion() const {
    return shared_.store != nullptr ? shared_.store->CurrentVersion() : std::string();
}

int VokimoControl::ShowVersion() {
    const std::string version = ProgramVersion();
    if (mainWnd_ == nullptr) return 1;
    mainWnd_->SetVersionText("版本:" + version);
    // The start after an update: the version recorded in config.db was
    // another until this start put the program's own in its place.
    if (!toldUpdated_ && !version.empty() && shared_.store && !shared_.store->ReplacedVersion().empty()) {
        toldUpdated_ = true;
        shared_.Tell(mainWnd_, &IMainWnd::ShowTrayInfo, UpdatedText(version));
    }
    return 1;
}

std::string VokimoControl::UpdatedText(const std::string& version) { return "已更新到 " + version; }

int VokimoControl::OpenFolder(const std::string& folder) {
    return shared_.system.ShellExecute("open", folder, "", "", SW_SHOWNORMAL) > 32 ? 1 : 0;
}

std::string VokimoControl::UserGuidePath() const { return ProgramFiles{shared_.appDirectory}.UserGuide(); }

VokimoControl::GuideOutcome VokimoControl::OpenUserGuide() {
    const std::string guide = UserGuidePath();
    // A build that was never packaged has none; the shell would only say
    // "cannot find" without naming what.
    if (!PathExists(guide)) return GuideOutcome::Missing;
    return shared_.system.ShellExecute("open", guide, "", "", SW_SHOWNORMAL) > 32 ? GuideOutcome::Opened
                                                                                : GuideOutcome::NotOpened;
}

int VokimoControl::OpenWebsite() {
    // The version the label shows, read where the label reads it.
    OpenWebAddress(shared_.system, WebsiteAddress(LoadServerSettings().websiteServer, ProgramVersion()));
    return 1;
}
