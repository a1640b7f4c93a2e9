#!/usr/bin/env bash
# Builds Tikora and starts it under Wine. The program lives in build/run/,
# where it keeps its config.db and config.ini between runs. Arguments go to
# the program (for example -s to start hidden in the tray).
#
# With a display, the program runs until it is quit from its tray menu
# ("退出"). Without one, a virtual display with a small window manager (see
# wine-env.sh) and a compositor (for the skin's soft shadow) is started; the program is started
# on it, a screenshot is written and its path printed, and the program is
# quit again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(realpath -m "${TIKORA_BUILD:-$top/build}")
bash "$here/build.sh" "$build"
. "$here/wine-env.sh"
tikora_wine_env "$build"

run="$build/run"
mkdir -p "$run"
# The updater and the statistics program go beside it, as the packages put them.
cp "$build/Orbqikey.exe" "$build/OrbUpdate.exe" "$build/Orbstatistics.exe" "$run/"

if [ -n "${DISPLAY:-}" ]; then
  echo "starting $run/Orbqikey.exe (it keeps running in the tray; quit it from the tray menu)"
  exec wine "$run/Orbqikey.exe" "$@"
fi

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  tikora_stop_all
}
trap cleanup EXIT
tikora_start_display
tikora_start_wineserver
xcompmgr >/dev/null 2>&1 & pids+=($!)
echo "no display here: started a virtual one at DISPLAY=$DISPLAY"

ctl="$build/tools/tikora_ctl.exe"
exe=$(winepath -w "$run/Orbqikey.exe" 2>/dev/null)
if [ "${1:-}" = "-s" ]; then
  # Hidden start: the tray icon only; a click on it shows the window.
  wine "$exe" "$@" >/dev/null 2>&1 &
  sleep 3
  wine "$ctl" show >/dev/null
  sleep 1
else
  wine "$ctl" launch Tikora 60000 "$exe" "$@"
fi
sleep 2  # the layered skin and the pages finish painting
shot="$build/screenshot.png"
import -window root "$shot"
echo "screenshot of the running program: $shot"
wine "$ctl" exit 30000 >/dev/null || echo "the program did not quit from its menu" >&2
