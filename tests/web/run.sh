#!/usr/bin/env bash
# The browser tests: builds the page (the `web` preset) and the native program
# it is compared with, installs the pinned puppeteer-core (no browser of its
# own: it drives the system's Chromium), and runs every *.test.mjs here in
# headless Chromium. Ends with "web: N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)
jobs=$((jobs > 4 ? 4 : jobs))

echo "== The web build (Emscripten)"
cmake --preset web >/dev/null
cmake --build build/web -j "$jobs"
if [ ! -x build/release/quorvane ] || [ ! -x build/release/tests/quorvane_state_at ]; then
  echo "== The native build the page is compared with"
  cmake --preset release >/dev/null
  cmake --build build/release -j "$jobs" --target quorvane quorvane_data quorvane_state_at
fi

echo "== Browser tests (headless Chromium)"
cd tests/web
# npm's cache, Chromium's profile and the native runs' files go to temporary
# directories; the tests never touch the player's home.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache"
mkdir -p "$HOME"
npm ci --no-audit --no-fund --loglevel=error
# Each test and each file has a time limit of its own (harness.mjs); this one
# is the last guard, for a runner that would hang past them all.
limit=${QUORVANE_WEB_SECONDS:-2700}
status=0
timeout --kill-after=10 "$limit" node --test --test-concurrency=1 --test-reporter=tap . | tee "$scratch/tap" ||
  status=$?
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
  echo "web: the browser tests were still running after $limit s; stopped them"
fi
passed=$(grep -m1 -E '^# pass ' "$scratch/tap" | awk '{print $3}')
failed=$(grep -m1 -E '^# fail ' "$scratch/tap" | awk '{print $3}')
echo "web: ${passed:-0} passed, ${failed:-0} failed"
if [ "${passed:-0}" = 0 ]; then status=1; fi
exit "$status"
