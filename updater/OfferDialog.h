#pragma once
// The updater's two windows: the one question about a new release, and a
// message box for what went wrong.
#include <string>

#include "updater/Updater.h"

// "发现新版本 X.Y.Z.W" with the first lines of the notes; "立即更新",
// "稍后" or "跳过此版本". Closing the dialog means "稍后".
OfferChoice AskAboutRelease(const ReleaseManifest& manifest);

// A message box titled "Tikora 更新" with an ANSI text.
void TellUser(const std::string& message);
