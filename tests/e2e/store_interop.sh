#!/usr/bin/env bash
# The configuration database against Debian's sqlite3 shell, both ways: a
# file the shell made from the schema texts (UTF-8 Chinese, apostrophes, a
# timer_info from before ModeType) reads correctly through the store, and
# what the store writes reads back unchanged in the shell.
# Arguments: BUILD_DIR SRC_DIR; WINEPREFIX, LANG and DISPLAY come from ctest.
set -uo pipefail
build=$1
probe="$build/tools/store_probe.exe"
work=$(mktemp -d "${TMPDIR:-/tmp}/tikora-interop.XXXXXX")
trap 'chattr -i "$work/locked" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/store-lib.bash"
windows_path() { local p=$1; echo "Z:${p//\//\\}"; }
probe() { wine "$probe" "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# ---- 1. a database made by the shell, read by the store -----------------
app="$work/app"; mkdir -p "$app"
cp "$build/Orbqikey.exe" "$app/"
sqlite3 "$app/config.db" <<SQL
$shortcut_table;
$version_table;
$old_task_table;
insert into config_version values ('0.9');
insert into config_info (Name,HotKeyName,Mod,VirtKey,Execute,Value,Type)
  values ('打开''记事本''', 'Ctrl + Alt + N', '3', '78', 'C:\\Program Files\\it''s 100%\\记事本.exe', '无', '文件');
insert into config_info (Name,HotKeyName,Mod,VirtKey,Execute,Value,Type)
  values ('百度', 'Alt + B', '1', '66', 'http://www.baidu.com/s?wd=%E4%B8%AD', '无', '网址');
insert into timer_info (Name,Comments,Execute,Value,Type,Year,Month,Day,Week,ExactTime,TimeType)
  values ('喝水', '该喝水了，别忘了''休息''', 'calc.exe', '无', '文件', '', '', '', '1,3,5', '10:30:00', '每周');
SQL
out=$(probe dump "$(windows_path "$app")")
check "the store reads the shell's rows, with an empty mode for the old task" \
"S	1	打开'记事本'	Ctrl + Alt + N	3	78	C:\\Program Files\\it's 100%\\记事本.exe	无	文件
S	2	百度	Alt + B	1	66	http://www.baidu.com/s?wd=%E4%B8%AD	无	网址
T	1	喝水	该喝水了，别忘了'休息'	calc.exe	无	文件				1,3,5	10:30:00	每周	" "$out"
check "the start added ModeType at the end, NULL for the old row" "ModeType|1" \
  "$(sqlite3 "$app/config.db" "select name from pragma_table_info('timer_info') where cid = 12; select ModeType is null from timer_info;" | paste -sd'|')"
check "the start rewrote the version row" "1.0.0.1" "$(sqlite3 "$app/config.db" "select * from config_version")"
check "the shell finds the file intact" "ok" "$(sqlite3 "$app/config.db" "pragma integrity_check")"

# ---- 2. written by the store, read by the shell ---------------------------
dir=$(windows_path "$app")
probe add-shortcut "$dir" "王's 100% %s" "Ctrl + 全" "2" "71" "D:\\资料\\'报告'.doc" "无" "文件"; check "add a shortcut" 0 $?
probe add-task "$dir" "周报'提醒'" "写周报 50%，别拖" "http://例子.cn/?a='1'" "无" "网址" "2025" "1" "31" "" "17:00:00" "每月" "executepop"
check "add a task" 0 $?
check "the shell reads the shortcut's texts byte for byte" \
  "王's 100% %s|Ctrl + 全|2|71|D:\\资料\\'报告'.doc|无|文件" \
  "$(sqlite3 "$app/config.db" "select Name,HotKeyName,Mod,VirtKey,Execute,Value,Type from config_info where id = 3" | tr -d '\r')"
check "every value is stored as text" "text|text|text|text|text|text|text" \
  "$(sqlite3 "$app/config.db" "select typeof(Name),typeof(HotKeyName),typeof(Mod),typeof(VirtKey),typeof(Execute),typeof(Value),typeof(Type) from config_info where id = 3")"
check "the shell reads the task" \
  "周报'提醒'|写周报 50%，别拖|http://例子.cn/?a='1'|无|网址|2025|1|31||17:00:00|每月|executepop" \
  "$(sqlite3 "$app/config.db" "select Name,Comments,Execute,Value,Type,Year,Month,Day,Week,ExactTime,TimeType,ModeType from timer_info where Name = '周报''提醒'''")"
check "the shell matches the stored name exactly" "1" \
  "$(sqlite3 "$app/config.db" "select count(*) from config_info where Name = '王''s 100% %s'")"

probe update-task "$dir" "喝水" "改成'下午'" "notepad.exe" "无" "文件" "" "" "" "" "15:00:00" "每日" "pop"
check "update the shell's old task" 0 $?
check "the shell reads the updated task with its mode" "喝水|改成'下午'|15:00:00|每日|pop" \
  "$(sqlite3 "$app/config.db" "select Name,Comments,ExactTime,TimeType,ModeType from timer_info where id = 1")"
probe delete-shortcut "$dir" "打开'记事本'"; check "delete a shortcut by a name with apostrophes" 0 $?
check "the shell no longer sees it" "2|3" "$(sqlite3 "$app/config.db" "select id from config_info order by id" | paste -sd'|')"
check "the store finds each name in its own table only" "shortcut 1 task 0|shortcut 0 task 1" \
  "$( (probe exists "$dir" "王's 100% %s"; probe exists "$dir" "周报'提醒'") | paste -sd'|')"
check "the shell finds the file intact after the store's writes" "ok" "$(sqlite3 "$app/config.db" "pragma integrity_check")"

# ---- 3. a folder that cannot be written ---------------------------------
mkdir -p "$work/locked"
if chattr +i "$work/locked" 2>/dev/null && ! touch "$work/locked/probe" 2>/dev/null; then
  out=$(probe init "$(windows_path "$work/locked")"); status=$?
  check "a start in an unwritable folder reports failure" 1 "$status"
  check "and says why" "yes" "$(grep -q 'init-error: .*无法打开数据库文件' <<<"$out" && echo yes || echo "no: $out")"
  chattr -i "$work/locked"
else
  echo "skip an unwritable folder: this file system or user can write anywhere"
fi

finish
