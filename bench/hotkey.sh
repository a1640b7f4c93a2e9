#!/usr/bin/env bash
# The first hotkey after a hidden start (-s, as at logon) on the real
# program against a bare RegisterHotKey program (tests/tools/bare_hotkey),
# in the same run under the same Wine: bench_first_hotkey starts each as a
# Run value is started, presses Ctrl+Alt+F8 every few milliseconds and
# times, from the creation of the started process, the start of the
# hotkey's target, a marker (tests/tools/append_mark). Tikora holds
# SHORTCUTS shortcuts with hotkeys and TASKS timed tasks besides, and BIG of
# each in a second round. Prints the medians of RUNS starts and the ratios.
#
#   bash bench/hotkey.sh [BUILD_DIR]
# Settings by environment: RUNS=5 SHORTCUTS=1000 TASKS=1000 BIG=10000 (0
# leaves the large database out).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
runs=${RUNS:-5}
shortcuts=${SHORTCUTS:-1000}
tasks=${TASKS:-1000}
big=${BIG:-10000}
. "$top/scripts/wine-env.sh"
. "$top/bench/goals.bash"
. "$top/bench/app.bash"
bench_session

ctl="$build/tools/tikora_ctl.exe"
first="$build/bench/bench_first_hotkey.exe"
for tool in tikora_ctl append_mark bare_hotkey; do
  [ -f "$build/tools/$tool.exe" ] || { echo "build the tools first (tests on)" >&2; exit 1; }
done
cp "$build/tools/append_mark.exe" "$build/tools/bare_hotkey.exe" "$work/"
marker=$(winepath -w "$work/append_mark.exe")
marks="$work/marks.txt"
marks_w=$(winepath -w "$marks")
mod=3 key=119  # Ctrl+Alt+F8: none of the benchmark's other shortcuts has it

with_marker() {  # FOLDER: its database gets the shortcut that starts the marker
  sqlite3 "$1/config.db" "insert into config_info (Name,HotKeyName,Mod,VirtKey,Execute,Value,Type) values ('标记','Ctrl + Alt + F8','$mod','$key','$marker','\"$marks_w\" t','自定义');"
}
bench_make_app "$work/app" "$shortcuts" "$tasks"
with_marker "$work/app"
exe=$(winepath -w "$work/app/Orbqikey.exe")
if [ "$big" -gt 0 ]; then
  bench_make_app "$work/big" "$big" "$big"
  with_marker "$work/big"
  big_exe=$(winepath -w "$work/big/Orbqikey.exe")
fi

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }

measure() {  # COMMAND-LINE THEN STOP-COMMAND...: prints "median runs..."; THEN: bench_first_hotkey's last arguments
  local command=$1 then=$2; shift 2
  local times=()
  for _ in $(seq "$runs"); do
    : > "$marks"
    # Through a file: the started program inherits the output and keeps it
    # open, so a pipe would never end.
    wine "$first" "$mod" "$key" "$marks_w" 60000 "$command" $then > "$work/first.txt" || { cat "$work/first.txt" >&2; exit 1; }
    times+=("$(sed -n 's/.*answer_ms=\([0-9.]*\).*/\1/p' "$work/first.txt")")
    "$@" >/dev/null
    sleep 0.5
  done
  echo "$(printf '%s\n' "${times[@]}" | median) ${times[*]}"
}

read -r t_ms t_all <<<"$(measure "\"$exe\" -s" "--window Tikora" wine "$ctl" exit 30000)"
read -r b_ms b_all <<<"$(measure "\"$(winepath -w "$work/bare_hotkey.exe")\" $mod $key \"$marker\" \"\\\"$marks_w\\\" b\"" --wait-end true)"
if [ "$big" -gt 0 ]; then
  read -r g_ms g_all <<<"$(measure "\"$big_exe\" -s" "--window Tikora" wine "$ctl" exit 30000)"
fi

echo "process start to the first hotkey's target started (median of $runs; Tikora hidden, -s):"
echo "  Tikora ${shortcuts}+${tasks}   ${t_ms} ms   (each: ${t_all})"
[ "$big" -gt 0 ] && echo "  Tikora ${big}+${big} ${g_ms} ms   (each: ${g_all})"
echo "  bare hotkey       ${b_ms} ms   (each: ${b_all})"
echo "  ratio             $(ratio "$t_ms" "$b_ms") x"
[ "$big" -gt 0 ] && echo "  ratio at ${big}+${big} $(ratio "$g_ms" "$b_ms") x"
bench_goal "first hotkey after a hidden start at ${shortcuts}+${tasks}, against a bare RegisterHotKey program (bare: ${b_ms} ms)" "$(ratio "$t_ms" "$b_ms")" 1.3 x
[ "$big" -gt 0 ] && bench_goal "first hotkey after a hidden start at ${big}+${big}, against a bare RegisterHotKey program (bare: ${b_ms} ms)" "$(ratio "$g_ms" "$b_ms")" 1.5 x
exit 0
