#!/usr/bin/env bash
# The Windows stage of `./setup.sh test`: the windows preset cross-built with
# its tests (SDL2 and GoogleTest built once and kept in build/windows-deps/),
# the tests run under Wine with one wineserver kept up for all of them, and
# the ZIP made from the same build, unpacked and run (zip_test.sh). Every step has a time limit and a failure
# names its step.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)
export WINEPREFIX=$PWD/build/windows/wine
server=no
cleanup() { if [ "$server" = yes ]; then timeout 30 wineserver -k >/dev/null 2>&1 || true; fi; }
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

step() {
  local limit=$1 what=$2
  shift 2
  local status=0
  timeout "$limit" "$@" || status=$?
  if [ "$status" = 124 ]; then
    echo "FAIL: the Windows stage's $what took longer than $limit s" >&2
    exit 1
  elif [ "$status" != 0 ]; then
    echo "FAIL: the Windows stage's $what failed (status $status)" >&2
    exit 1
  fi
}

step 1200 "libraries (tools/windows/deps.sh)" tools/windows/deps.sh --tests >/dev/null
step 300 "configure" cmake --preset windows -DQUORVANE_TESTS=ON >/dev/null
# The first run makes the prefix (its registry without Wine's crash debugger);
# the build's data generator runs through it.
step 300 "Wine prefix" tools/windows/wine.sh cmd /c exit
# The server of that run lingers a few seconds; the persistent one follows
# it. Its first program starts Wine's services, which live as long as the
# server and keep the files they were started with open: started here, with
# nothing of the build's or the tests' output, they hold none of it, and no
# build step or test waits for them to close it.
step 60 "wineserver's end" wineserver -w
step 60 "wineserver" wineserver -p
server=yes
step 120 "Wine's services" tools/windows/wine.sh cmd /c exit </dev/null >/dev/null 2>&1
step 1200 "build" cmake --build build/windows -j "$jobs"
# The tests run with Wine's own error messages on (the preset's WINEDEBUG):
# what Wine says of a program that died before it could say anything itself
# is in the test's output. A failed test is run once more, alone, for the log:
# a fault that comes back then is no accident of the load. The stage fails
# all the same.
tests_status=0
timeout 900 ctest --preset windows --no-tests=error || tests_status=$?
if [ "$tests_status" != 0 ]; then
  kept=build/windows/Testing/first-run.log
  cp build/windows/Testing/Temporary/LastTest.log "$kept" 2>/dev/null || true
  echo "== the failed tests once more, alone (the first run's whole output: $kept)" >&2
  timeout 600 ctest --preset windows --rerun-failed --output-on-failure -j 1 >&2 || true
  if [ "$tests_status" = 124 ]; then
    echo "FAIL: the Windows stage's tests under Wine took longer than 900 s" >&2
  fi
  echo "FAIL: the Windows stage's tests under Wine failed (status $tests_status)" >&2
  exit 1
fi
step 300 "ZIP" cpack --preset windows >/dev/null
zip=$(ls build/windows/quorvane-*-win64.zip)
step 180 "ZIP's test" tests/windows/zip_test.sh "$zip" .
