#!/usr/bin/env bash
# Start-up and idle benchmark of the real program against a bare Win32
# dialog program (tests/tools/bare_dialog), both started the same way
# (tikora_ctl) under the same Wine, display and wineserver, in the same run:
#   - time from process start to its dialog being visible (median of RUNS),
#     with SHORTCUTS + TASKS records and with BIG + BIG;
#   - private memory (Private_Clean + Private_Dirty of the very process
#     started, found by bench/procstat.py) after IDLE s, Tikora hidden (-s,
#     as at logon), at both sizes, and its growth per 1,000 records;
#   - wake-ups per idle hour over WAKE s, Tikora hidden with nothing due,
#     counted from the context switches of all of its threads.
# Tikora's records: shortcuts with hotkeys and timed tasks of a moment long
# past; hotkeys and timed tasks switched on. Prints the figures, the ratios
# and each goal, met or not.
#
#   bash bench/startup.sh [BUILD_DIR]
# Settings by environment: RUNS=5 IDLE=10 WAKE=180 SHORTCUTS=1000 TASKS=1000
# BIG=10000 (0 leaves the large database out) ONTASK=1 (hotkeys switch)
# ONTIMER=1 (timed-tasks switch).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
runs=${RUNS:-5}
idle=${IDLE:-10}
wake=${WAKE:-180}
shortcuts=${SHORTCUTS:-1000}
tasks=${TASKS:-1000}
big=${BIG:-10000}
procstat="$top/bench/procstat.py"
. "$top/scripts/wine-env.sh"
. "$top/bench/goals.bash"
. "$top/bench/app.bash"
bench_session

ctl="$build/tools/tikora_ctl.exe"
[ -f "$ctl" ] && [ -f "$build/tools/bare_dialog.exe" ] || { echo "build the tools first (tests on)" >&2; exit 1; }

cp "$build/tools/bare_dialog.exe" "$work/"
bare=$(winepath -w "$work/bare_dialog.exe")

bench_make_app "$work/app" "$shortcuts" "$tasks"
exe=$(winepath -w "$work/app/Orbqikey.exe")
if [ "$big" -gt 0 ]; then
  bench_make_app "$work/big" "$big" "$big"
  big_exe=$(winepath -w "$work/big/Orbqikey.exe")
fi

# The Linux process of the one program started from Windows path $1 (each
# copy lives in this run's own folder), and figures of it.
unix_pid() { python3 "$procstat" pid "$1"; }
private_kb() { python3 "$procstat" private "$1"; }

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }

measure() {  # TITLE EXE STOP-COMMAND...: prints "median runs..."
  local title=$1 program=$2; shift 2
  local times=()
  for _ in $(seq "$runs"); do
    # Through a file: the started program inherits the output and keeps it
    # open, so a pipe would never end.
    wine "$ctl" launch "$title" 60000 "$program" > "$work/launch.txt"
    times+=("$(sed -n 's/.*visible_ms=\([0-9]*\).*/\1/p' "$work/launch.txt")")
    "$@" >/dev/null
    sleep 0.5
  done
  echo "$(printf '%s\n' "${times[@]}" | median) ${times[*]}"
}

hidden_start() {  # EXE: starts it hidden as at logon, back once its dialog exists
  wine "$ctl" run 60000 "\"$1\" -s" > "$work/run.txt" || { cat "$work/run.txt" >&2; return 1; }
}

read -r t_ms t_all <<<"$(measure Tikora "$exe" wine "$ctl" exit 30000)"
read -r b_ms b_all <<<"$(measure BareDialog "$bare" wine "$ctl" close BareDialog)"
if [ "$big" -gt 0 ]; then
  read -r g_ms g_all <<<"$(measure Tikora "$big_exe" wine "$ctl" exit 30000)"
fi

# At idle: the bare dialog and the hidden program side by side, then the
# hidden program with the large database alone.
wine "$ctl" launch BareDialog 60000 "$bare" > "$work/launch.txt"
hidden_start "$exe"
b_pid=$(unix_pid "$bare")
t_pid=$(unix_pid "$exe")
sleep "$idle"
t_kb=$(private_kb "$t_pid")
b_kb=$(private_kb "$b_pid")
echo "watching $wake s at idle (Linux PIDs: Tikora $t_pid, bare dialog $b_pid)"
python3 "$procstat" wakeups "$wake" "$t_pid" "$b_pid" > "$work/wake.txt"
wine "$ctl" exit 30000 >/dev/null
wine "$ctl" close BareDialog >/dev/null
t_wake=$(awk -v p="$t_pid" '$1 == p { $1 = ""; print substr($0, 2) }' "$work/wake.txt")
b_wake=$(awk -v p="$b_pid" '$1 == p { $1 = ""; print substr($0, 2) }' "$work/wake.txt")
per_hour() { sed -n 's/.*per_hour=\([0-9]*\).*/\1/p' <<<"$1"; }
if [ "$big" -gt 0 ]; then
  sleep 0.5
  hidden_start "$big_exe"
  g_pid=$(unix_pid "$big_exe")
  sleep "$idle"
  g_kb=$(private_kb "$g_pid")
  wine "$ctl" exit 30000 >/dev/null
fi

more=$((2 * big - shortcuts - tasks))  # records the large database has more
sizes() {  # WHAT UNIT SMALL BIG BARE RATIO-GOAL GROWTH-UNIT GROWTH-FORMAT GROWTH-GOAL [SCALE]
  local what=$1 unit=$2 small=$3 large=$4 baseline=$5 growth
  echo "$what:"
  echo "  Tikora ${shortcuts}+${tasks}   ${small} ${unit}"
  [ "$big" -gt 0 ] && echo "  Tikora ${big}+${big} ${large} ${unit}"
  echo "  bare dialog       ${baseline} ${unit}"
  echo "  ratio             $(ratio "$small" "$baseline") x"
  bench_goal "$what, ${shortcuts}+${tasks}, against a bare dialog" "$(ratio "$small" "$baseline")" "$6" x
  [ "$big" -gt 0 ] || return 0
  echo "  ratio at ${big}+${big} $(ratio "$large" "$baseline") x"
  growth=$(awk -v a="$large" -v b="$small" -v n="$more" -v f="$8" -v k="${10:-1}" 'BEGIN { printf f, (a - b) / k * 1000 / n }')
  echo "  growth            ${growth} $7 per 1,000 records"
  bench_goal "$what, growth per 1,000 records" "$growth" "$9" "$7"
}
echo
echo "start runs: Tikora ${shortcuts}+${tasks}: ${t_all}; bare dialog: ${b_all}"
[ "$big" -gt 0 ] && echo "start runs: Tikora ${big}+${big}: ${g_all}"
sizes "start to visible dialog (median of $runs runs)" ms "$t_ms" "${g_ms:-}" "$b_ms" 2 ms "%.0f" 40
[ "$big" -gt 0 ] && bench_goal "start to visible dialog, ${big}+${big}, against a bare dialog" "$(ratio "$g_ms" "$b_ms")" 3 x
sizes "private memory after ${idle} s at idle (Tikora hidden)" kB "$t_kb" "${g_kb:-}" "$b_kb" 2.5 MB "%.2f" 0.5 1024
echo "at idle, ${wake} s watched (a wake-up: any thread switched in within a 250 ms step):"
echo "  Tikora hidden     ${t_wake}"
echo "  bare dialog       ${b_wake}"
bench_goal "wake-ups per idle hour, all threads (bare dialog: $(per_hour "$b_wake"))" "$(per_hour "$t_wake")" 61 ""
