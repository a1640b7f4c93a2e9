#pragma once
// The updater's windows: the one question about a new release, a notice
// while the installer runs, and a message box for what went wrong.
#include <string>

#include "updater/Updater.h"

// "发现新版本 X.Y.Z.W" with the first lines of the notes; "立即更新",
// "稍后" or "跳过此版本". Closing the dialog means "稍后".
OfferChoice AskAboutRelease(const ReleaseManifest& manifest);

// A message box titled "Tikora 更新" with an ANSI text.
void TellUser(const std::string& message);

// Shows "正在安装更新…" with "取消" until the installer `process` ends, up to
// `waitMs`; "取消" (or closing the notice) ends the wait as Cancelled.
InstallerWait WatchInstaller(void* process, unsigned long waitMs, const std::string& version);
