#!/usr/bin/env bash
# zelkova-lookup --call-log as scripts use it: the window's rows as
# tab-separated lines per filter, the history's place, and every history
# that cannot be read.
set -u
dbc=$1 lookup=$2
source "$(dirname "$0")/../locdb/check.sh"
export TZ=CST-8 LC_ALL=C.UTF-8

cat > "$work/src.txt" <<'SRC'
;测试库
[content]
010:11:北京
0755:12:广东深圳
138:11:移动
SRC
"$dbc" build "$work/src.txt" "$work/86.dat"; check "build status" 0 $?

# A history as GNOME Calls writes it; one number carries a tab.
history=$work/records.db
python3 - "$history" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""
PRAGMA journal_mode = WAL;
CREATE TABLE _gom_version (version INTEGER);
CREATE TABLE  'calls' ('id' INTEGER PRIMARY KEY AUTOINCREMENT,'target' TEXT,'inbound' INTEGER,
  'start' BLOB,'answered' BLOB,'end' BLOB);
ALTER TABLE  'calls'  ADD COLUMN 'protocol' TEXT;
""")
rows = [("13800138000", 1, "2024-05-01T01:00:00Z", None, "2024-05-01T01:00:00Z"),
        ("(0755) 1234-5678", 1, "2024-05-01T02:00:00.250000Z", "2024-05-01T02:00:05Z",
         "2024-05-01T02:07:10.250000Z"),
        ("010\t12345678", 0, "2024-05-01T03:00:00Z", "2024-05-01T03:00:04Z",
         "2024-05-01T04:05:00Z"),
        ("", 1, "2024-05-01T15:59:00Z", None, "2024-05-01T16:00:30Z")]
db.executemany("INSERT INTO calls (target, inbound, start, answered, \"end\") VALUES (?,?,?,?,?)",
               rows)
db.commit()
db.close()
PY

calllog() { "$lookup" --appdir "$work" --history "$history" --call-log "$@"; }
check "all" "$(printf '%s\n' \
  $'\t05-02 00:00\t未接 \t01:30' \
  $'010 12345678\t05-01 12:05\t拨出 北京\t01:05:00' \
  $'(0755) 1234-5678\t05-01 10:07\t已接 广东深圳\t07:10' \
  $'13800138000\t05-01 09:00\t未接 移动\t00:00')" "$(calllog all)"
check "missed" $'\t05-02 00:00\t未接 \t01:30\n13800138000\t05-01 09:00\t未接 移动\t00:00' \
  "$(calllog missed)"
check "received" $'(0755) 1234-5678\t05-01 10:07\t已接 广东深圳\t07:10' "$(calllog received)"
check "dialled" $'010 12345678\t05-01 12:05\t拨出 北京\t01:05:00' "$(calllog dialled)"

# The history's place follows XDG_DATA_HOME.
mkdir -p "$work/data/calls"
cp "$history" "$work/data/calls/records.db"
check "default history" "$(calllog received)" \
  "$(XDG_DATA_HOME="$work/data" "$lookup" --appdir "$work" --call-log received)"

# Plasma Mobile's dialer's history (local times, seconds counted), known by
# its tables whatever its name; with GNOME Calls' in the data folder, both
# merged newest first.
dialer=$work/dialer.history
python3 - "$dialer" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""
CREATE TABLE Metadata (migrationId INTEGER NOT NULL);
CREATE TABLE History( id INTEGER PRIMARY KEY AUTOINCREMENT, protocol TEXT, account TEXT,
  provider TEXT, communicationWith TEXT, direction INTEGER, state INTEGER, stateReason INTEGER,
  callAttemptDuration INTEGER, startedAt DATETIME, duration INTEGER );
INSERT INTO Metadata (migrationId) VALUES (2);
""")
rows = [("13800138000", 1, 7, 4, 9, "2024-05-01T09:30:00.030", 0),
        ("075512345678", 1, 7, 4, 75, "2024-05-01T10:30:00.000", 70),
        ("01012345678", 2, 7, 4, 0, "2024-05-01T11:30:00.000", 125)]
