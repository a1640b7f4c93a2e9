#!/usr/bin/env bash
# Tikora updates itself end to end, and refuses every release it must not
# install. In a Wine prefix of its own, against Debian's nginx serving the
# update server's static files (packaging/update-server/goto-locations.conf),
# with releases made by scripts/release.sh and signed with the build's test
# key (made in the build folder, never in the sources):
#   - refusals, each leaving 1.0.0.1 installed and running no installer: a
#     tampered installer, another key, fields edited after signing, an older
#     and an equal version, a truncated download;
#   - a server that sends more than the signed size is cut off there, and
#     the log says the part is gone;
#   - a download that was cut off resumes where it stopped ("稍后");
#   - an installer that fails half-way: the old program is put back and the
#     user is told; a running copy that does not quit: nothing is replaced;
#   - an installer that hangs: a notice with "取消" shows while it runs, and
#     "取消" ends it and brings the old copy back, running as before;
#   - 1.0.0.1 -> 1.0.0.2 answered "立即更新" while Tikora runs hidden: the
#     program reads 1.0.0.2, runs again hidden, and its data is unchanged;
#     then 1.0.0.5 while it shows its window: it comes back shown;
#   - "跳过此版本" is not asked again for that version, but for the next;
#   - the about box's "检查更新", clicked with the mouse in the running
#     program: "已是最新版本" when the newest release is the installed one,
#     also when the user skipped that version, and a newer release skipped
#     earlier is offered all the same;
#   - the log of an installation survives the next check (older logs are
#     kept, a bounded number, in UTF-8).
# 1.0.0.1 and 1.0.0.2 are installed by the real installer of
# scripts/package.sh; the releases that must never run, and the one that
# fails, carry a small fake that writes the files packed onto it and notes
# each run (tests/tools/fake_installer.cpp). The versions are copies of the
# build's Orbqikey.exe with another version resource (tests/tools/reversion.cpp),
# packaged from a folder laid out as a build, so no second build is needed.
# Screenshots of the question, the notice and a failure go to BUILD/screenshots/.
#   self_update.sh BUILD_DIR SRC_DIR
set -uo pipefail
build=$1 src=$2
tools=$build/tools
for f in "$build/Orbqikey.exe" "$build/OrbUpdate.exe" "$build/Orbstatistics.exe" "$build/test-release-key.pem" \
         "$tools/fake_installer.exe" "$tools/reversion.exe" "$tools/update_ctl.exe" "$tools/tikora_ctl.exe" \
         "$tools/stubborn_copy.exe"; do
  [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }
done
command -v nginx >/dev/null || { echo "nginx is not installed (scripts/install-packages.sh)" >&2; exit 1; }
. "$src/tests/e2e/store-lib.bash"
. "$src/tests/update/nginx-peer.bash"

