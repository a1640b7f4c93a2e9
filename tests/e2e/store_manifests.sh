#!/usr/bin/env bash
# The winget and Scoop manifests of a release: scripts/release.sh makes a
# release of the build (signed with the build's test key), and
# store_manifests.py parses each manifest, validates it against the rules of
# its published schema and compares its hashes with the files. Manifests
# broken on purpose must fail those checks, and a release of a given
# installer (no portable zip) gets no Scoop manifest.
#   store_manifests.sh BUILD_DIR SRC_DIR
set -uo pipefail
build=$1
src=$2
key="$build/test-release-key.pem"
[ -f "$key" ] || { echo "missing $key" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checker="$src/tests/e2e/store_manifests.py"
failures=0
check() {  # check WHAT COMMAND...: COMMAND must succeed
  local what=$1; shift
  if "$@" > "$work/out.txt" 2>&1; then echo "ok: $what"; else
    echo "FAIL: $what"; sed 's/^/    /' "$work/out.txt"; failures=$((failures + 1)); fi
}

release="$work/release"
TIKORA_PACKAGE_PREBUILT=1 bash "$src/scripts/release.sh" --url-base "https://downloads.example.org/tikora/" \
  --out "$release" "$key" "$build" >/dev/null || { echo "release.sh failed" >&2; exit 1; }
check "both manifests pass their schema checks and name the files' hashes" python3 "$checker" "$release"
installer=$(ls "$release"/winget/manifests/*/*/*/*/*.installer.yaml)
check "the installer manifest names the installer's Uninstall key as its product code" \
  grep -qx "ProductCode: \"$(sed -n 's/^!define UNINSTALL_KEY ".*\\\([^"\\]*\)"$/\1/p' "$src/packaging/Tikora.nsi")\"" "$installer"
check "the installer is offered under the given address" \
  grep -q 'InstallerUrl: "https://downloads.example.org/tikora/Tikora-.*-setup.exe"' "$installer"

# Each case breaks one thing in a copy of the release; the checks must say so.
#   name | file (under the release) | sed expression, or "append:BYTES"
cases=(
  "an installer hash of another file|winget/manifests/*/*/*/*/*.installer.yaml|s/InstallerSha256: \"[0-9A-F]\{8\}/InstallerSha256: \"00000000/"
  "an installer hash of the wrong length|winget/manifests/*/*/*/*/*.installer.yaml|s/InstallerSha256: \"\([0-9A-F]*\)\"/InstallerSha256: \"\10\"/"
  "a scope the schema does not know|winget/manifests/*/*/*/*/*.installer.yaml|s/Scope: \"user\"/Scope: \"everyone\"/"
  "an installer manifest without its type|winget/manifests/*/*/*/*/*.installer.yaml|/^InstallerType:/d; /^ManifestType:/d"
  "a locale manifest without a licence|winget/manifests/*/*/*/*/*.locale.*.yaml|/^License:/d"
  "a version manifest of another version|winget/manifests/*/*/*/*/Tikora.Tikora.yaml|s/^PackageVersion: .*/PackageVersion: \"9.9.9.9\"/"
  "a changed installer|Tikora-*-setup.exe|append:x"
  "a changed portable zip|Tikora-*-portable.zip|append:x"
  "a Scoop hash of another file|scoop/tikora.json|s/\"hash\": \"[0-9a-f]\{8\}/\"hash\": \"00000000/"
  "a Scoop manifest that keeps no bak folder|scoop/tikora.json|/^ *\"bak\"$/d; s/\"config.ini\",/\"config.ini\"/"
  "a Scoop manifest with a field Scoop does not know|scoop/tikora.json|s/^    \"version\":/    \"versoin\": \"1\", \"version\":/"
  "a Scoop autoupdate without the version|scoop/tikora.json|s/Tikora-\$version-portable/Tikora-portable/"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name pattern edit <<<"$entry"
  rm -rf "$work/broken"; cp -r "$release" "$work/broken"
  # shellcheck disable=SC2086
  target=$(ls $work/broken/$pattern)
  if [[ $edit == append:* ]]; then printf '%s' "${edit#append:}" >> "$target"; else sed -i "$edit" "$target"; fi
  if cmp -s "$target" "${target/broken/release}"; then
    echo "FAIL: $name: the case changed nothing"; failures=$((failures + 1)); continue
  fi
  check "$name fails the checks" python3 "$checker" "$work/broken" --expect-broken
done

given="$work/given"
setup=$(ls "$release"/Tikora-*-setup.exe)
version=$(basename "$setup" | sed 's/^Tikora-\(.*\)-setup.exe$/\1/')
bash "$src/scripts/release.sh" --installer "$setup" --version "$version" --out "$given" "$key" "$build" >/dev/null \
  || { echo "release.sh --installer failed" >&2; exit 1; }
check "a release of a given installer gets the winget set and no Scoop manifest" \
  python3 "$checker" "$given" --no-scoop

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all store manifest checks passed"
