#pragma once
// Resource ids of this window group, each named after its meaning, with
// the number the program has always used. The same control number may mean
// different things in different dialogs; each meaning has its own name.

// --- templates ---
#define IDD_TIMER_PAGE                 141
#define IDD_REMINDER_POPUP             142
#define IDD_TIMER_ADD                  143
#define IDD_TIMER_EDIT                 144

// --- images and menu ---
// The page shares the shortcut page's button PNGs (153, 155, 154), its
// background (156) and its node icon (165); the popup's close button uses
// the main group's PNG 1008. Those are defined in their groups' headers.
#define IDB_REMINDER_BACKGROUND        146
// The same drawn at 1.5x and 2x, for screens at 150 % and 200 %.
#define IDB_REMINDER_BACKGROUND_150    2146
#define IDB_REMINDER_BACKGROUND_200    4146
#define IDR_TIMER_CONTEXT_MENU         158
#define ID_TIMER_MENU_EDIT             32782
#define ID_TIMER_MENU_DELETE           32783
#define ID_TIMER_MENU_EXPORT_CALENDAR  32784  // "导出为日历 (.ics)"

// --- page (141) ---
#define IDC_TIMER_CATEGORY_TREE        1098
#define IDC_TIMER_LIST                 1032
#define IDC_TIMER_ADD                  1007
#define IDC_TIMER_EDIT                 1034
#define IDC_TIMER_DELETE               1035

// --- reminder popup (142) ---
#define IDC_REMINDER_CLOSE             1007
#define IDC_REMINDER_TEXT              1068
#define IDC_REMINDER_SNOOZE_LABEL      1120  // "稍后提醒"
#define IDC_REMINDER_SNOOZE_5          1121  // "5分钟"
#define IDC_REMINDER_SNOOZE_10         1122  // "10分钟"
#define IDC_REMINDER_SNOOZE_30         1123  // "30分钟"

// --- add dialog (143) ---
#define IDC_TADD_NAME                  1036
#define IDC_TADD_MODE_EXECUTE          1099
#define IDC_TADD_MODE_POP              1100
#define IDC_TADD_MODE_EXECUTEPOP       1101
#define IDC_TADD_COMMENTS_LABEL        1105
#define IDC_TADD_COMMENTS              1041
#define IDC_TADD_TYPE_LABEL            1104
#define IDC_TADD_TARGET_FILE           1007
#define IDC_TADD_TARGET_FOLDER         1037
#define IDC_TADD_TARGET_WEB            1035
#define IDC_TADD_TARGET_SYSTEM         1091
#define IDC_TADD_TARGET_CUSTOM         1031
#define IDC_TADD_LINK_LABEL            1106
#define IDC_TADD_LINK                  1039
#define IDC_TADD_PARAMS_LABEL          1107
#define IDC_TADD_PARAMS                1040
#define IDC_TADD_DAILY                 1042
#define IDC_TADD_WEEKLY                1043
#define IDC_TADD_MONTHLY               1044
#define IDC_TADD_YEARLY                1045
#define IDC_TADD_EXACT                 1046
#define IDC_TADD_HOUR                  1048
#define IDC_TADD_MINUTE                1049
#define IDC_TADD_DATE_LABEL            1054
#define IDC_TADD_DATE                  1053
#define IDC_TADD_WEEK_LABEL            1062
#define IDC_TADD_MONDAY                1055  // to 1061 for Sunday, in order
#define IDC_TADD_TUESDAY               1056
#define IDC_TADD_WEDNESDAY             1057
#define IDC_TADD_THURSDAY              1058
#define IDC_TADD_FRIDAY                1059
#define IDC_TADD_SATURDAY              1060
#define IDC_TADD_SUNDAY                1061
#define IDC_TADD_CONFIRM               1047
// The time types added to the five: "工作日" and "农历每年" with its lunar
// month and day lists and the next solar date they fall on.
#define IDC_TADD_WORKDAY               1130
#define IDC_TADD_LUNAR_YEARLY          1131
#define IDC_TADD_LUNAR_LABEL           1132
#define IDC_TADD_LUNAR_MONTH           1133
#define IDC_TADD_LUNAR_DAY             1134
#define IDC_TADD_NEXT_DUE              1135
// "间隔" in the second row of time types: its last time of the day ("至"),
// every how many minutes ("每 .. 分钟", with its arrows) and "工作日".
#define IDC_TADD_INTERVAL              1150
#define IDC_TADD_LAST_LABEL            1151
#define IDC_TADD_LAST_HOUR             1152
#define IDC_TADD_LAST_HOUR_UNIT        1153
#define IDC_TADD_LAST_MINUTE           1154
#define IDC_TADD_LAST_MINUTE_UNIT      1155
#define IDC_TADD_EVERY_LABEL           1156
#define IDC_TADD_MINUTES               1157
#define IDC_TADD_MINUTES_SPIN          1158
#define IDC_TADD_MINUTES_UNIT          1159
#define IDC_TADD_WORKDAYS              1160

