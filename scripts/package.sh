#!/usr/bin/env bash
# Makes the two packages of a build:
#   OUT_DIR/Tikora-<version>-setup.exe     the per-user installer (makensis)
#   OUT_DIR/Tikora-<version>-portable.zip  the program and a short read-me
# Usage: bash scripts/package.sh [BUILD_DIR [OUT_DIR]]
#   BUILD_DIR defaults to build/, OUT_DIR to dist/. The build is brought up to
#   date first (from a clean clone it is made); TIKORA_PACKAGE_PREBUILT=1
#   packages the build as it is, which the tests do while they run it.
#   TIKORA_RELEASE_KEY=KEYFILE signs an unsigned OrbUpdate.exe (a build for a
#   real key) with that private key (scripts/sign-exe.sh).
#   TIKORA_SIGN_PFX=PFXFILE (and TIKORA_SIGN_PASSWORD, TIKORA_SIGN_TIMESTAMP)
#   Authenticode-signs every shipped program, the uninstaller and the
#   installer (scripts/sign-authenticode.sh); without it they are unsigned.
# The version is the project's, as the build wrote it into its version header.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
. "$here/wine-env.sh"
build=$(realpath -m "${1:-$top/build}")
out=$(realpath -m "${2:-$top/dist}")

if [ "${TIKORA_PACKAGE_PREBUILT:-}" != 1 ]; then
  bash "$here/build.sh" "$build" >/dev/null
fi
header="$build/generated/TikoraVersion.h"
[ -f "$build/Orbqikey.exe" ] && [ -f "$build/Orbstatistics.exe" ] && [ -f "$header" ] || { echo "no program in $build: build it first" >&2; exit 1; }
command -v makensis >/dev/null || { echo "makensis is missing: run scripts/install-packages.sh" >&2; exit 1; }

define() { sed -n "s/^#define $1 \"\\(.*\\)\"\$/\\1/p" "$header"; }
version=$(define TIKORA_VERSION_TEXT)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "unreadable version '$version' in $header" >&2; exit 1; }

stage=$(mktemp -d "${TMPDIR:-/tmp}/tikora-package.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$build/Orbqikey.exe" "$stage/"
# The updater, once the build makes it, goes with the program, signed for the
# release key: the program starts no other. A test build has signed its own;
# a build for a real key cannot, so the key file signs the packaged copy
# (scripts/release.sh gives it, after checking that the build carries its
# public half).
if [ -f "$build/OrbUpdate.exe" ]; then
  cp "$build/OrbUpdate.exe" "$stage/"
  if ! bash "$here/sign-exe.sh" --is-signed "$stage/OrbUpdate.exe"; then
    [ -n "${TIKORA_RELEASE_KEY:-}" ] ||
      { echo "$build/OrbUpdate.exe is not signed: give the release key as TIKORA_RELEASE_KEY=KEYFILE" >&2; exit 1; }
    bash "$here/sign-exe.sh" "$TIKORA_RELEASE_KEY" "$stage/OrbUpdate.exe" "$stage/OrbUpdate.exe"
  fi
fi
# The statistics program sends the usage reports and the feedback.
cp "$build/Orbstatistics.exe" "$stage/"
# Signed with Authenticode, when a certificate is given, after the updater's
# own trailer (which the Authenticode table then follows) and before they are
# packed, so the zip and the installer carry signed programs.
sign_command=()
signing=0
bash "$here/sign-authenticode.sh" --configured || signing=$?
[ $signing -le 1 ] || exit 1
if [ $signing = 0 ]; then
  for program in "$stage"/*.exe; do bash "$here/sign-authenticode.sh" "$program"; done
  sign_command=("-DSIGN_COMMAND=bash \"$here/sign-authenticode.sh\"")
else
  echo "no code-signing certificate (TIKORA_SIGN_PFX): the packages are not signed with Authenticode" >&2
fi
# Windows' editors read the read-me as UTF-8 by its mark, with CRLF lines.
# Its name is Tikora's own, as the folder it goes into may hold another
# program's readme.txt; plain ASCII, as not every unzip reads other names right.
readme="Tikora-readme.txt"
{ printf '\xef\xbb\xbf'; sed "s/@VERSION@/$version/g; s/\$/\r/" "$top/packaging/readme.txt"; } > "$stage/$readme"
# The user's guide that F1 and the about box open, made from the README.
guide="使用说明.html"
"$(tikora_python)" "$here/user-guide.py" "$top/README.md" "$stage/$guide" "$version"

mkdir -p "$out"
setup="$out/Tikora-$version-setup.exe"
portable="$out/Tikora-$version-portable.zip"
rm -f "$setup" "$portable"
# The Uninstall entry links to the website only where the build names one.
website=$(define TIKORA_WEBSITE_SERVER)
website_define=()
[ -z "$website" ] || website_define=("-DWEBSITE=${website%/}")
makensis -V2 -INPUTCHARSET UTF8 \
  "-DVERSION=$version" \
  "-DCOMPANY=$(define TIKORA_COMPANY)" \
  "-DCOPYRIGHT=$(define TIKORA_LEGAL_COPYRIGHT)" \
  "-DPROGRAM_KB=$(( ($(stat -c %s "$stage/Orbqikey.exe") + 1023) / 1024 ))" \
  "-DSTAGE=$stage" \
  "-DICON=$top/ui/main/res/tikora.ico" \
  "-DOUTFILE=$setup" \
  "-DREADME=$readme" \
  "-DGUIDE=$guide" \
  "-DUPDATE_FOLDER=$(define TIKORA_UPDATE_FOLDER)" \
  "${website_define[@]}" \
  "${sign_command[@]}" \
  "$top/packaging/Tikora.nsi" >/dev/null
# Stored without the folder and without Unix extras, so it unpacks anywhere.
(cd "$stage" && zip -q -X -D "$portable" ./*.exe "$readme")
# The guide's Chinese name goes in with the UTF-8 flag of its entry, which
# Windows' own unzip reads (Info-ZIP's zip would write it for its own tools only);
# a fixed time, so two packagings of one build give the same zip.
"$(tikora_python)" - "$portable" "$stage/$guide" "$guide" <<'EOF'
import sys, zipfile
portable, path, name = sys.argv[1:4]
with zipfile.ZipFile(portable, "a", zipfile.ZIP_DEFLATED) as archive:
    entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
    entry.compress_type = zipfile.ZIP_DEFLATED
    entry.external_attr = 0o644 << 16
    archive.writestr(entry, open(path, "rb").read())
EOF
echo "$setup"
echo "$portable"
