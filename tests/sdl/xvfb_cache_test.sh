#!/usr/bin/env bash
# A window run without a GPU loads no GL driver and leaves nothing behind:
# started under Xvfb with SDL's own choice of driver, every XDG folder and HOME
# empty, it shows the start and the title for two seconds and is stopped with
# SIGTERM. Midway no GL or LLVM library is in the process; at the end the cache,
# data, state and config folders and HOME are still empty (a GL driver would
# have written its shader cache into the cache folder).
# Exit 77 (skipped) without Xvfb or the data set, or where a GPU render node
# exists: there a GPU renderer is the right choice, and its driver's cache too.
set -euo pipefail
quorvane=$1
data=$2

command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }
[ -e "$data/QUORVA.INI" ] || { echo "skipped: no data set in $data"; exit 77; }
for node in /dev/dri/renderD*; do
  [ -e "$node" ] && { echo "skipped: a GPU render node ($node) chooses a GPU renderer"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/err.txt" ] && sed 's/^/  stderr: /' "$work/err.txt"; exit 1; }

exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY

mkdir "$work/run" "$work/home" "$work/config" "$work/data" "$work/cache" "$work/state"
(cd "$work/run" && exec env -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER CI=true HOME="$work/home" \
  XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" \
  "$quorvane" --data-dir "$data" >"$work/out.txt" 2>"$work/err.txt") &
game_pid=$!

sleep 1
[ -r "/proc/$game_pid/maps" ] || fail "the window run ended early"
loaded=$(grep -oE '[^/]*(libGLX|libEGL|libGL\.|libLLVM|_dri\.so|libgallium)[^ ]*' "/proc/$game_pid/maps" | sort -u | tr '\n' ' ') || true
[ -z "$loaded" ] || fail "a GL driver was loaded without a GPU: $loaded"

sleep 1
kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "SIGTERM ended the window run with exit $status"
left=$(cd "$work" && find home config data cache state -mindepth 1 | sort | tr '\n' ' ')
[ -z "$left" ] || fail "the window run left files in the player's folders: $left"
echo "ok: no GL driver loaded, nothing written to the player's folders"