work=$(mktemp -d "${TMPDIR:-/tmp}/tikora-self-update.XXXXXX")
own_server="" tls_pid=""
cleanup() {
  peer_stop
  [ -n "$tls_pid" ] && kill "$tls_pid" 2>/dev/null && wait "$tls_pid" 2>/dev/null
  # Only this prefix's wineserver, which this script started.
  [ -n "$own_server" ] && wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A prefix of the test's own, copied from the build's booted template, with
# Wine's menu builder off: the installer's links reach neither the machine's
# menus nor the home folder.
. "$src/scripts/wine-env.sh"
tikora_fresh_prefix "$build" "$work/prefix" || exit 1
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
wineserver -p && own_server=1
wine cmd.exe /c exit </dev/null >/dev/null 2>&1

win() { winepath -w "$1" 2>/dev/null | tr -d '\r'; }
unix_of() { winepath -u "$(wine cmd.exe /c echo "%$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
app=$(unix_of LOCALAPPDATA)/Programs/Tikora
updates=$(unix_of TEMP)/TikoraUpdate
appw=$(win "$app")
ctl() { wine "$tools/update_ctl.exe" "$@" 2>/dev/null | tr -d '\r'; }
version_of() { ctl version "$(win "$1")"; }
log_text() { cat "$app/OrbUpdate.log" 2>/dev/null; }  # UTF-8
installer_runs() { grep -c '^ran ' "$app/../fake-installer.log" 2>/dev/null || echo 0; }
wait_log() {  # wait_log TAG SECONDS [LOG...]: LOG defaults to OrbUpdate.log
  local tag=$1 deadline=$((SECONDS + $2)); shift 2
  local logs=("$@"); [ ${#logs[@]} -gt 0 ] || logs=("$app/OrbUpdate.log")
  while [ $SECONDS -lt $deadline ]; do cat "${logs[@]}" 2>/dev/null | grep -qF "$tag" && return 0; sleep 0.2; done
  return 1
}
wait_running() { local i; for i in $(seq 50); do [ "$(ctl running)" != none ] && break; sleep 0.2; done; ctl running; }
# quit_tikora WHEN: "退出" for the running copy, and then no copy runs. A copy
# left running (its exit slower than the tool's wait on a loaded machine)
# would meet every later start, which then only brings it forward and ends:
# each later step would wait out its own timeout. So the script stops here,
# saying so.
quit_tikora() {
  wine "$tools/tikora_ctl.exe" exit 20000 >/dev/null 2>&1
  local i; for i in $(seq 150); do [ "$(ctl running)" = none ] && return 0; sleep 0.2; done
  check "$1: Tikora has ended" "none" "$(ctl running)"
  finish; exit 1
}

# The versions: copies of the build's program, one per version.
mkdir -p "$work/v" "$work/www" "$work/nginx"
for v in 1.0.0.0 1.0.0.1 1.0.0.2 1.0.0.3 1.0.0.4 1.0.0.5; do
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

# like_build VERSION: a folder laid out as a build of that version, for
# scripts/package.sh and scripts/release.sh.
like_build() {
  local v=$1 d=$work/b/$1
  mkdir -p "$d/generated"
  cp "$work/v/$v/Orbqikey.exe" "$build/OrbUpdate.exe" "$build/Orbstatistics.exe" "$build/release-public-key.txt" "$d/"
  sed -e "s/^#define TIKORA_VERSION_BINARY .*/#define TIKORA_VERSION_BINARY ${v//./,}/" \
      -e "s/^#define TIKORA_VERSION_TEXT .*/#define TIKORA_VERSION_TEXT \"$v\"/" \
      "$build/generated/TikoraVersion.h" > "$d/generated/TikoraVersion.h"
  echo "$d"
}
export TIKORA_PACKAGE_PREBUILT=1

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
# publish_build VERSION NOTES: scripts/release.sh packaging that version.
publish_build() {
  bash "$src/scripts/release.sh" --url-base "$base" --notes "$2" --out "$work/www" "$key" "$(like_build "$1")" \
    >/dev/null || { echo "release.sh failed for $1" >&2; exit 1; }
}
# run_updater ANSWER: OrbUpdate.exe -s, started as Tikora starts it, with
# its dialog answered by control ANSWER ("-": no dialog expected). Sets rc.
run_updater() {
  rm -f "$work/answer.txt"
  wine "$app/OrbUpdate.exe" "${updater_flag:--s}" >/dev/null 2>&1 &
  local pid=$!
  if [ -n "${shot:-}" ]; then
    # Control 0 does not exist: this only waits for the dialog.
    ctl answer "Tikora 更新" 0 30000 >/dev/null
    sleep 0.5
    mkdir -p "$build/screenshots" && import -window root "$build/screenshots/$shot.png" 2>/dev/null
    # A second check while the first one asks (Tikora started again) leaves
    # it alone.
    timeout 30 wine "$app/OrbUpdate.exe" -s >/dev/null 2>&1; second_rc=$?
  fi
  if [ "$1" != "-" ]; then
    ctl answer "Tikora 更新" "$1" 30000 > "$work/answer.txt"
  fi
  local deadline=$((SECONDS + 60))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; rc=timeout; else wait "$pid"; rc=$?; fi
}

# --- 1.0.0.1 installed silently, with shortcuts and tasks ------------------
bash "$src/scripts/package.sh" "$(like_build 1.0.0.1)" "$work/pkg" >/dev/null ||
  { echo "scripts/package.sh failed" >&2; exit 1; }
wine "$work/pkg/Tikora-1.0.0.1-setup.exe" /S "/D=$appw" >/dev/null 2>&1
check "the installer put 1.0.0.1 in place, with the updater" "1.0.0.1 yes" \
  "$(version_of "$app/Orbqikey.exe") $(cmp -s "$app/OrbUpdate.exe" "$build/OrbUpdate.exe" && echo yes)"
publish 1.0.0.1 "$(fake_setup 1.0.0.1)"
printf '[server]\r\nupdate=%s\r\n' "$base" > "$app/config.ini"
# A first start creates config.db; its updater finds nothing newer.
wine "$tools/tikora_ctl.exe" launch Tikora 30000 "$appw\\Orbqikey.exe" >/dev/null 2>&1
wait_log "[not-newer]" 30
check "the updater Tikora starts asks for its version and finds nothing newer" "yes" \
  "$(grep -qF '[not-newer]' "$app/OrbUpdate.log" && grep -q 'ver=1.0.0.1&action=downapp' "$work/nginx/access.log" && echo yes)"
# about_check: "检查更新" clicked in the running Tikora's about box (opened
# if need be); prints what the box then says.
about_check() { wine "$tools/tikora_ctl.exe" about-check 60000 2>/dev/null | iconv -f gbk -t utf-8 | tr -d '\r'; }
check "检查更新 by hand, the installed version is the newest: said in the about box" "about: 已是最新版本" "$(about_check)"
ini_before=$(cat "$app/config.ini")
printf '[update]\r\nskip=1.0.0.1\r\n' >> "$app/config.ini"
check "检查更新 by hand, the installed version was skipped: still the newest" "about: 已是最新版本" "$(about_check)"
printf '%s' "$ini_before" > "$app/config.ini"
wine "$tools/tikora_ctl.exe" close "关于 Tikora" >/dev/null 2>&1
quit_tikora "the first start"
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
  check "$1: $2" "yes" "$(log_text | grep -qF "$2" && echo yes)"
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
check "release.sh refuses to sign for a build that carries another key" "refused" \
  "$(bash "$src/scripts/release.sh" --installer "$setup2" --out "$work/other-release" "$work/other-key.pem" "$build" \
       >/dev/null 2>&1 || echo refused)"
check "make-release-key.sh never writes a key into the repository" "refused, none" \
  "$(bash "$src/scripts/make-release-key.sh" "$src/tests/e2e/key.pem" >/dev/null 2>&1 || echo refused), $(
     [ -e "$src/tests/e2e/key.pem" ] && echo written || echo none)"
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

# Started by hand, without "-s", it says why there is nothing to install.
wine "$app/OrbUpdate.exe" >/dev/null 2>&1 &
by_hand=$!
ctl answer "Tikora 更新" 1 20000 > "$work/by-hand.txt"
wait "$by_hand"
check "started by hand: says there is nothing newer" "yes" \
  "$(grep -qF '最新的版本是 1.0.0.1，已安装 1.0.0.1，无需更新' "$work/by-hand.txt" && echo yes)"

publish 1.0.0.2 "$setup2"
truncate -s $((size2 - 1000)) "$work/www/Tikora-1.0.0.2-setup.exe"
run_updater -; refused "truncated download" "[size]" 1

# The signed size bounds the download: a server that sends 64 MiB for it is
# cut off at once. What nginx got out before the updater hung up fits in the
# sockets' buffers (the updater reads no body beyond the signed size).
publish 1.0.0.2 "$setup2"
head -c 64M /dev/zero > "$work/www/Tikora-1.0.0.2-setup.exe"
: > "$work/nginx/sent.log"
run_updater -; refused "a server that sends more than the signed size" \
  "[size] 服务器送来的安装程序超过发布说明写的 $size2 字节，已停止下载并删除，不会安装" 1
slack=$(( $(awk '{print $3}' /proc/sys/net/ipv4/tcp_wmem) + $(awk '{print $2}' /proc/sys/net/ipv4/tcp_rmem) ))
sent=$(awk '$1 == "/Tikora-1.0.0.2-setup.exe" { n += $2 } END { print n + 0 }' "$work/nginx/sent.log")
echo "more than the signed size: $sent of 64 MiB sent for $size2 signed bytes (buffers: $slack)"
check "more than the signed size: the transfer stops at the signed size and the sockets' buffers" "yes" \
  "$([ "$sent" -le $((size2 + slack)) ] && echo yes)"
check "more than the signed size: no part is kept, and the log does not promise to resume" "none, no" \
  "$(ls "$updates" 2>/dev/null | grep -q '\.dl$' && echo kept || echo none), $(log_text | grep -qF '继续下载' && echo yes || echo no)"
rm -f "$work/www/Tikora-1.0.0.2-setup.exe"

# --- HTTPS: the updater checks the server's certificate --------------------
# A CA of this test's own and two servers of the same files: one with a
# certificate from that CA, one self-signed. nginx is stopped by its PID.
mkdir -p "$work/tls/temp"
(
  cd "$work/tls"
  ssl() { openssl "$@" 2>/dev/null; }
  ssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 1 -keyout ca.key -out ca.pem -subj "/CN=Tikora Update Test Root" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
  ssl req -newkey rsa:2048 -nodes -sha256 -keyout trusted.key -out trusted.csr -subj "/CN=localhost"
  printf 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > trusted.ext
  ssl x509 -req -in trusted.csr -CA ca.pem -CAkey ca.key -CAcreateserial -sha256 -days 1 -extfile trusted.ext -out trusted.pem
  ssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 1 -keyout self.key -out self.pem -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost"
)
trusted_port=$(peer_free_port) self_port=$(peer_free_port)
tls_server() {  # tls_server PORT CERT
  printf '  server { listen 127.0.0.1:%s ssl; server_name localhost; root %s;\n' "$1" "$work/www"
  printf '    ssl_certificate %s/%s.pem; ssl_certificate_key %s/%s.key;\n' "$work/tls" "$2" "$work/tls" "$2"
  printf '    include %s; }\n' "$src/packaging/update-server/goto-locations.conf"
}
{
  echo "daemon off; master_process off; worker_processes 1; pid $work/tls/nginx.pid; error_log $work/tls/error.log;"
  echo "events { worker_connections 64; }"
  echo "http { access_log off; client_body_temp_path $work/tls/temp/body; proxy_temp_path $work/tls/temp/proxy;"
  echo "  fastcgi_temp_path $work/tls/temp/fastcgi; uwsgi_temp_path $work/tls/temp/uwsgi; scgi_temp_path $work/tls/temp/scgi;"
  tls_server "$trusted_port" trusted
  tls_server "$self_port" self
  echo "}"
} > "$work/tls/nginx.conf"
nginx -p "$work/tls" -c "$work/tls/nginx.conf" 2>>"$work/tls/error.log" &
tls_pid=$!
for i in $(seq 50); do curl -sk -o /dev/null "https://127.0.0.1:$trusted_port/" && break; sleep 0.1; done
base_http=$base
base="https://localhost:$trusted_port"
publish 1.0.0.2 "$setup2"
printf '[server]\r\nupdate=https://localhost:%s\r\n' "$self_port" > "$app/config.ini"
run_updater -; refused "a self-signed HTTPS server" "[fetch] 更新服务器没有回答（传输错误 60）" 2
printf '[server]\r\nupdate=https://localhost:%s\r\ncafile=%s\r\n' "$trusted_port" "$(win "$work/tls/ca.pem")" > "$app/config.ini"
run_updater 2
check "an HTTPS server with a trusted certificate: offered and downloaded" "yes" \
  "$(grep -qxF '1001: 发现新版本 1.0.0.2' "$work/answer.txt" && grep -qF '[later]' "$app/OrbUpdate.log" && echo yes)"
kill "$tls_pid" 2>/dev/null; wait "$tls_pid" 2>/dev/null; tls_pid=""
base=$base_http
printf '[server]\r\nupdate=%s\r\n' "$base" > "$app/config.ini"
rm -rf "$updates"

# --- a cut-off download resumes; "稍后" installs nothing --------------------
# (BUILD/screenshots/update-offer.png shows the question.)
publish 1.0.0.2 "$setup2" "$src/tests/e2e/self_update_notes.txt"
mkdir -p "$updates"
head -c 100000 "$setup2" > "$updates/Tikora-1.0.0.2-setup.exe.dl"
: > "$work/nginx/access.log"
shot=update-offer run_updater 2
check "resumed: the rest was asked for" "yes" \
  "$(grep -qF "GET /Tikora-1.0.0.2-setup.exe 206 range=bytes=100000-$size2" "$work/nginx/access.log" && echo yes)"
check "resumed: the whole installer is kept for later" "$(sha256sum < "$setup2")" \
  "$(sha256sum < "$updates/Tikora-1.0.0.2-setup.exe" 2>/dev/null)"
check "the dialog names the version" "yes" "$(grep -qxF '1001: 发现新版本 1.0.0.2' "$work/answer.txt" && echo yes)"
check "the dialog shows the notes' first lines" "yes" \
  "$(grep -qF '修复：提醒不再重复弹出' "$work/answer.txt" && grep -qF '新增：跳过此版本' "$work/answer.txt" && echo yes)"
check "the dialog offers three choices" "1: 立即更新|2: 稍后|1003: 跳过此版本" \
  "$(grep -E '^(1|2|1003): ' "$work/answer.txt" | paste -sd'|')"
check "a second check while one asks: ends at once, keeps its log" "0 yes" \
  "$second_rc $(grep -qF '[later]' "$app/OrbUpdate.log" && grep -qF '已下载并核对' <(log_text) && echo yes)"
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
ctl answer "Tikora 更新" 0 20000 >/dev/null; sleep 0.5
import -window root "$build/screenshots/update-failed.png" 2>/dev/null
ctl answer "Tikora 更新" 1 20000 > "$work/failure.txt"
check "failed installer: the user is told what went wrong" "yes" \
  "$(grep -qF '安装程序失败（退出码 3）' "$work/failure.txt" && grep -qF '保持原来的版本 1.0.0.1' "$work/failure.txt" && echo yes)"
check "failed installer: it did run" "$((runs_before + 1))" "$(installer_runs)"
check "failed installer: its broken file is gone" "" "$(grep -l 'not a program' "$app"/* 2>/dev/null)"
check "failed installer: 1.0.0.1 is back byte for byte" "$v1_sum" "$(sha256sum < "$app/Orbqikey.exe")"
runs_before=$(installer_runs)

# --- a Tikora that does not quit: nothing is replaced -----------------------
publish 1.0.0.2 "$setup2"
rm -rf "$updates"
wine "$tools/stubborn_copy.exe" "$(win "$work/stubborn.ready")" "$(win "$work/stubborn.release")" >/dev/null 2>&1 &
stubborn=$!
for i in $(seq 100); do [ -e "$work/stubborn.ready" ] && break; sleep 0.1; done
run_updater 1
wait_log "[install-failed]" 60
ctl answer "Tikora 更新" 1 20000 > "$work/failure.txt"
check "a copy that does not quit: the user is told" "yes" \
  "$(grep -qF '退出命令失败（退出码 1）' "$work/failure.txt" && echo yes)"
check "a copy that does not quit: 1.0.0.1 stays, no installer ran" "$v1_sum $runs_before" \
  "$(sha256sum < "$app/Orbqikey.exe") $(installer_runs)"
touch "$work/stubborn.release"; wait "$stubborn" 2>/dev/null

# --- an installer that hangs: the notice, and "取消" -------------------------
# (BUILD/screenshots/update-installing.png shows the notice.) Once the
# question is answered the server offers nothing newer, so the restarted
# copy's own check asks nothing.
hung=$(python3 "$src/tests/tools/pack_fake_installer.py" "$tools/fake_installer.exe" "$work/v/hung-setup.exe" \
  "!sleep=600000" "Orbqikey.exe=$work/v/1.0.0.2/Orbqikey.exe"; echo "$work/v/hung-setup.exe")
publish 1.0.0.2 "$hung"
rm -rf "$updates"
wine "$app/Orbqikey.exe" -s >/dev/null 2>&1 &
hidden_copy=$!
ctl answer "Tikora 更新" 1 60000 > "$work/answer.txt"
publish 1.0.0.1 "$work/v/setup-1.0.0.1.exe"
check "a hanging installer: offered by a hidden Tikora" "yes" "$(grep -qxF '1001: 发现新版本 1.0.0.2' "$work/answer.txt" && echo yes)"
# Control 0 does not exist: this only waits for the notice.
ctl answer "Tikora 安装更新" 0 60000 > "$work/notice.txt"
sleep 0.5
import -window root "$build/screenshots/update-installing.png" 2>/dev/null
check "a hanging installer: the notice says it installs and offers 取消" "yes yes" \
  "$(grep -qF '正在安装更新…' "$work/notice.txt" && echo yes) $(grep -qxF '2: 取消' "$work/notice.txt" && echo yes)"
check "a hanging installer: it runs" "$((runs_before + 1))" "$(installer_runs)"
ctl answer "Tikora 安装更新" 2 20000 >/dev/null
wait_log "[install-cancelled]" 60
check "取消: logged" "yes" "$(log_text | grep -qF '[install-cancelled] 用户取消了到版本 1.0.0.2 的安装' && echo yes)"
check "取消: 1.0.0.1 is back byte for byte" "$v1_sum" "$(sha256sum < "$app/Orbqikey.exe")"
check "取消: Tikora runs again, hidden as before" "hidden" "$(wait_running)"
for i in $(seq 100); do kill -0 "$hidden_copy" 2>/dev/null || break; sleep 0.2; done
kill "$hidden_copy" 2>/dev/null; wait "$hidden_copy" 2>/dev/null
quit_tikora "取消"
runs_before=$(installer_runs)

# --- "跳过此版本" ---------------------------------------------------------
publish 1.0.0.3 "$(fake_setup 1.0.0.3)"
runs_before=$(installer_runs)
run_updater 1003
check "跳过此版本: remembered in config.ini" "yes" "$(grep -q '^skip=1.0.0.3' "$app/config.ini" && echo yes)"
run_updater -
check "跳过此版本: not asked again for 1.0.0.3" "0 yes" \
  "$rc $(grep -qF '[skipped]' "$app/OrbUpdate.log" && echo yes)"
# The about box's "检查更新" (the updater's "-c") asks about the skipped one
# all the same; "稍后" keeps it skipped. Tikora's own check at start says
# nothing of it.
: > "$app/OrbUpdate.log"
wine "$tools/tikora_ctl.exe" launch Tikora 30000 "$appw\\Orbqikey.exe" >/dev/null 2>&1
wait_log "[skipped]" 30
about_check > "$work/about.txt" &
about_pid=$!
ctl answer "Tikora 更新" 2 60000 > "$work/answer.txt"
wait "$about_pid"
check "检查更新 by hand: the skipped 1.0.0.3 is offered" "yes" "$(grep -qxF '1001: 发现新版本 1.0.0.3' "$work/answer.txt" && echo yes)"
check "检查更新 by hand: the about box names it" "about: 发现新版本 1.0.0.3" "$(cat "$work/about.txt")"
check "检查更新 by hand: still skipped at start" "yes" "$(grep -q '^skip=1.0.0.3' "$app/config.ini" && echo yes)"
wine "$tools/tikora_ctl.exe" close "关于 Tikora" >/dev/null 2>&1
quit_tikora "检查更新 by hand"
publish 1.0.0.4 "$(fake_setup 1.0.0.4)"
run_updater 2
check "跳过此版本: the next version is asked for" "yes" "$(grep -qxF '1001: 发现新版本 1.0.0.4' "$work/answer.txt" && echo yes)"
check "跳过此版本: nothing installed" "1.0.0.1 $runs_before" "$(version_of "$app/Orbqikey.exe") $(installer_runs)"

# --- 1.0.0.1 -> 1.0.0.2 while Tikora runs hidden, "立即更新" ----------------
publish_build 1.0.0.2 "$src/tests/e2e/self_update_notes.txt"
rm -rf "$updates"
: > "$app/OrbUpdate.log"
wine "$app/Orbqikey.exe" -s >/dev/null 2>&1 &
first_copy=$!
ctl answer "Tikora 更新" 1 60000 > "$work/answer.txt"
check "Tikora's start offers 1.0.0.2" "yes" "$(grep -qxF '1001: 发现新版本 1.0.0.2' "$work/answer.txt" && echo yes)"
# The restarted copy's own check may already have moved this log back.
wait_log "[updated] 已更新到版本 1.0.0.2" 60 "$app/OrbUpdate.log" "$app/OrbUpdate.1.log" || log_text
# The first copy ends once it has quit for the installer.
for i in $(seq 100); do kill -0 "$first_copy" 2>/dev/null || break; sleep 0.2; done
kill "$first_copy" 2>/dev/null; wait "$first_copy" 2>/dev/null
check "updated: the program reads 1.0.0.2" "1.0.0.2" "$(version_of "$app/Orbqikey.exe")"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tikora'
check "updated: installed into the same folder, as the Apps list says" "1.0.0.2 $appw" \
  "$(wine reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d '\r' | awk '/DisplayVersion/ {print $3}') $(wine reg query "$uninstall_key" /v InstallLocation 2>/dev/null | iconv -f gbk -t utf-8 | tr -d '\r' | sed -n 's/.*REG_SZ *//p')"
check "updated: config.ini kept" "yes" "$(grep -qF "update=$base" "$app/config.ini" && echo yes)"
check "updated: Tikora runs again, hidden as before" "hidden" "$(wait_running)"
check "updated: shortcuts and tasks unchanged" "$rows_before" "$(rows)"
check "updated: no installer or backup is left behind" "" "$(ls "$updates" 2>/dev/null | grep -v '^OrbUpdate-install.exe$')"
quit_tikora "updated"
# The next check starts a log of its own and keeps the installation's.
run_updater -
wait_log "[not-newer]" 30
check "the next check: the installation's log is kept beside its own" "yes" \
  "$(cat "$app"/OrbUpdate.[1-4].log 2>/dev/null | grep -qF '[updated] 已更新到版本 1.0.0.2' && echo yes)"
check "the logs: a bounded number, each UTF-8" "5 yes" \
  "$(ls "$app" | grep -ciE '^orbupdate(\.[0-9]+)?\.log$') $(cat "$app"/OrbUpdate*.log | iconv -f utf-8 -t utf-8 >/dev/null && echo yes)"

# --- and again while Tikora shows its window: it comes back shown ---------
publish_build 1.0.0.5 "$src/tests/e2e/self_update_notes.txt"
: > "$app/OrbUpdate.log"
wine "$tools/tikora_ctl.exe" launch Tikora 30000 "$appw\\Orbqikey.exe" >/dev/null 2>&1
ctl answer "Tikora 更新" 1 60000 > "$work/answer.txt"
wait_log "[updated] 已更新到版本 1.0.0.5" 60 "$app/OrbUpdate.log" "$app/OrbUpdate.1.log" || log_text
check "updated while shown: the program reads 1.0.0.5" "1.0.0.5" "$(version_of "$app/Orbqikey.exe")"
wait_shown() { local i; for i in $(seq 50); do [ "$(ctl running)" = shown ] && break; sleep 0.2; done; ctl running; }
check "updated while shown: Tikora runs again, shown" "shown" "$(wait_shown)"
check "updated while shown: shortcuts and tasks unchanged" "$rows_before" "$(rows)"
quit_tikora "updated while shown"

# --- a portable copy: updated from the zip in place, never registered ------
# The zip of 1.0.0.1 unpacked into a folder of its own, with the installed
# copy's data; the Uninstall entry names the installed folder, not this one.
pdir="$work/prefix/drive_c/便携 Tikora"
mkdir -p "$pdir" && unzip -q "$work/pkg/Tikora-1.0.0.1-portable.zip" -d "$pdir"
cp "$app/config.db" "$pdir/"
printf '[server]\r\nupdate=%s\r\n' "$base" > "$pdir/config.ini"
pini=$(cat "$pdir/config.ini")
prows() { sqlite3 "$pdir/config.db" "select * from config_info; select * from timer_info;"; }
entry_before=$(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | sort)
portable_update() {  # portable_update: OrbUpdate.exe -s of the portable copy, "立即更新"
  wine "$pdir/OrbUpdate.exe" -s >/dev/null 2>&1 &
  local pid=$!
  ctl answer "Tikora 更新" 1 60000 > "$work/answer.txt"
  for i in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
}
# A release without a zip: the user is told where to get it, nothing runs.
publish 1.0.0.2 "$setup2"
runs_before=$(installer_runs)
wine "$pdir/OrbUpdate.exe" -s >/dev/null 2>&1 &
portable_pid=$!
ctl answer "Tikora 更新" 1 60000 > "$work/answer.txt"
ctl answer "Tikora 更新" 1 30000 > "$work/told.txt"
wait "$portable_pid"
check "portable, no zip: offered" "yes" "$(grep -qxF '1001: 发现新版本 1.0.0.2' "$work/answer.txt" && echo yes)"
check "portable, no zip: told where to get it" "yes" \
  "$(grep -qF '这是便携版 Tikora' "$work/told.txt" && grep -qF 'Tikora-1.0.0.2-portable.zip' "$work/told.txt" && echo yes)"
check "portable, no zip: logged, nothing installed" "yes 1.0.0.1 $runs_before" \
  "$(grep -qF '[portable-by-hand]' "$pdir/OrbUpdate.log" && echo yes) $(version_of "$pdir/Orbqikey.exe") $(installer_runs)"
# A release with its zip: unpacked in place.
publish_build 1.0.0.2 "$src/tests/e2e/self_update_notes.txt"
check "release.sh signs the zip into the manifest" "yes" \
  "$(grep -q '^portable_url=.*/Tikora-1.0.0.2-portable.zip$' "$work/www/downapp.txt" && [ -f "$work/www/Tikora-1.0.0.2-portable.zip" ] && echo yes)"
rm -rf "$updates"
rows_portable=$(prows)
portable_update
wait_log "[updated] 已更新到版本 1.0.0.2" 60 "$pdir/OrbUpdate.log" || cat "$pdir/OrbUpdate.log"
check "portable: the program reads 1.0.0.2, from the zip" "1.0.0.2 yes" \
  "$(version_of "$pdir/Orbqikey.exe") $(unzip -p "$work/www/Tikora-1.0.0.2-portable.zip" Orbqikey.exe | cmp -s - "$pdir/Orbqikey.exe" && echo yes)"
check "portable: shortcuts, tasks and settings kept" "yes" \
  "$([ "$(prows)" = "$rows_portable" ] && [ "$(cat "$pdir/config.ini")" = "$pini" ] && echo yes)"
check "portable: no installer ran, no uninstaller or list was written" "$runs_before none" \
  "$(installer_runs) $(ls "$pdir" | grep -ciE '^(uninstall\.exe|install\.lst)$' | sed 's/^0$/none/')"
check "portable: the Uninstall entry is the installed copy's, unchanged" "$entry_before" \
  "$(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | sort)"
check "portable: no zip or backup is left behind" "" "$(ls "$updates" 2>/dev/null | grep -v '^OrbUpdate-install.exe$')"

finish
