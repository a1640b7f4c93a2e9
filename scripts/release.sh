#!/usr/bin/env bash
# Makes a release for the static update server: packages the build, writes
# the manifest OrbUpdate.exe asks for, and signs it with the private key in
# KEYFILE (made by scripts/make-release-key.sh, kept outside the clone).
#
#   release.sh [options] KEYFILE [BUILD_DIR]
#     --installer FILE   publish this installer instead of packaging the build
#     --portable FILE    publish this portable zip with it (packaging the
#                        build publishes the build's zip)
#     --version X.Y.Z.W  the release's version (default: the build's)
#     --url-base URL     where the server offers the installer (default: the
#                        program's built-in update server)
#     --notes FILE       release notes, UTF-8, one line each (default: "Tikora X")
#     --out DIR          where the server's files go (default: dist/release)
#
# DIR then holds what the update server serves as static files:
#   downapp.txt               the signed manifest (goto.php?...&action=downapp)
#   downupdate.txt            "no new updater" (goto.php?...&action=downupdate):
#                             the installer brings OrbUpdate.exe itself
#   Tikora-X.Y.Z.W-setup.exe  the installer
#   Tikora-X.Y.Z.W-portable.zip  the portable zip, when there is one: portable
#                             copies update from it
#   winget/manifests/...      the winget manifest set of the installer
#   scoop/tikora.json         the Scoop manifest of the portable zip
# The build must carry KEYFILE's public key; a release for a build that could
# not verify it is refused.
#
# With a code-signing certificate (TIKORA_SIGN_PFX, TIKORA_SIGN_PASSWORD and
# optionally TIKORA_SIGN_TIMESTAMP, TIKORA_SIGN_CAFILE: see
# scripts/sign-authenticode.sh) the packages' programs, the uninstaller and
# the installer are signed with Authenticode and verified, and the manifest
# says "authenticode=1": the updater then also checks the installer's
# signature, and the manifest's own signature keeps anyone from dropping that
# line. A given installer (--installer) must then verify already. Without
# a certificate the release is unsigned, as it says.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
installer="" portable="" version="" urlbase="" notes="" out="$top/dist/release"
while [ $# -gt 0 ]; do
  case "$1" in
    --installer) installer=$2; shift 2 ;;
    --portable) portable=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --url-base) urlbase=$2; shift 2 ;;
    --notes) notes=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] && [ $# -le 2 ] || { sed -n '2,35p' "$0" >&2; exit 2; }
key=$1
build=$(realpath -m "${2:-$top/build}")
[ -f "$key" ] || { echo "no key file $key" >&2; exit 1; }
if git -C "$top" ls-files --error-unmatch "$(realpath "$key")" >/dev/null 2>&1; then
  echo "$key is tracked by git: a private key must never enter the repository" >&2; exit 1
fi

built_key=$(cat "$build/release-public-key.txt" 2>/dev/null || true)
signing_key=$(bash "$here/make-release-key.sh" --public "$key")
if [ "$built_key" != "$signing_key" ]; then
  echo "the build in $build verifies releases with another public key than $key's;" >&2
  echo "configure it with -DTIKORA_RELEASE_PUBLIC_KEY=$signing_key and build again" >&2
  exit 1
fi

if [ -z "$version" ]; then
  # The build's version, where scripts/package.sh takes it from too.
  version=$(sed -n 's/^#define TIKORA_VERSION_TEXT "\(.*\)"$/\1/p' "$build/generated/TikoraVersion.h" 2>/dev/null || true)
fi
[[ "$version" =~ ^[0-9]{1,5}\.[0-9]{1,5}\.[0-9]{1,5}\.[0-9]{1,5}$ ]] || { echo "no X.Y.Z.W version: '$version'" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tikora-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ -z "$installer" ]; then
  TIKORA_RELEASE_KEY=$key bash "$here/package.sh" "$build" "$work/packages" >/dev/null
  installer="$work/packages/Tikora-$version-setup.exe"
  portable="$work/packages/Tikora-$version-portable.zip"
fi
[ -f "$installer" ] || { echo "no installer $installer" >&2; exit 1; }
authenticode=0
bash "$here/sign-authenticode.sh" --configured || authenticode=$?
case $authenticode in
  0) bash "$here/sign-authenticode.sh" --verify "$installer" ||
       { echo "$installer does not verify with Authenticode: the release is not made" >&2; exit 1; } ;;
  1) echo "no code-signing certificate (TIKORA_SIGN_PFX): the release is not signed with Authenticode" >&2 ;;
  *) exit 1 ;;
esac
if [ -z "$urlbase" ]; then
  urlbase=$(sed -n 's/.*kDefaultUpdateServer = "\([^"]*\)".*/\1/p' "$top/update/ServerSettings.h")
fi
urlbase=${urlbase%/}

name="Tikora-$version-setup.exe"
mkdir -p "$out"
[ "$(realpath "$installer")" = "$(realpath -m "$out/$name")" ] || cp "$installer" "$out/$name"
size=$(stat -c %s "$out/$name")
sha=$(sha256sum "$out/$name" | cut -d' ' -f1)
zip_name="Tikora-$version-portable.zip"
if [ -n "$portable" ]; then
  [ -f "$portable" ] || { echo "no portable zip $portable" >&2; exit 1; }
  [ "$(realpath "$portable")" = "$(realpath -m "$out/$zip_name")" ] || cp "$portable" "$out/$zip_name"
else
  rm -f "$out/$zip_name"
fi

body=$work/body.txt
{
  echo "format=tikora-release-1"
  echo "version=$version"
  echo "url=$urlbase/$name"
  echo "size=$size"
  echo "sha256=$sha"
  [ $authenticode != 0 ] || echo "authenticode=1"
  if [ -n "$portable" ]; then
    echo "portable_url=$urlbase/$zip_name"
    echo "portable_size=$(stat -c %s "$out/$zip_name")"
    echo "portable_sha256=$(sha256sum "$out/$zip_name" | cut -d' ' -f1)"
  fi
  if [ -n "$notes" ]; then
    tr -d '\r' < "$notes" | sed '/^$/d; s/^/notes=/'
  else
    echo "notes=Tikora $version"
  fi
} > "$body"
bash "$here/sign-manifest.sh" "$key" "$body" > "$out/downapp.txt.new"
mv "$out/downapp.txt.new" "$out/downapp.txt"
printf '0}0' > "$out/downupdate.txt"
# The packages are signed (above) before this: the manifests carry the
# hashes of the files as published.
python3 "$here/store-manifests.py" --version "$version" --url-base "$urlbase" --out "$out" \
  --header "$build/generated/TikoraVersion.h" --setup "$out/$name" \
  ${portable:+--portable "$out/$zip_name"} >/dev/null
echo "released $version: $out/downapp.txt, $out/$name ($size bytes)"
