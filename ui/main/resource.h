#pragma once
// Resource ids of this window group, each named after its meaning, with
// the number the program has always used.

// Dialog templates.
#define IDD_MAIN_DIALOG 131
#define IDD_MAIN_FRAME 159

// Images.
#define IDI_TIKORA 128                // the program's icon: tray, about box
#define IDB_MAIN_BACKGROUND 130       // 557 x 350
#define IDB_TAB_UNCHECKED 151         // 85 x 27, magenta transparent
#define IDB_TAB_CHECKED 152
#define IDP_MAIN_SKIN 160             // 577 x 365 PNG with alpha
#define IDP_SETTINGS_BUTTON 162       // 12 x 12 PNG
#define IDP_CLOSE_BUTTON 1008         // 24 x 24 PNG, also the reminder popup's close button
// The same images drawn at 1.5x and 2x, for screens at 150 % and 200 %.
#define IDB_MAIN_BACKGROUND_150 2130
#define IDB_MAIN_BACKGROUND_200 4130
#define IDB_TAB_UNCHECKED_150 2151
#define IDB_TAB_UNCHECKED_200 4151
#define IDB_TAB_CHECKED_150 2152
#define IDB_TAB_CHECKED_200 4152
#define IDP_MAIN_SKIN_150 2160
#define IDP_MAIN_SKIN_200 4160
#define IDP_SETTINGS_BUTTON_150 2162
#define IDP_SETTINGS_BUTTON_200 4162
#define IDP_CLOSE_BUTTON_150 3008
#define IDP_CLOSE_BUTTON_200 5008
// The resource type of the embedded PNG images.
#define RT_MAIN_PNG "PNG"

// The tray menu "菜单".
#define IDR_TRAY_MENU 129
#define IDM_EXIT 32775
#define IDM_WEBSITE 32786
#define IDM_FEEDBACK 32787
#define IDM_HOTKEYS_SWITCH 32790
#define IDM_TIMED_TASKS_SWITCH 32791
#define IDM_AUTORUN_SWITCH 32793
#define IDM_SETTINGS 32796
#define IDM_ABOUT 32798
#define IDM_OPEN_MAIN 32800           // "打开主界面", the menu's default
// "稍后提醒我…": a one-time reminder after so many minutes.
#define IDM_QUICK_TIMER_5 32810
#define IDM_QUICK_TIMER_10 32811
#define IDM_QUICK_TIMER_25 32812
#define IDM_QUICK_TIMER_60 32813
#define IDM_QUICK_TIMER_CUSTOM 32814   // asks for the minutes
#define IDD_QUICK_TIMER 180
#define IDC_QUICK_TIMER_MINUTES 1180
#define IDC_QUICK_TIMER_SPIN 1181

// Controls of the main dialog.
#define IDC_SHORTCUT_TAB 1002         // made at run time
#define IDC_TIMER_TAB 1003            // made at run time
#define IDC_SETTINGS_BUTTON 1007
#define IDC_CLOSE_BUTTON 1008
#define IDC_VERSION_LABEL 1023
#define IDC_SPARE_LABEL 1024          // never written

// The tray icon's id and callback message.
#define IDT_TRAY_ICON 128
