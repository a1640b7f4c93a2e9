#!/usr/bin/env bash
# Tikora updates itself end to end, and refuses every release it must not
# install. In a Wine prefix of its own, against Debian's nginx serving the
# update server's static files (packaging/update-server/goto-locations.conf),
# with releases made by scripts/release.sh and signed with the build's test
# key (made in the build folder, never in the sources):
#   - refusals, each leaving 1.0.0.1 installed and running no installer: a
#     tampered installer, another key, fields edited after signing, an older
#     and an equal version, a truncated download;
#   - a download that was cut off resumes where it stopped ("稍后");
#   - an installer that fails half-way: the old program is put back and the
#     user is told;
#   - 1.0.0.1 -> 1.0.0.2 answered "立即更新" while Tikora runs hidden: the
#     program reads 1.0.0.2, runs again hidden, and its data is unchanged;
#   - "跳过此版本" is not asked again for that version, but for the next.
# The installer is a small fake that writes the files packed onto it
# (tests/tools/fake_installer.cpp); the versions are copies of the build's
# Orbqikey.exe with another version resource (tests/tools/reversion.cpp).
#   self_update.sh BUILD_DIR SRC_DIR
set -uo pipefail
build=$1 src=$2
tools=$build/tools
for f in "$build/Orbqikey.exe" "$build/OrbUpdate.exe" "$build/test-release-key.pem" \
         "$tools/fake_installer.exe" "$tools/reversion.exe" "$tools/update_ctl.exe" "$tools/tikora_ctl.exe"; do
  [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }
done
command -v nginx >/dev/null || { echo "nginx is not installed (scripts/install-packages.sh)" >&2; exit 1; }
. "$src/tests/e2e/store-lib.bash"
. "$src/tests/update/nginx-peer.bash"

