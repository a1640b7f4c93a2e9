#!/usr/bin/env bash
# A Scoop install and update of the portable zip, done the way Scoop does
# them, keeps the user's rows: the release's Scoop manifest is read, its
# pre_install makes the persisted files, each persisted name is linked
# from the persist folder into the version folder (a hard link for a file,
# a folder link for a folder), the program runs from there, and an update
# unpacks a new version folder and links the same persisted data into it.
# It runs Orbqikey.exe, so ctest has it take turns with the other tests
# that start the program.
#   scoop_update.sh BUILD_DIR SRC_DIR
set -uo pipefail
build=$1
src=$2
key="$build/test-release-key.pem"
# Never the user's own prefix: ctest names the build's.
[ -n "${WINEPREFIX:-}" ] || { echo "WINEPREFIX is not set: run it through scripts/ctest-wine.sh" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tikora-scoop.XXXXXX")
. "$(dirname "$0")/store-lib.bash"
trap end_and_clean EXIT

TIKORA_PACKAGE_PREBUILT=1 bash "$src/scripts/release.sh" --out "$work/release" "$key" "$build" >/dev/null \
  || { echo "release.sh failed" >&2; exit 1; }
manifest="$work/release/scoop/tikora.json"
scoop="$work/scoop"
persist="$scoop/persist/tikora"

# scoop_install VERSION_FOLDER: unpacks the zip, runs pre_install and links
# the persisted names, as Scoop's installer does.
scoop_install() {
  local dir="$scoop/apps/tikora/$1"
  mkdir -p "$dir" "$persist"
  unzip -q "$work/release/$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["url"].rsplit("/",1)[1])' "$manifest")" -d "$dir"
  python3 - "$manifest" "$dir" "$persist" <<'EOF'
import base64, json, os, re, sys
manifest, app, persist = sys.argv[1:]
m = json.load(open(manifest))
# pre_install, for the two forms it takes here.
for line in m.get("pre_install", []):
    name = re.search(r'\$persist_dir\\([^"]+)"', line).group(1)
    if os.path.exists(os.path.join(persist, name)):
        continue
    data = re.search(r'FromBase64String\("([^"]*)"\)', line)
    if data:
        open(os.path.join(app, name), "wb").write(base64.b64decode(data.group(1)))
    elif "New-Item" in line and "-ItemType File" in line:
        open(os.path.join(app, name), "wb").close()
    else:
        sys.exit("pre_install line not understood: " + line)
# persist: kept data is linked; data only in the version folder moves to
# the persist folder first; a name found nowhere becomes a folder.
for name in m["persist"]:
    kept, here = os.path.join(persist, name), os.path.join(app, name)
    if not os.path.exists(kept):
        if os.path.exists(here):
            os.rename(here, kept)
        else:
            os.mkdir(kept)
    elif os.path.lexists(here):
        os.remove(here) if not os.path.isdir(here) or os.path.islink(here) else os.rmdir(here)
    if os.path.isdir(kept):
        os.symlink(kept, here)
    else:
        os.link(kept, here)
EOF
}

# run VERSION_FOLDER: starts the program hidden there, waits until its store
# has its tables and its log says it started, and asks it to quit.
run() {
  local dir="$scoop/apps/tikora/$1" deadline=$((SECONDS + 60))
  local exe="$dir/$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["bin"])' "$manifest")"
  wine "$exe" -s >/dev/null 2>&1 &
  running=$!
  until [ "$(q "$persist/config.db" "select count(*) from sqlite_master where name='config_info'")" = 1 ] &&
        grep -q 'start: Tikora' "$dir/Tikora.log" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] && kill -0 "$running" 2>/dev/null || { echo "the program in $1 did not start" >&2; return 1; }
    sleep 0.2
  done
  wine "$exe" -exit >/dev/null 2>&1
  wait "$running"; running=""
}

scoop_install 1.0.0.1
check "the pre_install made config.db and config.ini files, not folders" "file|file" \
  "$( [ -f "$persist/config.db" ] && echo file)|$( [ -f "$persist/config.ini" ] && echo file)"
run 1.0.0.1 || exit 1
check "the first start told the user nothing (no empty or unopenable database)" "" \
  "$(grep -c 'told:' "$scoop/apps/tikora/1.0.0.1/Tikora.log" | grep -v '^0$')"
sqlite3 "$persist/config.db" "insert into config_info (Name,HotKeyName,Mod,VirtKey,Execute,Value,Type) values ('记事本','Ctrl + Q','2','81','notepad.exe','无','文件')"
mkdir -p "$persist/bak" && echo "a backup" > "$persist/bak/ob_20270101.obbak"
printf '[basic]\r\nautobak=1\r\n' > "$persist/config.ini"

# The update: a new version folder, the same persisted data linked in.
scoop_install 1.0.0.2
run 1.0.0.2 || exit 1
check "the update's program read and kept the user's row" "记事本|notepad.exe" \
  "$(q "$persist/config.db" "select Name, Execute from config_info")"
check "its config.db is still the persisted file, not a copy" "$(stat -c %i "$persist/config.db")" \
  "$(stat -c %i "$scoop/apps/tikora/1.0.0.2/config.db")"
check "its settings are the persisted ones" "1" "$(grep -c 'autobak=1' "$scoop/apps/tikora/1.0.0.2/config.ini" | tr -d '\r')"
check "its backups are the persisted ones" "yes" "$([ -f "$scoop/apps/tikora/1.0.0.2/bak/ob_20270101.obbak" ] && echo yes)"
check "the update's start told the user nothing" "" \
  "$(grep -c 'told:' "$scoop/apps/tikora/1.0.0.2/Tikora.log" | grep -v '^0$')"
finish
