#!/usr/bin/env bash
# Starting the real program in a folder of its own creates, migrates and
# versions "config.db" there and applies a pending "config.obbak" before any
# window exists; a pending file that is not a database of the program is
# set aside and the old data stays untouched.
# Arguments: BUILD_DIR SRC_DIR; WINEPREFIX, LANG and DISPLAY come from ctest.
set -uo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tikora-start.XXXXXX")
. "$(dirname "$0")/store-lib.bash"
trap end_and_clean EXIT

# start APP_DIR CONDITION: starts APP_DIR/Orbqikey.exe -s and waits (at most
# 60 s) until the shell command CONDITION holds, then ends the program. The
# program runs one copy per session; a copy that finds another running (a
# parallel test's) ends at once, and is started again.
start() {
  local app=$1 condition=$2 deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    wine "$app/Orbqikey.exe" -s >/dev/null 2>&1 &
    running=$!
    while [ $SECONDS -lt $deadline ] && kill -0 "$running" 2>/dev/null; do
      if eval "$condition"; then
        sleep 0.5  # let the start finish what it began
        kill "$running" 2>/dev/null; wait "$running" 2>/dev/null; running=""
        return 0
      fi
      sleep 0.2
    done
    wait "$running" 2>/dev/null; running=""
    eval "$condition" && return 0
    sleep 0.5
  done
  echo "     the program did not reach: $condition"
  return 1
}
new_app() { local app="$work/$1"; mkdir -p "$app"; cp "$build/Orbqikey.exe" "$app/"; echo "$app"; }
versioned() { [ "$(q "$1/config.db" "select * from config_version")" == "1.0.0.1" ]; }

old_database() {  # old_database FILE NAME: the schema before ModeType and the version table
  sqlite3 "$1" "$shortcut_table; $old_task_table;
    insert into config_info (Name,HotKeyName,Mod,VirtKey,Execute,Value,Type) values ('$2','Alt + Q','1','81','notepad.exe','无','文件');
    insert into timer_info (Name,Comments,Execute,Value,Type,Year,Month,Day,Week,ExactTime,TimeType)
      values ('$2的任务','it''s time','calc.exe','无','文件','','','','','08:00:00','每日');"
}

# ---- a first start ------------------------------------------------------------
app=$(new_app fresh)
start "$app" "versioned '$app'"
check "a first start creates the three tables" "config_info|config_version|timer_info" \
  "$(q "$app/config.db" "select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name")"
check "with one version row of the program's version" "1.0.0.1" "$(q "$app/config.db" "select * from config_version")"
check "and the task table has ModeType" "ModeType" "$(q "$app/config.db" "select name from pragma_table_info('timer_info') where cid = 12")"

# ---- an old database -----------------------------------------------------------
app=$(new_app old)
old_database "$app/config.db" "旧的"
start "$app" "versioned '$app'"
check "an old task table gets ModeType at its end" "ModeType" \
  "$(q "$app/config.db" "select name from pragma_table_info('timer_info') where cid = 12")"
check "the old rows stay, with no mode" "旧的|旧的的任务|1" \
  "$(q "$app/config.db" "select Name from config_info; select Name, ModeType is null from timer_info")"
check "and the version row is added" "1.0.0.1" "$(q "$app/config.db" "select * from config_version")"

# ---- a pending restore ---------------------------------------------------------
app=$(new_app restore)
sqlite3 "$app/config.db" "$shortcut_table; $task_table; $version_table; insert into config_version values ('1.0.0.1');
  insert into config_info (Name) values ('今天的')"
old_database "$app/config.obbak" "备份的"
start "$app" "[ ! -e '$app/config.obbak' ] && versioned '$app'"
check "a pending restore replaces the database" "备份的" "$(q "$app/config.db" "select Name from config_info")"
check "and is gone under its old name" "no" "$([ -e "$app/config.obbak" ] && echo yes || echo no)"
check "the restored file is migrated and versioned" "ModeType|1.0.0.1" \
  "$(q "$app/config.db" "select name from pragma_table_info('timer_info') where cid = 12; select * from config_version")"

# ---- a pending file that is not a database of the program -------------------------
for kind in text foreign; do
  app=$(new_app "rejected-$kind")
  sqlite3 "$app/config.db" "$shortcut_table; $task_table; $version_table; insert into config_version values ('1.0.0.1');
    insert into config_info (Name) values ('我的数据')"
  if [ $kind == text ]; then
    printf 'not a database\r\n' > "$app/config.obbak"
  else
    sqlite3 "$app/config.obbak" "create table other (x); insert into other values (1)"
  fi
  before=$(md5sum < "$app/config.db")
  start "$app" "ls '$app' | grep -q '^config.obbak.rejected-'"
  check "$kind: the old database is untouched" "$before" "$(md5sum < "$app/config.db")"
  check "$kind: its data still reads" "我的数据" "$(q "$app/config.db" "select Name from config_info")"
  check "$kind: the pending file is set aside" "no|1" \
    "$([ -e "$app/config.obbak" ] && echo yes || echo no)|$(ls "$app" | grep -c '^config.obbak.rejected-')"
done

finish