db.executemany("INSERT INTO History (protocol, account, provider, communicationWith, direction,"
               " state, stateReason, callAttemptDuration, startedAt, duration)"
               " VALUES ('tel', '', '46000', ?, ?, ?, ?, ?, ?, ?)", rows)
db.commit()
db.close()
PY
check "dialer history" "$(printf '%s\n' \
  $'01012345678\t05-01 11:32\t拨出 北京\t02:05' \
  $'075512345678\t05-01 10:31\t已接 广东深圳\t01:15' \
  $'13800138000\t05-01 09:30\t未接 移动\t00:09')" \
  "$("$lookup" --appdir "$work" --history "$dialer" --call-log all)"
mkdir -p "$work/data/plasmaphonedialer"
cp "$dialer" "$work/data/plasmaphonedialer/calls.sqlite"
check "both histories" "$(printf '%s\n' \
  $'\t05-02 00:00\t未接 \t01:30' \
  $'01012345678\t05-01 11:32\t拨出 北京\t02:05' \
  $'010 12345678\t05-01 12:05\t拨出 北京\t01:05:00' \
  $'075512345678\t05-01 10:31\t已接 广东深圳\t01:15' \
  $'(0755) 1234-5678\t05-01 10:07\t已接 广东深圳\t07:10' \
  $'13800138000\t05-01 09:30\t未接 移动\t00:09' \
  $'13800138000\t05-01 09:00\t未接 移动\t00:00')" \
  "$(XDG_DATA_HOME="$work/data" "$lookup" --appdir "$work" --call-log all)"
# A damaged history is left out, named on stderr; the other one is listed.
printf 'damaged%.0s' $(seq 600) > "$work/data/plasmaphonedialer/calls.sqlite"
out=$(XDG_DATA_HOME="$work/data" "$lookup" --appdir "$work" --call-log received 2>"$work/err")
check "damaged one: status" 0 $?
check "damaged one: the other's calls" $'(0755) 1234-5678\t05-01 10:07\t已接 广东深圳\t07:10' "$out"
check "damaged one: named" \
  "zelkova-lookup: left out of the call log: $work/data/plasmaphonedialer/calls.sqlite: file is not a database" \
  "$(cat "$work/err")"

# Refusals: exit status 2 and one line on stderr.
refused() {  # name expected-message-start args...
  local name=$1 message=$2
  shift 2
  local out err status
  out=$("$lookup" --appdir "$work" "$@" 2>"$work/err"); status=$?
  err=$(cat "$work/err")
  check "$name: status" 2 $status
  check "$name: nothing on stdout" "" "$out"
  check "$name: message" "$message" "${err:0:${#message}}"
}
refused "unknown filter" "zelkova-lookup: --call-log takes all, missed, received or dialled" \
  --call-log everything
refused "numbers too" "zelkova-lookup: --call-log takes" --call-log all 01012345678
refused "missing history" "zelkova-lookup: cannot read the call history $work/none.db: No such" \
  --history "$work/none.db" --call-log all
printf 'not a database at all, only text%.0s' $(seq 200) > "$work/text.db"
refused "not a database" "zelkova-lookup: cannot read the call history $work/text.db: file is not" \
  --history "$work/text.db" --call-log all
mkdir "$work/dir.db"
python3 -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).execute("CREATE TABLE notes (t)")' \
  "$work/notes.db"
refused "directory" "zelkova-lookup: cannot read the call history $work/dir.db: not a file" \
  --history "$work/dir.db" --call-log all
refused "another program's database" \
  "zelkova-lookup: cannot read the call history $work/notes.db: neither GNOME Calls'" \
  --history "$work/notes.db" --call-log all
exit $fail
