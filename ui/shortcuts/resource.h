#pragma once
// Resource ids of this window group, each named after its meaning, with
// the number the program has always used.

// Dialog templates.
#define IDD_SHORTCUT_PAGE 102
#define IDD_SHORTCUT_ADD 135
#define IDD_SHORTCUT_EDIT 138

// The list's context menu "右键菜单" and its two items.
#define IDR_SHORTCUT_MENU 139
#define IDM_SHORTCUT_EDIT 32778
#define IDM_SHORTCUT_DELETE 32779

// Images. The timed-task page draws its buttons, background and tree
// with the same resources, so they are defined here once.
#define IDP_ADD_BUTTON 153
#define IDP_DELETE_BUTTON 154
#define IDP_EDIT_BUTTON 155
#define IDB_PAGE_BACKGROUND 156
#define IDI_CATEGORY_NODE 165          // 24 x 24, with 36 and 48 inside for scaled screens
// The same images drawn at 1.5x and 2x, for screens at 150 % and 200 %.
#define IDP_ADD_BUTTON_150 2153
#define IDP_ADD_BUTTON_200 4153
#define IDP_DELETE_BUTTON_150 2154
#define IDP_DELETE_BUTTON_200 4154
#define IDP_EDIT_BUTTON_150 2155
#define IDP_EDIT_BUTTON_200 4155
#define IDB_PAGE_BACKGROUND_150 2156
#define IDB_PAGE_BACKGROUND_200 4156
// The resource type of the embedded PNG images.
#define RT_PNG_IMAGE "PNG"

// The shortcut page.
#define IDC_SHORTCUT_ADD_BUTTON 1007
#define IDC_SHORTCUT_LIST 1009
#define IDC_SHORTCUT_EDIT_BUTTON 1010
#define IDC_SHORTCUT_DELETE_BUTTON 1011
#define IDC_SHORTCUT_CATEGORY_TREE 1097

// Both shortcut dialogs: the standard hotkey control.
#define IDC_SHORTCUT_HOTKEY 1006
// Both dialogs' "系统命令" button.
#define IDC_SHORTCUT_SYSTEM_BUTTON 1091
// Both dialogs' "只在此程序中：" box and its "浏览…" button.
#define IDC_SHORTCUT_PROGRAM 1270
#define IDC_SHORTCUT_PROGRAM_BUTTON 1271

// The "文本" type: both dialogs' button, and the dialog it opens with its
// box of several lines.
#define IDC_SHORTCUT_TEXT_BUTTON 1050
#define IDD_SHORTCUT_TEXT 145
#define IDC_SHORTCUT_TEXT_BOX 1051

// The add dialog.
#define IDC_ADD_SHORTCUT_CONFIRM 1007
#define IDC_ADD_SHORTCUT_NAME 1012
#define IDC_ADD_SHORTCUT_LINK 1014
#define IDC_ADD_SHORTCUT_PARAMETERS 1015
#define IDC_ADD_SHORTCUT_FILE_BUTTON 1016
#define IDC_ADD_SHORTCUT_FOLDER_BUTTON 1017
#define IDC_ADD_SHORTCUT_WEB_BUTTON 1018
#define IDC_ADD_SHORTCUT_CUSTOM_BUTTON 1019

// The edit dialog.
#define IDC_EDIT_SHORTCUT_FILE_BUTTON 1007
#define IDC_EDIT_SHORTCUT_CONFIRM 1025
#define IDC_EDIT_SHORTCUT_NAME 1026
#define IDC_EDIT_SHORTCUT_LINK 1027
#define IDC_EDIT_SHORTCUT_PARAMETERS 1028
#define IDC_EDIT_SHORTCUT_FOLDER_BUTTON 1029
#define IDC_EDIT_SHORTCUT_WEB_BUTTON 1030
#define IDC_EDIT_SHORTCUT_CUSTOM_BUTTON 1031
