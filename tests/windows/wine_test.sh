#!/usr/bin/env bash
# The Windows program under Wine, on what must hold there as it does here:
# the bundled demo replays to tests/e2e/demo.hashes, with its data set in a
# folder named in three scripts too; a recording of it replays to the same
# log and the same shot; outputs go to a C:\-style path and to that folder;
# a save state made on Windows loads to the demo's own hashes; Ctrl+C ends a
# run in order; and --video is refused with its reason.
#   wine_test.sh QUORVANE.EXE STATE_AT.EXE DATA_DIR SOURCE_DIR
set -euo pipefail
exe=$1 state_at=$2 data=$3 source=$4
wine=$source/tools/windows/wine.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-wine.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# The program under Wine, bounded in time; its status is the program's.
run() { timeout 60 "$wine" "$exe" --headless --data-dir "$data" "$@"; }
# Z:\ is Wine's drive of the Unix root: a path Windows calls absolute.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

folder='dätä Дата データ'
mkdir "$folder"
status=0
run --input "$source/data/demo.txt" --hash-log "$(windows_path "$work/demo.hashes")" \
  --record "$folder/demo.rec" --shot-at "2000:$folder/demo.png" >stdout.txt 2>stderr.txt || status=$?
[ "$status" = 0 ] || fail "the demo ended with status $status: $(cat stderr.txt)"
cmp -s demo.hashes "$source/tests/e2e/demo.hashes" || fail "the demo's hash log differs from tests/e2e/demo.hashes"
grep -q $'\r' stdout.txt && fail "the demo's text has \\r\\n line ends"
# The PNG signature holds \r\n and \x1a: a text-mode write would spoil it.
[ "$(head -c 8 "$folder/demo.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the shot is no PNG (or was written in text mode)"

status=0
run --input "$folder/demo.rec" --hash-log replay.hashes --shot-at 2000:replay.png >/dev/null 2>stderr.txt || status=$?
[ "$status" = 0 ] || fail "the recording's replay ended with status $status: $(cat stderr.txt)"
cmp -s replay.hashes "$source/tests/e2e/demo.hashes" || fail "the recording's replay differs from the demo's hash log"
cmp -s replay.png "$folder/demo.png" || fail "the recording's shot at 2000 differs from the demo's"

# The game's own files from a folder named in three scripts: the data set
# is opened by its UTF-8 name, not in the system's code page. A folder
# without them is named whole in the message of the missing file.
mkdir "$folder/data" "$folder/leer Пусто"
cp "$data"/* "$folder/data/"
status=0
timeout 60 "$wine" "$exe" --headless --data-dir "$folder/data" --input "$source/data/demo.txt" \
  --hash-log data.hashes >/dev/null 2>stderr.txt || status=$?
[ "$status" = 0 ] || fail "the demo from a data folder named in three scripts ended with status $status: $(cat stderr.txt)"
cmp -s data.hashes "$source/tests/e2e/demo.hashes" ||
  fail "the demo from a data folder named in three scripts differs from tests/e2e/demo.hashes"
status=0
timeout 60 "$wine" "$exe" --headless --data-dir "$folder/leer Пусто" --input "$source/data/demo.txt" \
  >/dev/null 2>stderr.txt || status=$?
if [ "$status" != 66 ] || ! grep -qF "can't read QUORVA.INI in " stderr.txt ||
  ! grep -qF "$folder\leer Пусто;" stderr.txt; then
  fail "a data folder without the game's files was not named whole (status $status): $(cat stderr.txt)"
fi

# A state saved on Windows at refresh 3000 loads to the demo's first 3000 hashes.
timeout 60 "$wine" "$state_at" "$data" "$source/data/demo.txt" 3000 state.txt >/dev/null 2>stderr.txt ||
  fail "no state was made: $(cat stderr.txt)"
grep -q $'\r' state.txt && fail "the state has \\r\\n line ends"
status=0
run --load-state state.txt --hash-log state.hashes >/dev/null 2>stderr.txt || status=$?
# 3: the loaded state's events ended the run, as an input script's end does.
[ "$status" = 3 ] || fail "the state's load ended with status $status: $(cat stderr.txt)"
head -n 3000 "$source/tests/e2e/demo.hashes" | cmp -s - state.hashes ||
  fail "the loaded state's hash log is not the demo's first 3000 lines"

# Ctrl+C: Wine hands the SIGINT of a terminal's Ctrl+C to the program as the
# console's CTRL_C_EVENT, through the control handler, as a Windows console
# does. The run ends in order from the title and from the menu: status 0, the
# recording's end line says signal, the hash log is whole lines.
ctrl_c() {
  local what=$1 script=$2 pid status=0 waited=0
  printf '%b' "$script" >stop.txt
  rm -f stop.hashes stop.rec
  "$wine" "$exe" --headless --data-dir "$data" --input stop.txt --hash-log stop.hashes --record stop.rec \
    >/dev/null 2>stderr.txt &
  pid=$!
  # The first hash is written once the handler is in place.
  while [ ! -s stop.hashes ] && kill -0 "$pid" 2>/dev/null && ((waited++ < 300)); do sleep 0.1; done
  kill -INT "$pid" 2>/dev/null || true
  waited=0
  while kill -0 "$pid" 2>/dev/null && ((waited++ < 100)); do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "Ctrl+C in $what did not end the run within 10 s"
  fi
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "Ctrl+C in $what ended the run with status $status: $(cat stderr.txt)"
  tail -n 1 stop.rec | grep -qE '^end [0-9]+ signal [0-9a-f]{16}$' || fail "Ctrl+C in $what left no signal end line: $(tail -n 1 stop.rec)"
  { [ -s stop.hashes ] && [ "$(tail -c 1 stop.hashes | od -An -c | tr -d ' ')" = '\n' ]; } ||
    fail "Ctrl+C in $what left the hash log cut short"
}
ctrl_c "the title" 'wait 100000000\n'
ctrl_c "the menu" 'wait 5\npress Space\nwait 100000000\n'

status=0
run --input "$source/data/demo.txt" --video demo.mkv >/dev/null 2>stderr.txt || status=$?
if [ "$status" != 2 ] || ! grep -q "can't write --video demo.mkv: this build makes no videos" stderr.txt; then
  fail "--video was not refused with its reason (status $status): $(cat stderr.txt)"
fi
[ ! -e demo.mkv ] || fail "a refused --video left demo.mkv"

if ((failures)); then
  echo "$failures of the Windows program's checks failed" >&2
  exit 1
fi
echo "the Windows program: demo, data folder, recording, shot, state, Ctrl+C and --video checks passed"
