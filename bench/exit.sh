#!/usr/bin/env bash
# Exit benchmark of the real program: the time from "退出" (the tray menu's
# command, posted as the menu posts it) to the end of the process, measured
# by tikora_ctl, in three situations:
#   - nothing open;
#   - an update download that stalls on its server (a local server that
#     sends the headers and then nothing);
#   - a reminder popup on the screen.
# The program holds ROWS shortcuts with hotkeys and ROWS timed tasks (see
# bench_make_app). Goal: under 300 ms in each. Prints each run and the median.
#
#   bash bench/exit.sh [BUILD_DIR]
# Settings by environment: RUNS=5 (the popup case runs once: it waits for
# the next minute), ROWS=10000.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
runs=${RUNS:-5}
rows=${ROWS:-10000}
. "$top/scripts/wine-env.sh"
. "$top/bench/goals.bash"
. "$top/bench/app.bash"
tikora_wine_env "$build"
tikora_start_display
tikora_start_wineserver
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  tikora_stop_all
  rm -rf "$work"
}
trap cleanup EXIT

ctl="$build/tools/tikora_ctl.exe"
[ -f "$ctl" ] || { echo "build the tools first (tests on)" >&2; exit 1; }
app="$work/app"
bench_make_app "$app" "$rows" "$rows"
exe=$(winepath -w "$app/Orbqikey.exe")

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

one_exit() {  # prints the exit time in ms of one start
  wine "$ctl" launch Tikora 60000 "$exe" >/dev/null
  "$@"
  wine "$ctl" exit 10000 | sed -n 's/.*exit_ms=\([0-9]*\).*/\1/p'
}

report() {  # name runs...
  local name=$1; shift
  printf '%-28s median %s ms   (runs: %s)\n' "$name" "$(printf '%s\n' "$@" | median)" "$*"
}

settle() { sleep 1; }

# 1. Nothing open.
times=()
for _ in $(seq "$runs"); do times+=("$(one_exit settle)"); done
plain=("${times[@]}")

# 2. A stalled download: the update answer announces an updater whose
#    download never sends a byte of its body.
port_file="$work/port"
python3 - "$port_file" <<'PY' &
import socket, sys, threading, time
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(8)
port = listener.getsockname()[1]
open(sys.argv[1], "w").write(str(port))
def serve(client):
    request = client.recv(4096).decode("latin-1")
    if "/goto.php" in request:
        body = ("ok}1}http://127.0.0.1:%d/OrbUpdate.exe}%s" % (port, "0" * 32)).encode()
        client.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(body) + body)
        client.close()
        return
    client.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n")
    time.sleep(3600)
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
PY
server_pid=$!
for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
port=$(cat "$port_file")
cp "$app/config.ini" "$work/config.ini"
printf '[server]\r\nupdate=http://127.0.0.1:%s\r\n' "$port" >> "$app/config.ini"
times=()
for _ in $(seq "$runs"); do times+=("$(one_exit settle)"); done
stalled=("${times[@]}")
kill "$server_pid" 2>/dev/null || true
server_pid=
cp "$work/config.ini" "$app/config.ini"

# 3. A reminder popup: a daily reminder at the next minute.
next=$(date -d '+1 minute' '+%H-%M-00')
sqlite3 "$app/config.db" "insert into timer_info (Name,Comments,Execute,Value,Type,Year,Month,Day,Week,ExactTime,TimeType,ModeType) values ('退出测试','提醒','','无','文件','','','','','$next','每日','pop');"
wait_popup() { wine "$ctl" popup 75000 >/dev/null || echo "no popup came" >&2; }
popup=("$(one_exit wait_popup)")

echo "time from 退出 to the end of the process, $rows shortcuts and $rows timed tasks (goal < 300 ms):"
report "nothing open" "${plain[@]}"
report "stalled update download" "${stalled[@]}"
report "reminder popup open" "${popup[@]}"
for state in "nothing open:${plain[*]}" "stalled update download:${stalled[*]}" "reminder popup open:${popup[*]}"; do
  # The slowest run counts: the goal holds for every exit.
  worst=$(tr ' ' '\n' <<<"${state#*:}" | sort -n | tail -1)
  bench_goal "exit, ${state%%:*}, slowest of its runs ($rows+$rows rows)" "$worst" 300 ms
done
