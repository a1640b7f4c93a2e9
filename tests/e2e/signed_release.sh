#!/usr/bin/env bash
# A release signed with Authenticode, as CI makes it: a throw-away
# self-signed code-signing certificate of this test's own, scripts/release.sh
# with it, and every shipped file verified with osslsigncode against that
# certificate: the installer, the programs of the zip and, installed
# silently in a prefix of this test's own, the installed programs and the
# uninstaller. The manifest says "authenticode=1", the updater's own
# trailer is still found and covers the build's program, and a changed byte
# fails the verification. Without a certificate the release says it is
# unsigned and its manifest has no such line.
#   signed_release.sh BUILD_DIR SRC_DIR
set -uo pipefail
build=$1
src=$2
key="$build/test-release-key.pem"
[ -f "$key" ] || { echo "missing $key" >&2; exit 1; }
command -v osslsigncode >/dev/null || { echo "osslsigncode is missing: run scripts/install-packages.sh" >&2; exit 1; }
. "$src/scripts/wine-env.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tikora-signed.XXXXXX")
server=""
cleanup() {
  [ -z "$server" ] || wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
sign="$src/scripts/sign-authenticode.sh"
failures=0
check() {  # check WHAT COMMAND...: COMMAND must succeed
  local what=$1; shift
  if "$@" > "$work/out.txt" 2>&1; then echo "ok: $what"; else
    echo "FAIL: $what"; sed 's/^/    /' "$work/out.txt"; failures=$((failures + 1)); fi
}
refused() {  # refused WHAT COMMAND...: COMMAND must fail
  local what=$1; shift
  if "$@" > "$work/out.txt" 2>&1; then echo "FAIL: $what"; failures=$((failures + 1)); else echo "ok: $what"; fi
}

bash "$sign" --make-test-certificate "$work/cert" || { echo "FAIL no test certificate" >&2; exit 1; }
export TIKORA_SIGN_PFX="$work/cert/codesign.pfx" TIKORA_SIGN_PASSWORD=tikora-test
export TIKORA_SIGN_CAFILE="$work/cert/codesign.pem"
started=$(date +%s%N)
TIKORA_PACKAGE_PREBUILT=1 bash "$src/scripts/release.sh" --out "$work/release" "$key" "$build" >/dev/null ||
  { echo "FAIL release.sh did not make a signed release"; exit 1; }
echo "signed release made in $(( ($(date +%s%N) - started) / 1000000 )) ms"
setup=$(echo "$work"/release/Tikora-*-setup.exe)
check "the manifest says the release is signed with Authenticode" grep -qx "authenticode=1" "$work/release/downapp.txt"
check "the installer verifies" bash "$sign" --verify "$setup"
mkdir "$work/zip" && unzip -q "$work"/release/Tikora-*-portable.zip -d "$work/zip"
for program in Orbqikey.exe OrbUpdate.exe Orbstatistics.exe; do
  check "the zip's $program verifies" bash "$sign" --verify "$work/zip/$program"
done
check "the zip's OrbUpdate.exe still carries its trailer" bash "$src/scripts/sign-exe.sh" --is-signed "$work/zip/OrbUpdate.exe"
bash "$src/scripts/sign-exe.sh" --unsigned "$work/zip/OrbUpdate.exe" "$work/released.bin"
bash "$src/scripts/sign-exe.sh" --unsigned "$build/OrbUpdate.exe" "$work/built.bin"
check "its trailer covers the build's program" cmp "$work/released.bin" "$work/built.bin"
cp "$setup" "$work/changed-setup.exe"
printf 'X' | dd of="$work/changed-setup.exe" bs=1 seek=4096 conv=notrunc status=none
refused "an installer with a changed byte does not verify" bash "$sign" --verify "$work/changed-setup.exe"
refused "nor does it verify without the certificate's own file" env -u TIKORA_SIGN_CAFILE bash "$sign" --verify "$setup"

# The uninstaller exists only as the installer writes it: install silently.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
tikora_fresh_prefix "$build" "$WINEPREFIX" || exit 1
wineserver -p && server=1
wine "$setup" /S '/D=C:\Tikora' </dev/null >/dev/null 2>&1
installed="$WINEPREFIX/drive_c/Tikora"
for file in uninstall.exe Orbqikey.exe OrbUpdate.exe Orbstatistics.exe; do
  check "the installed $file verifies" bash "$sign" --verify "$installed/$file"
done

unset TIKORA_SIGN_PFX TIKORA_SIGN_PASSWORD
TIKORA_PACKAGE_PREBUILT=1 bash "$src/scripts/release.sh" --out "$work/unsigned" "$key" "$build" > /dev/null 2> "$work/unsigned.txt" ||
  { echo "FAIL release.sh did not make an unsigned release"; exit 1; }
check "without a certificate the release says it is unsigned" grep -q "not signed with Authenticode" "$work/unsigned.txt"
refused "and its manifest does not say authenticode" grep -q "^authenticode=" "$work/unsigned/downapp.txt"
refused "and its installer carries no signature" bash "$sign" --verify "$work"/unsigned/Tikora-*-setup.exe

[ $failures -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "every shipped file verifies"
