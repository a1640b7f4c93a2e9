#pragma once
// The section and the keys of the program's switches in "config.ini", for
// every program that reads them: the store's settings (storage/Settings.h,
// which reads and writes them typed), the usage report and the statistics
// program.
inline constexpr char kSettingsSection[] = "basic";

// The keys of section "basic".
inline constexpr char kAutorunKey[] = "autorun";
inline constexpr char kAutoBackupKey[] = "autobak";
inline constexpr char kHotkeysKey[] = "ontask";
inline constexpr char kTimedTasksKey[] = "ontimer";
// "0" turns off the look-back for reminders missed while the program was
// not running or the machine slept; any other text, or none, keeps it on.
inline constexpr char kMissedRemindersKey[] = "missedpop";
// Whether a reminder plays the system's notification sound; on unless "0".
inline constexpr char kReminderSoundKey[] = "popsound";
// "1" lets the program log put reminders' texts and targets into its
// lines; off unless "1", as they are the user's own words.
inline constexpr char kLogTextsKey[] = "logtexts";
// "1" once the tray notice of the first hidden window was shown.
inline constexpr char kTrayNoticeShownKey[] = "traynotice";
// "0" stops the "open" report (the statistics program then sends only what
// waits in its queue).
inline constexpr char kOpenReportKey[] = "openreport";
// The launcher box's hotkey, as "Mod,VirtKey" in the numbers a shortcut
// stores (Alt 1, Ctrl 2, Shift 4, the Windows key 16).
inline constexpr char kLauncherHotkeyKey[] = "launcherkey";
// "1" types a text shortcut's text key by key (for programs that refuse a
// paste); otherwise it is pasted through the clipboard.
inline constexpr char kTypeTextsKey[] = "typetext";
