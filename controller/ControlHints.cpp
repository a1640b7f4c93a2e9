// What the controller tells the windows before the user meets a surprise:
// a time that will never come, and where the window went when it was hidden.
#include <string_view>

#include "core/Clock.h"
#include "controller/VokimoControl.h"
#include "scheduling/TimeMatch.h"
#include "storage/Settings.h"

const char* const VokimoControl::kHiddenToTrayNotice =
    "Tikora 仍在通知区域运行，快捷键和定时任务照常工作。\n"
    "单击图标打开窗口；要结束程序，请右键单击图标并选择“退出”。";

bool VokimoControl::ExactTimeHasPassed(const TimedTaskRecord& task) const {
    if (task.TimeType != TimeType::Exact) return false;
    std::string key;
    if (!BuildTimeKey(task, key)) return false;
    const PassTime now = FormatPassTime(clock_.ToLocal(NowSeconds(clock_)));
    // Both read "%Y-%m-%d-%H-%M-%S", so their order is that of the times. A
    // key of another shape never matches any second; it is not told here.
    if (key.size() != now.Exact().size()) return false;
    return std::string_view(key) < now.Exact();
}

void VokimoControl::NoticeHiddenToTray() {
    const std::string ini = SettingsFileIn(DataDirectory());
    if (ReadBasicSettings(ini).trayNoticeShown) return;
    if (mainWnd_) Tell(mainWnd_, &IMainWnd::ShowTrayInfo, std::string(kHiddenToTrayNotice));
    // A file that cannot be written only means the notice comes once more
    // at the next hide; the window has nothing to tell about it.
    WriteSwitch(ini, kTrayNoticeShownKey, true);
}