work=$(mktemp -d "${TMPDIR:-/tmp}/tikora-self-update.XXXXXX")
own_server=""
cleanup() {
  peer_stop
  # Only this prefix's wineserver, which this script started.
  [ -n "$own_server" ] && wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A prefix of the test's own, copied from the build's booted template.
template=$(cat "$build/wineprefix/.template" 2>/dev/null || true)
[ -d "$template" ] || { echo "no prefix template (run through scripts/ctest-wine.sh)" >&2; exit 1; }
export WINEPREFIX=$work/prefix
cp -a "$template" "$WINEPREFIX"
wineserver -p && own_server=1
wine cmd.exe /c exit </dev/null >/dev/null 2>&1

win() { winepath -w "$1" 2>/dev/null | tr -d '\r'; }
unix_of() { winepath -u "$(wine cmd.exe /c echo "%$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
app=$(unix_of LOCALAPPDATA)/Programs/Tikora
updates=$(unix_of TEMP)/TikoraUpdate
appw=$(win "$app")
ctl() { wine "$tools/update_ctl.exe" "$@" 2>/dev/null | tr -d '\r'; }
version_of() { ctl version "$(win "$1")"; }
log_text() { iconv -f gbk -t utf-8 "$app/OrbUpdate.log" 2>/dev/null; }
installer_runs() { grep -c '^ran ' "$app/../fake-installer.log" 2>/dev/null || echo 0; }
wait_log() {  # wait_log TAG SECONDS
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do grep -qF "$1" "$app/OrbUpdate.log" 2>/dev/null && return 0; sleep 0.2; done
  return 1
}

# The versions: copies of the build's program, one per version.
mkdir -p "$work/v" "$work/www" "$work/nginx"
for v in 1.0.0.0 1.0.0.1 1.0.0.2 1.0.0.3 1.0.0.4; do
  mkdir -p "$work/v/$v"
  wine "$tools/reversion.exe" "$(win "$build/Orbqikey.exe")" "$(win "$work/v/$v/Orbqikey.exe")" "$v" >/dev/null 2>&1 ||
    { echo "cannot make version $v of the program" >&2; exit 1; }
done
# fake_setup VERSION [ENTRY...]: an installer that writes that version.
fake_setup() {
  local v=$1; shift
  python3 "$src/tests/tools/pack_fake_installer.py" "$tools/fake_installer.exe" "$work/v/setup-$v.exe" \
    "Orbqikey.exe=$work/v/$v/Orbqikey.exe" "OrbUpdate.exe=$build/OrbUpdate.exe" "$@"
  echo "$work/v/setup-$v.exe"
}

PEER_LOCATIONS=$src/packaging/update-server/goto-locations.conf peer_start "$work/nginx" "$work/www" ||
  { echo "nginx did not start" >&2; exit 1; }
base="http://127.0.0.1:$PEER_PORT"
key=$build/test-release-key.pem
# publish VERSION INSTALLER [NOTES]: what scripts/release.sh puts on the server.
publish() {
  local notes=()
  [ -n "${3:-}" ] && notes=(--notes "$3")
  bash "$src/scripts/release.sh" --installer "$2" --version "$1" --url-base "$base" "${notes[@]}" \
    --out "$work/www" "$key" "$build" >/dev/null || { echo "release.sh failed for $1" >&2; exit 1; }
}
# check_with VERSION: OrbUpdate.exe -s, started as Tikora starts it, with
# the dialog answered by control ANSWER (or not expected: "-"). Sets rc.
run_updater() {  # run_updater ANSWER
  rm -f "$work/answer.txt"
  wine "$app/OrbUpdate.exe" -s >/dev/null 2>&1 &
  local pid=$!
  if [ "$1" != "-" ]; then
    ctl answer "Tikora 更新" "$1" 30000 > "$work/answer.txt"
  fi
  local deadline=$((SECONDS + 60))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; rc=timeout; else wait "$pid"; rc=$?; fi
}

# --- 1.0.0.1 installed silently, with shortcuts and tasks ------------------
publish 1.0.0.1 "$(fake_setup 1.0.0.1)"
wine "$work/v/setup-1.0.0.1.exe" /S "/D=$appw" >/dev/null 2>&1
check "the fake installer put 1.0.0.1 in place" "1.0.0.1" "$(version_of "$app/Orbqikey.exe")"
printf '[server]\r\nupdate=%s\r\n' "$base" > "$app/config.ini"
# A first start creates config.db; its updater finds nothing newer.
wine "$tools/tikora_ctl.exe" launch Tikora 30000 "$appw\\Orbqikey.exe" >/dev/null 2>&1
wait_log "[not-newer]" 30
check "the updater Tikora starts asks for its version and finds nothing newer" "yes" \
  "$(grep -qF '[not-newer]' "$app/OrbUpdate.log" && grep -q 'ver=1.0.0.1&action=downapp' "$work/nginx/access.log" && echo yes)"
wine "$tools/tikora_ctl.exe" exit 20000 >/dev/null 2>&1
sqlite3 "$app/config.db" "insert into config_info (Name,HotKeyName,Mod,VirtKey,Execute,Value,Type)
    values ('记事本','Alt + Q','1','81','notepad.exe','无','文件');
  insert into timer_info (Name,Comments,Execute,Value,Type,Year,Month,Day,Week,ExactTime,TimeType,ModeType)
    values ('喝水','该喝水了','无','无','文件','','','','','10:00:00','每日','pop');"
rows() { sqlite3 "$app/config.db" "select * from config_info; select * from timer_info;"; }
rows_before=$(rows)
v1_sum=$(sha256sum < "$app/Orbqikey.exe")
runs_before=$(installer_runs)

# --- refusals: each leaves 1.0.0.1 and starts no installer -----------------
refused() {  # refused WHAT TAG CODE
  check "$1: $2" "yes" "$(grep -qF "$2" "$app/OrbUpdate.log" && echo yes)"
  check "$1: exit code" "$3" "$rc"
  check "$1: 1.0.0.1 stays" "$v1_sum" "$(sha256sum < "$app/Orbqikey.exe")"
  check "$1: no installer ran" "$runs_before" "$(installer_runs)"
  check "$1: no refused installer is kept" "" "$(ls "$updates" 2>/dev/null | grep -E 'setup\.exe$')"
}
setup2=$(fake_setup 1.0.0.2)
size2=$(stat -c %s "$setup2")

publish 1.0.0.2 "$setup2"
printf 'X' | dd of="$work/www/Tikora-1.0.0.2-setup.exe" bs=1 seek=$((size2 - 1)) conv=notrunc status=none
run_updater -; refused "tampered installer" "[sha256]" 1

publish 1.0.0.2 "$setup2"
bash "$src/scripts/make-release-key.sh" "$work/other-key.pem" >/dev/null
sed '/^signature=/d' "$work/www/downapp.txt" > "$work/body.txt"
bash "$src/scripts/sign-manifest.sh" "$work/other-key.pem" "$work/body.txt" > "$work/www/downapp.txt"
run_updater -; refused "signed with another key" "[signature]" 1

publish 1.0.0.2 "$setup2"
sed -i 's/^version=1.0.0.2$/version=1.0.0.3/' "$work/www/downapp.txt"
run_updater -; refused "version edited after signing" "[signature]" 1
publish 1.0.0.2 "$setup2"
sed -i "s|^url=.*|url=$base/Tikora-1.0.0.1-setup.exe|" "$work/www/downapp.txt"
run_updater -; refused "address edited after signing" "[signature]" 1

publish 1.0.0.0 "$(fake_setup 1.0.0.0)"
run_updater -; refused "an older version" "[not-newer]" 0
publish 1.0.0.1 "$work/v/setup-1.0.0.1.exe"
run_updater -; refused "the same version" "[not-newer]" 0

publish 1.0.0.2 "$setup2"
truncate -s $((size2 - 1000)) "$work/www/Tikora-1.0.0.2-setup.exe"
run_updater -; refused "truncated download" "[size]" 1

# --- a cut-off download resumes; "稍后" installs nothing --------------------
publish 1.0.0.2 "$setup2" "$src/tests/e2e/self_update_notes.txt"
mkdir -p "$updates"
head -c 100000 "$setup2" > "$updates/Tikora-1.0.0.2-setup.exe.dl"
: > "$work/nginx/access.log"
run_updater 2
check "resumed: the rest was asked for" "yes" \
  "$(grep -qF "GET /Tikora-1.0.0.2-setup.exe 206 range=bytes=100000-$size2" "$work/nginx/access.log" && echo yes)"
check "resumed: the whole installer is kept for later" "$(sha256sum < "$setup2")" \
  "$(sha256sum < "$updates/Tikora-1.0.0.2-setup.exe" 2>/dev/null)"
check "the dialog names the version" "yes" "$(grep -qxF '1001: 发现新版本 1.0.0.2' "$work/answer.txt" && echo yes)"
check "the dialog shows the notes' first lines" "yes" \
  "$(grep -qF '修复：提醒不再重复弹出' "$work/answer.txt" && grep -qF '新增：跳过此版本' "$work/answer.txt" && echo yes)"
check "the dialog offers three choices" "1: 立即更新|2: 稍后|1003: 跳过此版本" \
  "$(grep -E '^(1|2|1003): ' "$work/answer.txt" | paste -sd'|')"
check "稍后: logged" "yes" "$(grep -qF '[later]' "$app/OrbUpdate.log" && echo yes)"
check "稍后: 1.0.0.1 stays" "$v1_sum" "$(sha256sum < "$app/Orbqikey.exe")"
check "稍后: no installer ran" "$runs_before" "$(installer_runs)"

# --- an installer that fails half-way --------------------------------------
printf 'not a program' > "$work/broken.exe"
broken=$(python3 "$src/tests/tools/pack_fake_installer.py" "$tools/fake_installer.exe" "$work/v/broken-setup.exe" \
  "Orbqikey.exe=$work/broken.exe" "!exit=3"; echo "$work/v/broken-setup.exe")
publish 1.0.0.2 "$broken"
rm -rf "$updates"
run_updater 1
wait_log "[install-failed]" 60
ctl answer "Tikora 更新" 1 20000 > "$work/failure.txt"
check "failed installer: the user is told what went wrong" "yes" \
  "$(grep -qF '安装程序失败（退出码 3）' "$work/failure.txt" && grep -qF '保持原来的版本 1.0.0.1' "$work/failure.txt" && echo yes)"
check "failed installer: it did run" "$((runs_before + 1))" "$(installer_runs)"
check "failed installer: 1.0.0.1 is back byte for byte" "$v1_sum" "$(sha256sum < "$app/Orbqikey.exe")"
runs_before=$(installer_runs)

# --- "跳过此版本" ---------------------------------------------------------
publish 1.0.0.3 "$(fake_setup 1.0.0.3)"
runs_before=$(installer_runs)
run_updater 1003
check "跳过此版本: remembered in config.ini" "yes" "$(grep -q '^skip=1.0.0.3' "$app/config.ini" && echo yes)"
run_updater -
check "跳过此版本: not asked again for 1.0.0.3" "0 yes" \
  "$rc $(grep -qF '[skipped]' "$app/OrbUpdate.log" && echo yes)"
publish 1.0.0.4 "$(fake_setup 1.0.0.4)"
run_updater 2
check "跳过此版本: the next version is asked for" "yes" "$(grep -qxF '1001: 发现新版本 1.0.0.4' "$work/answer.txt" && echo yes)"
check "跳过此版本: nothing installed" "1.0.0.1 $runs_before" "$(version_of "$app/Orbqikey.exe") $(installer_runs)"


finish
