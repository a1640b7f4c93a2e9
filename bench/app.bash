# Sourced by the benchmark scripts, after scripts/wine-env.sh, with $build
# and $ctl (tikora_ctl.exe) set.
#   bench_session [--no-display]
# starts what one benchmark run needs: the build's prefix, a virtual display
# (unless told not to), a persistent wineserver, and a work folder in $work;
# all of it goes again when the script exits.
bench_session() {
  tikora_wine_env "$build"
  [ "${1:-}" = --no-display ] || tikora_start_display
  tikora_start_wineserver
  work=$(mktemp -d)
  trap 'tikora_stop_all; rm -rf "$work"' EXIT
}

#   bench_make_app FOLDER SHORTCUTS TASKS
# makes FOLDER a private copy of the program with its own database: the
# program makes it, then SHORTCUTS shortcuts with hotkeys and TASKS timed
# tasks of a moment long past go in, with hotkeys and timed tasks switched
# on (ONTASK, ONTIMER in the environment say otherwise) and no autorun or
# automatic backup.
bench_make_app() {  # FOLDER SHORTCUTS TASKS
  local app=$1 shortcuts=$2 tasks=$3 exe i mod key
  mkdir -p "$app"
  cp "$build/Orbqikey.exe" "$app/"
  exe=$(winepath -w "$app/Orbqikey.exe")
  # The program makes its own database; then the rows go in.
  wine "$ctl" launch Tikora 60000 "$exe" >/dev/null
  wine "$ctl" exit 30000 >/dev/null
  printf '[basic]\r\nautorun=0\r\nautobak=0\r\nontask=%s\r\nontimer=%s\r\n' "${ONTASK:-1}" "${ONTIMER:-1}" > "$app/config.ini"
  {
    echo "begin;"
    for i in $(seq 0 $((shortcuts - 1))); do
      mod=$(( 1 + i % 7 )); key=$(( 0x41 + (i / 7) % 26 ))
      echo "insert into config_info (Name,HotKeyName,Mod,VirtKey,Execute,Value,Type) values ('快捷方式$i','Ctrl+Shift+$i','$mod','$key','C:\\windows\\notepad.exe','无','文件');"
    done
    for i in $(seq 0 $((tasks - 1))); do
      echo "insert into timer_info (Name,Comments,Execute,Value,Type,Year,Month,Day,Week,ExactTime,TimeType,ModeType) values ('任务$i','提醒$i','C:\\windows\\notepad.exe','无','文件','2001','1','1','','09:30:00','精确时间','pop');"
    done
    echo "commit;"
  } | sqlite3 "$app/config.db"
  echo "database in $(basename "$app"): $(sqlite3 "$app/config.db" 'select count(*) from config_info') shortcuts, $(sqlite3 "$app/config.db" 'select count(*) from timer_info') timed tasks"
}

#   bench_add_daily FOLDER FIRST COUNT STEP MODE COMMENTS EXECUTE VALUE
# adds COUNT daily timed tasks "到点N" to FOLDER's database, due at the
# seconds FIRST, FIRST + STEP, ... (seconds since 1970), each of mode MODE;
# in COMMENTS and VALUE, {N} stands for the task's number.
bench_add_daily() {  # FOLDER FIRST COUNT STEP MODE COMMENTS EXECUTE VALUE
  local app=$1 first=$2 count=$3 step=$4 mode=$5 comments=$6 execute=$7 value=$8 i at
  {
    echo "begin;"
    for i in $(seq 0 $((count - 1))); do
      at=$(date -d "@$((first + step * i))" '+%H-%M-%S')
      echo "insert into timer_info (Name,Comments,Execute,Value,Type,Year,Month,Day,Week,ExactTime,TimeType,ModeType) values ('到点$i','${comments//\{N\}/$i}','$execute','${value//\{N\}/$i}','文件','','','','','$at','每日','$mode');"
    done
    echo "commit;"
  } | sqlite3 "$app/config.db"
}
