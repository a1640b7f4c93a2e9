#!/usr/bin/env bash
# A due reminder on the real program against a bare program that shows a
# window at a second (tests/tools/popup_clock show), in the same run under
# the same Wine: the time from the start of each due second to its window
# being visible, as one watcher (popup_clock watch) sees both. Tikora runs
# hidden (-s) with 1,000 other timed tasks; FIRINGS daily reminders fall due
# 2 s apart, and the bare program's windows in the seconds between. Prints
# the median, p95 and slowest of each and the ratios.
#
#   bash bench/popup.sh [BUILD_DIR]
# Settings by environment: FIRINGS=60.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
firings=${FIRINGS:-60}
. "$top/scripts/wine-env.sh"
. "$top/bench/app.bash"
. "$top/bench/goals.bash"
bench_session

ctl="$build/tools/tikora_ctl.exe"
for tool in tikora_ctl popup_clock; do
  [ -f "$build/tools/$tool.exe" ] || { echo "build the tools first (tests on)" >&2; exit 1; }
done
clock="$build/tools/popup_clock.exe"
bench_make_app "$work/app" 0 1000
exe=$(winepath -w "$work/app/Orbqikey.exe")

# Tikora's reminders: daily pop tasks at whole seconds 2 s apart, from a
# moment after its start.
first=$(( $(date +%s) + 15 ))
bench_add_daily "$work/app" "$first" "$firings" 2 pop "提醒{N}" "" "无"
wine "$ctl" run 60000 "\"$exe\" -s" > "$work/run.txt" || { cat "$work/run.txt" >&2; exit 1; }
pid=$(sed -n 's/.*pid=\([0-9]*\).*/\1/p' "$work/run.txt")
[ "$(date +%s)" -lt "$((first - 2))" ] || echo "warning: the program was not running well before the first due second" >&2

# The bare program in the odd seconds between, both watched at once.
wine "$clock" show "$((first + 1))" "$firings" 2 > /dev/null &
bare_show=$!
wine "$clock" watch "$pid" "$first" "$firings" 2 > "$work/tikora.txt" &
watch_tikora=$!
wine "$clock" watch BarePopup "$((first + 1))" "$firings" 2 > "$work/bare.txt" &
watch_bare=$!
wait "$watch_tikora" "$watch_bare" "$bare_show"
wine "$ctl" exit 30000 >/dev/null

delays() { sed -n 's/^popup_ms=\([-0-9.]*\).*/\1/p' "$1"; }
misses() { grep -c '^popup_ms=none' "$1" || true; }
stat() {  # FILE: "median p95 max" of its delays
  delays "$1" | sort -n | awk '{ a[NR] = $1 } END {
    if (NR == 0) { print "none none none"; exit }
    p = int(NR * 0.95 + 0.999999); if (p > NR) p = NR
    printf "%.1f %.1f %.1f\n", (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2, a[p], a[NR] }'
}
read -r t_med t_p95 t_max <<<"$(stat "$work/tikora.txt")"
read -r b_med b_p95 b_max <<<"$(stat "$work/bare.txt")"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "none" || b == "none" || b <= 0) print "none"; else printf "%.2f", a / b }'; }
echo "due second to the reminder's window visible ($firings firings each, 1000 other tasks, Tikora hidden; a shared, loaded machine):"
printf '  Tikora      median %s ms, p95 %s ms, slowest %s ms, not seen %s\n' "$t_med" "$t_p95" "$t_max" "$(misses "$work/tikora.txt")"
printf '  bare window median %s ms, p95 %s ms, slowest %s ms, not seen %s\n' "$b_med" "$b_p95" "$b_max" "$(misses "$work/bare.txt")"
echo "  ratios: median $(ratio "$t_med" "$b_med") x, p95 $(ratio "$t_p95" "$b_p95") x"
echo "  Tikora each: $(delays "$work/tikora.txt" | tr '\n' ' ')"
[ "$(misses "$work/tikora.txt")" = 0 ] && [ "$t_p95" != none ] || { t_p95=; t_max=; }
bench_goal "reminder popup, due second to visible, p95 of $firings (bare window p95: $b_p95 ms)" "$t_p95" 30 ms
bench_goal "reminder popup, due second to visible, slowest of $firings (bare window slowest: $b_max ms)" "$t_max" 100 ms
