#pragma once
// The product's name as the user meets it: window titles, message boxes, the
// tray icon's tip, the log's and the crash reports' names, the Uninstall
// entry. A macro as well, so that resource scripts and texts built at
// compile time ("Tikora 提醒") take it too.
#define TIKORA_PRODUCT_NAME "Tikora"

#ifndef RC_INVOKED
inline constexpr char kProductName[] = TIKORA_PRODUCT_NAME;
#endif
