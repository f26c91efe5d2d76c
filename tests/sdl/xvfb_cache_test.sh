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
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh" "$1" "$2"
xvfb_test Xvfb
for node in /dev/dri/renderD*; do
  [ -e "$node" ] && { echo "skipped: a GPU render node ($node) chooses a GPU renderer"; exit 77; }
done
xvfb_start 1280x1024x24

# SDL's own choice of driver, and every folder of the player's empty and its own.
mkdir "$work/home" "$work/config" "$work/data" "$work/cache" "$work/state"
game_env=(-u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER HOME="$work/home" XDG_CONFIG_HOME="$work/config"
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state")
game_start "$work/run" --data-dir "$data"
game_pid=$game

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
