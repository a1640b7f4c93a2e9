#!/usr/bin/env bash
# The autorun switch as Windows sees it: the Run value "Orbqikey", read with
# Wine's own "reg query" from outside the program. The value goes under the
# per-user Run key (writable without elevation) as the quoted path and -s,
# so a folder with a blank in its name still starts hidden; a machine-wide
# value naming this executable also counts, and is removed with ours; a
# value naming another copy of the program is left alone by turning
# autorun off, and replaced by turning it on.
# Arguments: BUILD_DIR SRC_DIR; WINEPREFIX, LANG and DISPLAY come from ctest.
set -uo pipefail
build=$1
. "$(dirname "$0")/store-lib.bash"
work=$(mktemp -d "${TMPDIR:-/tmp}/tikora-autorun.XXXXXX")
holder=""
initial_user="<unread>"
cleanup() {
  # Put back what was there before this script, also when it was stopped.
  if [ "$initial_user" != "<unread>" ]; then
    drop_value "$user_run"; drop_value "$machine_run"
    [ "$initial_user" != "<none>" ] && set_value "$user_run" "$initial_user"
    [ "$initial_machine" != "<none>" ] && set_value "$machine_run" "$initial_machine"
  fi
  touch "$work/release"
  [ -n "$holder" ] && wait "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

user_run='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
machine_run='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
# The Run value's text, or "<none>"; reg's console output is GBK.
run_value() {
  local out
  out=$(wine reg query "$1" /v Orbqikey 2>/dev/null | iconv -f gbk -t utf-8 | tr -d '\r') || true
  out=$(printf '%s\n' "$out" | sed -n 's/^ *Orbqikey *REG_SZ *//p')
  [ -n "$out" ] && printf '%s' "$out" || printf '<none>'
}
set_value() { wine reg add "$1" /v Orbqikey /t REG_SZ /d "$2" /f >/dev/null 2>&1; }
drop_value() { wine reg delete "$1" /v Orbqikey /f >/dev/null 2>&1; }

app="$work/my tikora"
mkdir -p "$app"
cp "$build/Orbqikey.exe" "$app/"
exe=$(winepath -w "$app/Orbqikey.exe" 2>/dev/null)
ctl="$build/tools/tikora_ctl.exe"

# Every start of the real program takes its turn with the other tests: the
# lock is held for the whole script, so no other copy touches the value.
wine "$build/tools/hold_program_lock.exe" "$(winepath -w "$work/ready")" "$(winepath -w "$work/release")" \
  >/dev/null 2>&1 &
holder=$!
for _ in $(seq 2000); do [ -f "$work/ready" ] && break; kill -0 "$holder" 2>/dev/null || break; sleep 0.1; done
[ -f "$work/ready" ] || { echo "FAIL could not take the program lock"; exit 1; }

# start_with AUTORUN: one start of the program with config.ini's "autorun",
# until its main window shows (settings applied), then "退出".
start_with() {
  printf '[basic]\r\nautorun=%s\r\n' "$1" > "$app/config.ini"
  wine "$ctl" launch Tikora 30000 "$exe" >/dev/null 2>&1 || { echo "     the program did not start"; return 1; }
  wine "$ctl" exit 20000 >/dev/null 2>&1 || { echo "     the program did not exit"; return 1; }
}

initial_user=$(run_value "$user_run")
initial_machine=$(run_value "$machine_run")
drop_value "$user_run"

start_with 1
check "autorun=1 writes the per-user value: quoted path and -s" "\"$exe\" -s" "$(run_value "$user_run")"
check "nothing is written machine-wide" "<none>" "$(run_value "$machine_run")"

# Windows starts the stored text as a command line; the folder's blank must
# not split the path from "-s".
# (The started copy holds the tool's output open: it goes to a file.)
wine "$ctl" run 30000 "$(run_value "$user_run")" >"$work/run.out" 2>/dev/null
out=$(tr -d '\r' <"$work/run.out")
check "started from the Run text, the program stays hidden" "visible=0" "${out%% *}"
wine "$ctl" exit 20000 >/dev/null 2>&1 || echo "     the program did not exit"

upper=$(printf '%s' "$exe" | tr 'a-z' 'A-Z')
set_value "$user_run" "$upper -S"
start_with 1
check "a case-only difference counts as set and is not rewritten" "$upper -S" "$(run_value "$user_run")"
start_with 0
check "autorun=0 removes the value naming this exe" "<none>" "$(run_value "$user_run")"

set_value "$machine_run" "$exe"
set_value "$user_run" 'D:\Elsewhere\Orbqikey.exe -s'
start_with 1
check "a machine-wide value naming this exe counts as set: nothing is rewritten" \
  'D:\Elsewhere\Orbqikey.exe -s' "$(run_value "$user_run")"
start_with 0
check "turning autorun off removes the machine-wide value where allowed" "<none>" "$(run_value "$machine_run")"
check "and leaves a value naming another copy alone" 'D:\Elsewhere\Orbqikey.exe -s' "$(run_value "$user_run")"
start_with 1
check "turning autorun on replaces another copy's value with this copy" "\"$exe\" -s" "$(run_value "$user_run")"

drop_value "$user_run"
set_value "$machine_run" 'D:\Elsewhere\Orbqikey.exe -s'
start_with 1
check "a machine-wide value naming another copy is replaced where allowed" "\"$exe\" -s" "$(run_value "$machine_run")"
check "and no second, per-user value is written" "<none>" "$(run_value "$user_run")"
drop_value "$machine_run"

finish
