#!/usr/bin/env bash
# The packages as a user meets them. scripts/package.sh makes this build's
# installer and portable zip, then tikora_packaging_tests installs, upgrades,
# uninstalls and runs them: in a fresh prefix of its own (whose desktop is a
# folder of the prefix, not the home folder), with Wine's menu builder off
# and on a display of its own, so no link, entry or window reaches the
# machine or the other tests, and no earlier run's installation is found
# there. A broken package fails here.
# Arguments: BUILD_DIR SRC_DIR; WINEPREFIX, LANG and DISPLAY come from ctest.
set -uo pipefail
build=$1
src=$2
shift 2
. "$src/scripts/wine-env.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tikora-packages.XXXXXX")
export WINEPREFIX="$work/prefix"
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
TIKORA_XVFB_PID="" TIKORA_WM_PID="" server=""
cleanup() {
  [ -z "$server" ] || wineserver -k 2>/dev/null
  [ -z "$TIKORA_WM_PID" ] || kill "$TIKORA_WM_PID" 2>/dev/null
  [ -z "$TIKORA_XVFB_PID" ] || kill "$TIKORA_XVFB_PID" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

started=$(date +%s%N)
TIKORA_PACKAGE_PREBUILT=1 bash "$src/scripts/package.sh" "$build" "$work/dist" >/dev/null ||
  { echo "FAIL scripts/package.sh did not make the packages"; exit 1; }
echo "packages made in $(( ($(date +%s%N) - started) / 1000000 )) ms: $(cd "$work/dist" && echo *)"
setup=$(echo "$work"/dist/Tikora-*-setup.exe)
portable=$(echo "$work"/dist/Tikora-*-portable.zip)
[ -f "$setup" ] && [ -f "$portable" ] || { echo "FAIL the packages are not named Tikora-<version>-..."; exit 1; }

tikora_fresh_prefix "$build" "$WINEPREFIX" || exit 1
# The zip unpacked where no program usually goes: a blank and Chinese in the path.
unpacked="$WINEPREFIX/drive_c/便携 Tikora"
mkdir -p "$unpacked" && unzip -q "$portable" -d "$unpacked" || { echo "FAIL the zip does not unpack"; exit 1; }

tikora_start_display
wineserver -p && server=1
wine cmd.exe /c exit </dev/null >/dev/null 2>&1
TIKORA_SETUP=$(winepath -w "$setup" 2>/dev/null)
export TIKORA_SETUP
export TIKORA_PORTABLE='C:\便携 Tikora'
cd "$build/tests" && wine ./tikora_packaging_tests.exe "$@"
