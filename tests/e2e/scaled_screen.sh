#!/usr/bin/env bash
# On screens scaled to 150 % (144 dpi) and 200 % (192 dpi): the main window
# is its 100 % size scaled, the skin lines up with the main dialog its scaled
# 10 px inside it, the tab and page buttons are drawn from the drawings for
# that scale, the footer labels show their whole text, and a reminder pops
# up 355 x 278 scaled at the lower right of the work area (its lines on
# their rules, a long one scrolling to its end, the snooze choices whole, the
# missed ones below the next), both pages show every tree node, column,
# name and hotkey whole, and every dialog template keeps its controls inside
# it and its texts whole. The window tests run again in a fresh prefix of the
# test's own whose screen is scaled, once per scale.
# With TIKORA_SCREEN_TOUR=1 it also shoots every window of the real program
# (ScreenTour.*, with the popups of the window tests) at 100 %, 150 % and
# 200 %, each on a screen of 1280 x 800 at that scale, for looking at:
# BUILD/screenshots/tour-*.bmp, and under at-150 and at-200 the scaled ones.
# Arguments: BUILD_DIR SRC_DIR; WINEPREFIX, LANG and DISPLAY come from ctest.
set -uo pipefail
build=$1 src=$2
. "$src/scripts/wine-env.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tikora-scaled.XXXXXX")
own_server=""
cleanup() {
  [ -z "$own_server" ] || wineserver -k 2>/dev/null
  # Only the tour's own display, when one is up.
  [ -z "${TIKORA_WM_PID:-}" ] || kill "$TIKORA_WM_PID" 2>/dev/null
  [ -z "${TIKORA_XVFB_PID:-}" ] || kill "$TIKORA_XVFB_PID" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
tikora_fresh_prefix "$build" "$work/prefix" || exit 1
own_server=1

status=0
cd "$build/tests"
tour=${TIKORA_SCREEN_TOUR:-0}
popups='TimerPageTest.AReminderPopsUpTopmost*:TimerPageTest.AClickToOpenReminder*:TimerPageTest.MissedReminders*'
for dpi in $([ "$tour" = 1 ] && echo 96) 144 192; do
  echo "== screen at $dpi dpi"
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null 2>&1
  if [ "$tour" = 1 ]; then
    # On a screen as large as 1280 x 800 is at 100 %, as a scaled laptop's
    # is: a display of the tour's own, the session restarted on it.
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    lane_display=$DISPLAY
    tikora_start_display "$((1280 * dpi / 96))x$((800 * dpi / 96))"
    wine ./tikora_e2e_tests.exe --gtest_filter='ScreenTour.*' || status=1
    wine ./tikora_ui_tests.exe --gtest_filter="$popups" || status=1
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    kill "$TIKORA_WM_PID" "$TIKORA_XVFB_PID" 2>/dev/null
    wait "$TIKORA_WM_PID" "$TIKORA_XVFB_PID" 2>/dev/null
    TIKORA_WM_PID="" TIKORA_XVFB_PID=""
    export DISPLAY=$lane_display
  fi
  [ "$dpi" = 96 ] && continue
  # The scale is read when a session starts.
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  wine ./tikora_ui_tests.exe \
    --gtest_filter='MainWindowTest.MainDialog_IsTheBackgroundsSize*:MainWindowTest.FooterLabels_*:DialogTemplates.*:TimerPageTest.AReminderPopsUpTopmost*:TimerPageTest.AThirtyLineReminder*:TimerPageTest.PaperRules*:TimerPageTest.SnoozeChoices*:TimerPageTest.MissedReminders*' || status=1
  # The real program, started as a user starts it (it holds Orbqikey's lock in
  # its own prefix, so no other test's copy is in the way).
  wine ./tikora_e2e_tests.exe --gtest_filter='Shell.PlainStart_*:Shell.Pages_*' || status=1
done
exit $status
