#!/usr/bin/env bash
# A database that another program holds with BEGIN EXCLUSIVE, here the
# sqlite3 shell: a start of the real program says so in one message within
# seconds (it used to show nothing for three minutes of busy waits), and
# the stored rows stay as they were.
# Arguments: BUILD_DIR SRC_DIR; WINEPREFIX, LANG and DISPLAY come from ctest.
set -uo pipefail
build=$1
. "$(dirname "$0")/store-lib.bash"
work=$(mktemp -d "${TMPDIR:-/tmp}/tikora-locked.XXXXXX")
holder=""
locker=""
cleanup() {
  touch "$work/release"
  [ -n "$holder" ] && wait "$holder" 2>/dev/null
  # Only the shell this script started is ended, by its own process id.
  exec 3>&- 2>/dev/null
  [ -n "$locker" ] && { kill "$locker" 2>/dev/null; wait "$locker" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
ctl="$build/tools/tikora_ctl.exe"

app="$work/app"; mkdir -p "$app"
cp "$build/Orbqikey.exe" "$app/"
exe=$(winepath -w "$app/Orbqikey.exe" 2>/dev/null)
sqlite3 "$app/config.db" "$shortcut_table; $task_table; $version_table;
  insert into config_info (Name,HotKeyName,Mod,VirtKey,Execute,Value,Type)
    values ('保留的快捷方式','Ctrl + F9','2','120','notepad.exe','无','文件');"
before=$(sqlite3 "$app/config.db" "select * from config_info")

# The program's starts take their turn with the other tests.
wine "$build/tools/hold_program_lock.exe" "$(winepath -w "$work/ready")" "$(winepath -w "$work/release")" \
  >/dev/null 2>&1 &
holder=$!
for _ in $(seq 2000); do [ -f "$work/ready" ] && break; kill -0 "$holder" 2>/dev/null || break; sleep 0.1; done
[ -f "$work/ready" ] || { echo "FAIL could not take the program lock"; exit 1; }

# The shell takes the lock and keeps it until told to let go.
mkfifo "$work/sql"
sqlite3 "$app/config.db" < "$work/sql" >/dev/null 2>&1 &
locker=$!
exec 3>"$work/sql"
echo "begin exclusive;" >&3
locked=no
for _ in $(seq 100); do
  if ! sqlite3 -cmd ".timeout 0" "$app/config.db" "select count(*) from config_info" >/dev/null 2>&1; then
    locked=yes; break
  fi
  sleep 0.1
done
check "the shell holds the database" yes "$locked"

start=$(date +%s%N)
wine "$ctl" launch Tikora 30000 "$exe" >/dev/null 2>&1 || echo "     the program did not start"
said=$(wine "$ctl" message 20000 2>/dev/null | iconv -f gbk -t utf-8 | tr -d '\r')
seconds=$(( ($(date +%s%N) - start) / 1000000000 ))
check "the start tells of the locked database" yes "$(grep -q '锁定' <<<"$said" && echo yes || echo "no: $said")"
check "within a few seconds" yes "$([ "$seconds" -lt 10 ] && echo yes || echo "no: $seconds s")"
# A second message, if any, is named in the failure.
check "in one message" "no message after 2000 ms" "$(wine "$ctl" message 2000 2>/dev/null | iconv -f gbk -t utf-8 | tr -d '\r')"
# Bounded, so that a program that never ends is a failure that says where
# rather than a test that waits out ctest's limit.
check "the program ends on \"退出\" while the database is locked" 0 \
  "$(timeout 60 wine "$ctl" exit 20000 >/dev/null 2>&1; echo $?)"

echo "rollback;" >&3
exec 3>&-
wait "$locker" 2>/dev/null; locker=""
check "the stored rows stay" "$before" "$(sqlite3 "$app/config.db" "select * from config_info")"
finish
