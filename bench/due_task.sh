#!/usr/bin/env bash
# A due "execute" task on the real program against a bare timer program
# (tests/tools/bare_timer), in the same run under the same Wine: the time
# from the start of each due second to the start of the target, a marker
# (tests/tools/append_mark) that writes its own process creation time.
# Tikora runs hidden (-s) with 1,000 other timed tasks; FIRINGS daily
# tasks fall due 3 s apart. Prints both and the ratio of the medians.
#
#   bash bench/due_task.sh [BUILD_DIR]
# Settings by environment: FIRINGS=5.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
firings=${FIRINGS:-5}
. "$top/scripts/wine-env.sh"
. "$top/bench/app.bash"
bench_session

ctl="$build/tools/tikora_ctl.exe"
for tool in tikora_ctl append_mark bare_timer; do
  [ -f "$build/tools/$tool.exe" ] || { echo "build the tools first (tests on)" >&2; exit 1; }
done
cp "$build/tools/append_mark.exe" "$build/tools/bare_timer.exe" "$work/"
marker=$(winepath -w "$work/append_mark.exe")
marks="$work/marks.txt"
marks_w=$(winepath -w "$marks")
: > "$marks"

bench_make_app "$work/app" 0 1000
exe=$(winepath -w "$work/app/Orbqikey.exe")

# Tikora's firings: daily tasks at the next whole seconds, 3 s apart.
first=$(( $(date +%s) + 6 ))
bench_add_daily "$work/app" "$first" "$firings" 3 execute "" "$marker" "$marks_w t{N}"
wine "$ctl" run 60000 "\"$exe\" -s" > "$work/run.txt" || { cat "$work/run.txt" >&2; exit 1; }
[ "$(date +%s)" -lt "$first" ] || echo "warning: the program was not running before the first due second" >&2
deadline=$(( first + 3 * firings + 10 ))
while [ "$(grep -c '^t' "$marks" || true)" -lt "$firings" ] && [ "$(date +%s)" -lt "$deadline" ]; do sleep 0.5; done
wine "$ctl" exit 30000 >/dev/null

# The bare timer's firings, the same number, to the same marker.
bare_first=$(( $(date +%s) + 3 ))
wine "$work/bare_timer.exe" "$bare_first" "$firings" 3 "$marker" "$marks_w b"
while [ "$(grep -c '^b' "$marks" || true)" -lt "$firings" ] && [ "$(date +%s)" -lt $((bare_first + 3 * firings + 10)) ]; do sleep 0.5; done

delays() {  # PREFIX FIRST: the delay in ms of each firing, one a line
  # The marker's time: 100 ns units since 1601; 11644473600 s lie before 1970.
  awk -v p="$1" -v first="$2" 'substr($1, 1, 1) == p {
      i = substr($1, 2) + 0
      printf "%.1f\n", ($2 / 1e4 - 11644473600000) - (first + 3 * i) * 1000 }' "$marks"
}
summary() { sort -n | awk '{ a[NR] = $1 } END {
    if (NR == 0) { print "none"; exit }
    printf "%d firings, median %.1f ms, worst %.1f ms\n", NR, (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2, a[NR] }'; }
tikora=$(delays t "$first" | summary)
bare=$(delays b "$bare_first" | summary)
echo "due second to the start of the target process (1000 other tasks, Tikora hidden):"
echo "  Tikora      $tikora   (each: $(delays t "$first" | tr '\n' ' '))"
echo "  bare timer  $bare   (each: $(delays b "$bare_first" | tr '\n' ' '))"
t_med=$(sed -n 's/.*median \([0-9.-]*\) ms.*/\1/p' <<<"$tikora")
b_med=$(sed -n 's/.*median \([0-9.-]*\) ms.*/\1/p' <<<"$bare")
t_worst=$(sed -n 's/.*worst \([0-9.-]*\) ms.*/\1/p' <<<"$tikora")
ratio=""
[ -n "$t_med" ] && [ -n "$b_med" ] && ratio=$(awk -v a="$t_med" -v b="$b_med" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
echo "  ratio of the medians ${ratio:-none} x"
# The real program's figure, beside the scheduler benchmark's, which times
# only the call to a fake ShellExecute.
. "$top/bench/goals.bash"
bench_goal "due execute task, due second to the start of the target process, slowest of $firings (bare timer median: ${b_med:-none} ms, ratio of the medians ${ratio:-none} x)" "$t_worst" 100 ms
