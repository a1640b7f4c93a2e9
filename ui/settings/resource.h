#pragma once
// Resource ids of this window group, each named after its meaning, with
// the number the program has always used.

// Dialog templates.
#define IDD_ABOUT 100
#define IDD_SETTINGS 163
#define IDD_SETTINGS_BASIC 164
#define IDD_FEEDBACK 166

// The settings window.
#define IDC_SETTINGS_TAB 1094

// The basic settings page.
#define IDC_BACKUP_BUTTON 1007
#define IDC_EXPORT_BUTTON 1031
#define IDC_IMPORT_BUTTON 1035
#define IDC_RESTORE_BUTTON 1091
#define IDC_AUTORUN_CHECK 1095
#define IDC_AUTOBACKUP_CHECK 1096
#define IDC_HOTKEYS_CHECK 1112
#define IDC_TIMEDTASKS_CHECK 1113
// Whether the "open" usage report is sent.
#define IDC_OPENREPORT_CHECK 1117
// Takes a holiday calendar (.ics) for the workday tasks.
#define IDC_HOLIDAY_IMPORT_BUTTON 1118
// The launcher box's hotkey, and the suggestion beside it.
#define IDC_LAUNCHER_HOTKEY 1120
#define IDC_LAUNCHER_HINT 1121
// How a "文本" shortcut puts its text in: pasted, or typed key by key.
#define IDC_TEXT_BY_PASTE 1122
#define IDC_TEXT_BY_TYPING 1123

// The feedback dialog.
#define IDC_FEEDBACK_SUGGESTIONS 1114
#define IDC_FEEDBACK_CONTACT 1115
// Says that the report is on its way.
#define IDC_FEEDBACK_STATUS 1116
// "附上程序日志" with the log's size; the crash report attached (its size, its
// "移除", its name).
#define IDC_FEEDBACK_ATTACH_LOG 1220
#define IDC_FEEDBACK_CRASH 1221
#define IDC_FEEDBACK_CRASH_REMOVE 1222
#define IDC_FEEDBACK_CRASH_NAME 1223

// The about box: the program icon's picture control and the second line.
#define IDC_ABOUT_ICON 1200
#define IDC_ABOUT_TAGLINE 1201
#define IDC_ABOUT_VERSION 1202
#define IDC_ABOUT_CHECK 1203
#define IDC_ABOUT_STATUS 1204
#define IDC_ABOUT_GUIDE 1205
