#!/usr/bin/env bash
# The timed tasks exported as an iCalendar file open in a real iCalendar
# parser (Debian's python3-icalendar, with dateutil expanding the rules),
# and each event yields the same next twenty occurrences as the program's
# own next-due function; the texts come back as they were written, every
# line is folded within 75 octets, and a reminder carries an alarm.
#   calendar_export.sh BUILD_DIR SRC_DIR
set -uo pipefail
build=$1 source_dir=$2
tool="$build/tools/ics_tool.exe"
[ -f "$tool" ] || { echo "missing $tool" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
windir=$(winepath -w "$work" 2>/dev/null)
[ -n "$windir" ] || { echo "winepath failed for $work" >&2; exit 1; }
wine "$tool" "$windir" || { echo "ics_tool failed" >&2; exit 1; }
. "$source_dir/scripts/wine-env.sh"
"$(tikora_python)" "$source_dir/tests/e2e/calendar_export.py" "$work/tasks.ics" "$work/expected.txt"