// --- edit dialog (144) ---
#define IDC_TEDIT_NAME                 1069
#define IDC_TEDIT_MODE_EXECUTE         1103
#define IDC_TEDIT_MODE_POP             1104
#define IDC_TEDIT_MODE_EXECUTEPOP      1105
#define IDC_TEDIT_COMMENTS_LABEL       1108
#define IDC_TEDIT_COMMENTS             1072
#define IDC_TEDIT_TYPE_LABEL           1109
#define IDC_TEDIT_TARGET_FILE          1007
#define IDC_TEDIT_TARGET_FOLDER        1008
#define IDC_TEDIT_TARGET_WEB           1009
#define IDC_TEDIT_TARGET_SYSTEM        1091
#define IDC_TEDIT_TARGET_CUSTOM        1010
#define IDC_TEDIT_LINK_LABEL           1110
#define IDC_TEDIT_LINK                 1070
#define IDC_TEDIT_PARAMS_LABEL         1111
#define IDC_TEDIT_PARAMS               1071
#define IDC_TEDIT_DAILY                1073
#define IDC_TEDIT_WEEKLY               1074
#define IDC_TEDIT_MONTHLY              1075
#define IDC_TEDIT_YEARLY               1076
#define IDC_TEDIT_EXACT                1077
#define IDC_TEDIT_HOUR                 1078
#define IDC_TEDIT_MINUTE               1079
#define IDC_TEDIT_DATE_LABEL           1089
#define IDC_TEDIT_DATE                 1080
#define IDC_TEDIT_WEEK_LABEL           1090
#define IDC_TEDIT_MONDAY               1081  // to 1087 for Sunday, in order
#define IDC_TEDIT_TUESDAY              1082
#define IDC_TEDIT_WEDNESDAY            1083
#define IDC_TEDIT_THURSDAY             1084
#define IDC_TEDIT_FRIDAY               1085
#define IDC_TEDIT_SATURDAY             1086
#define IDC_TEDIT_SUNDAY               1087
#define IDC_TEDIT_CONFIRM              1088
#define IDC_TEDIT_WORKDAY              1140
#define IDC_TEDIT_LUNAR_YEARLY         1141
#define IDC_TEDIT_LUNAR_LABEL          1142
#define IDC_TEDIT_LUNAR_MONTH          1143
#define IDC_TEDIT_LUNAR_DAY            1144
#define IDC_TEDIT_NEXT_DUE             1145
#define IDC_TEDIT_INTERVAL             1170
#define IDC_TEDIT_LAST_LABEL           1171
#define IDC_TEDIT_LAST_HOUR            1172
#define IDC_TEDIT_LAST_HOUR_UNIT       1173
#define IDC_TEDIT_LAST_MINUTE          1174
#define IDC_TEDIT_LAST_MINUTE_UNIT     1175
#define IDC_TEDIT_EVERY_LABEL          1176
#define IDC_TEDIT_MINUTES              1177
#define IDC_TEDIT_MINUTES_SPIN         1178
#define IDC_TEDIT_MINUTES_UNIT         1179
#define IDC_TEDIT_WORKDAYS             1180
