#!/usr/bin/env bash
# Runs ctest in BUILD_DIR under Wine: the build's own prefix, one persistent
# wineserver for all tests, and a private virtual display; beside them the
# lanes, Wine sessions of their own for the tests that start the program or
# use the keyboard, hotkeys or cursor (TIKORA_LANES of them, by default from
# the core count). Extra arguments go to ctest (for example -R storage). Ends
# with what the run came to: passed, failed and skipped tests (each skipped
# one with its reason) and the time.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1"); shift
. "$here/wine-env.sh"
tikora_wine_env "$build"
started=$SECONDS
# The lanes of this run, where ctest looks for them (the build's
# CTEST_RESOURCE_SPEC_FILE); at the end the build has none again.
lane_list="$build/Testing/lanes.json"
no_lanes='{"version": {"major": 1, "minor": 0}, "local": [{"lanes": []}]}'
trap 'printf "%s\n" "$no_lanes" > "$lane_list"; tikora_stop_lanes; tikora_stop_all' EXIT
tikora_start_display
tikora_start_wineserver
lanes=$(tikora_lane_count)
tikora_start_lanes "$build" "$lanes" || exit 1
mkdir -p "$build/Testing"
cp "$TIKORA_LANES_DIR/lanes.json" "$lane_list"
cd "$build"
results=Testing/results.xml
rm -f "$results"
status=0
# A lane's test mostly waits on another process's windows, and so do the
# tests labelled "waits" (the end-to-end program's shuffled shards), so they
# come on top of one test per core: with two cores, four such tests would
# otherwise fill every slot while the cores idle (a later -j among the
# arguments wins).
waiting=$(ctest -N -L '^waits$' | sed -n 's/^Total Tests: //p')
ctest --output-on-failure --timeout 300 -j "$(( $(nproc) + lanes + ${waiting:-0} ))" \
  --output-junit "$results" "$@" || status=$?
python3 "$here/test-summary.py" "$build/$results" $((SECONDS - started))
exit "$status"
