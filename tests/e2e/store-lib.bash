# Sourced by the store's end-to-end scripts: a readable check, and the
# schema texts of config.db as the program writes them and as it once did.

failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "ok   $1"
  else
    echo "FAIL $1"
    echo "     expected: $(printf '%q' "$2")"
    echo "     actual:   $(printf '%q' "$3")"
    failures=$((failures + 1))
  fi
}
# Ends the script with the count of failed checks.
finish() {
  echo "$failures failure(s)"
  [ "$failures" -eq 0 ]
}

shortcut_table="create table config_info (id INTEGER PRIMARY KEY AUTOINCREMENT,Name varchar(255),HotKeyName varchar(255),Mod varchar(50),VirtKey varchar(50),Execute varchar(255),Value varchar(255),Type varchar(255))"
version_table="create table config_version (version varchar(255))"
task_table="create table timer_info (id INTEGER PRIMARY KEY AUTOINCREMENT,Name varchar(255),Comments varchar(255),Execute varchar(255),Value varchar(50),Type varchar(50),Year varchar(255),Month varchar(255),Day varchar(255),Week varchar(255),ExactTime varchar(255),TimeType varchar(255),ModeType varchar(255))"
# timer_info before ModeType was added.
old_task_table="create table timer_info (id INTEGER PRIMARY KEY AUTOINCREMENT,Name varchar(255),Comments varchar(255),Execute varchar(255),Value varchar(50),Type varchar(50),Year varchar(255),Month varchar(255),Day varchar(255),Week varchar(255),ExactTime varchar(255),TimeType varchar(255))"

# The program copy a script started in the background ($running) and its
# work folder ($work): `trap end_and_clean EXIT` ends the one by its own
# process id (the prefix is shared with tests running beside this one) and
# removes the other.
running=""
end_and_clean() {
  [ -n "$running" ] && kill "$running" 2>/dev/null && wait "$running" 2>/dev/null
  rm -rf "$work"
}
# q DB SQL: the rows of a query, a line each joined by "|", without CRs.
q() { sqlite3 "$1" "$2" 2>/dev/null | tr -d '\r' | paste -sd'|'; }
