#pragma once
// The window class of the hotkey box (ui/kit/KeyCapture.h), as a macro so
// the dialog templates name it too.
#define TIKORA_KEY_CAPTURE_CLASS "TikoraKeyCapture"
