#!/usr/bin/env bash
# On screens scaled to 150 % (144 dpi) and 200 % (192 dpi): the main window
# is its 100 % size scaled, the skin lines up with the main dialog its scaled
# 10 px inside it, the tab and page buttons are drawn from the drawings for
# that scale, the footer labels show their whole text, and a reminder pops
# up 355 x 278 scaled at the lower right of the work area (its lines on
# their rules, a long one scrolling to its end, the snooze choices whole, the
# missed ones below the next), and both pages show every tree node, column,
# name and hotkey whole. The window tests run again in a fresh prefix of the
# test's own whose screen is scaled, once per scale.
# Arguments: BUILD_DIR SRC_DIR; WINEPREFIX, LANG and DISPLAY come from ctest.
set -uo pipefail
build=$1 src=$2
. "$src/scripts/wine-env.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tikora-scaled.XXXXXX")
own_server=""
cleanup() {
  [ -z "$own_server" ] || wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
tikora_fresh_prefix "$build" "$work/prefix" || exit 1
own_server=1

status=0
cd "$build/tests"
for dpi in 144 192; do
  echo "== screen at $dpi dpi"
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null 2>&1
  # The scale is read when a session starts.
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  wine ./tikora_ui_tests.exe \
    --gtest_filter='MainWindowTest.MainDialog_IsTheBackgroundsSize*:MainWindowTest.FooterLabels_*:TimerPageTest.AReminderPopsUpTopmost*:TimerPageTest.AThirtyLineReminder*:TimerPageTest.PaperRules*:TimerPageTest.SnoozeChoices*:TimerPageTest.MissedReminders*' || status=1
  # The real program, started as a user starts it (it holds Orbqikey's lock in
  # its own prefix, so no other test's copy is in the way).
  wine ./tikora_e2e_tests.exe --gtest_filter='Shell.PlainStart_*:Shell.Pages_*' || status=1
done
exit $status
