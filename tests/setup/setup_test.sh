#!/usr/bin/env bash
# What setup.sh decides, in a copy of it beside stand-ins for cmake, ctest,
# dpkg-query, the fuzz run and the browser tests that only log their calls (real builds would take
# minutes). The stand-in cmake keeps a cache per build directory the way CMake
# does: a configure lays its -D settings over what the directory already holds.
# The stand-in ctest finds no tests in a directory configured without them and,
# like ctest, passes then unless it was given --no-tests=error.
#   - `play` then `test`: the Release and sanitizer tests run, every ctest call
#     fails on finding none, and the closing line comes after the fuzz run,
#     the package stage, the Windows stage and the browser tests, in that order;
#   - a Release cache left without tests (an earlier `play`, a hand-made
#     configure) still gets its tests;
#   - a stage that finds no tests fails the script without the closing line;
#   - no argument prints the usage, and only the usage, with exit 2; --help
#     prints the same with exit 0; an unknown command is one line naming the
#     real ones, with exit 2.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$work/log" ] && sed 's/^/  log: /' "$work/log"; exit 1; }

mkdir -p "$work/bin" "$work/tree/fuzz" "$work/tree/tests/web" "$work/tree/tests/package" "$work/tree/tests/windows"
cp "$source_dir/setup.sh" "$work/tree/"
export LOG=$work/log
# shellcheck disable=SC2016  # $LOG is the stub's, expanded when it runs
printf '#!/bin/sh\necho "fuzz ran" >>"$LOG"\n' >"$work/tree/fuzz/run.sh"
# shellcheck disable=SC2016
printf '#!/bin/sh\necho "web ran" >>"$LOG"\n' >"$work/tree/tests/web/run.sh"
# shellcheck disable=SC2016
printf '#!/bin/sh\necho "package ran" >>"$LOG"\n' >"$work/tree/tests/package/deb_test.sh"
# shellcheck disable=SC2016
printf '#!/bin/sh\necho "windows ran" >>"$LOG"\n' >"$work/tree/tests/windows/stage.sh"
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\n' >"$work/bin/clang-format"
printf '#!/bin/sh\n' >"$work/bin/shellcheck"
cat >"$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
set -eu
echo "cmake $*" >>"$LOG"
case $1 in
  --preset)
    dir=build/$2
    shift 2
    sets=()
    while [ $# -gt 0 ]; do
      case $1 in
        -B) dir=$2; shift 2 ;;
        -D*) sets+=("${1#-D}"); shift ;;
        *) shift ;;
      esac
    done
    mkdir -p "$dir"
    touch "$dir/cache"
    for s in ${sets[@]+"${sets[@]}"}; do
      { grep -v "^${s%%=*}=" "$dir/cache" || true; echo "$s"; } >"$dir/cache.new"
      mv "$dir/cache.new" "$dir/cache"
    done
    ;;
  --build)
    printf '#!/bin/sh\necho "quorvane $*" >>"$LOG"\n' >"$2/quorvane"
    chmod +x "$2/quorvane"
    ;;
esac
EOF
cat >"$work/bin/ctest" <<'EOF'
#!/usr/bin/env bash
set -eu
echo "ctest $*" >>"$LOG"
dir=build/$2
if grep -qx 'QUORVANE_TESTS=OFF' "$dir/cache" || [ "${NO_TESTS_IN:-}" = "$2" ]; then
  echo "No tests were found!!!"
  for a in "$@"; do [ "$a" = --no-tests=error ] && exit 8; done
  exit 0
fi
echo "tests ran in $dir" >>"$LOG"
EOF
chmod +x "$work/bin/"* "$work/tree/fuzz/run.sh" "$work/tree/tests/web/run.sh" "$work/tree/tests/package/deb_test.sh" \
  "$work/tree/tests/windows/stage.sh"
export PATH=$work/bin:$PATH
cd "$work/tree"

# play, then test, in the README's order.
./setup.sh play --scale 2 >"$work/out" 2>&1 || fail "setup.sh play failed: $(cat "$work/out")"
grep -q '^quorvane --data-dir build/[a-z]*/data --scale 2$' "$LOG" || fail "play did not start the game with its data"
: >"$LOG"
./setup.sh test >"$work/out" 2>&1 || fail "setup.sh test after play failed: $(cat "$work/out")"
grep -qx 'tests ran in build/release' "$LOG" || fail "after play, test ran no Release tests"
grep -qx 'tests ran in build/asan' "$LOG" || fail "after play, test ran no sanitizer tests"
if grep '^ctest ' "$LOG" | grep -vq -- '--no-tests=error'; then fail "a ctest stage passes on finding no tests"; fi
[ "$(tail -n1 "$work/out")" = "== all tests passed" ] || fail "no closing line: $(cat "$work/out")"
[ "$(grep -x 'fuzz ran\|package ran\|windows ran\|web ran' "$LOG" | tr '\n' ' ')" = "fuzz ran package ran windows ran web ran " ] ||
  fail "the fuzz run, the package, the Windows build and then the browser tests were not the last stages"
tail -n1 "$LOG" | grep -qx 'web ran' || fail "the browser tests were not the last stage"

# A Release cache without tests, whatever put it there.
rm -rf build
mkdir -p build/release
echo 'QUORVANE_TESTS=OFF' >build/release/cache
: >"$LOG"
./setup.sh test >"$work/out" 2>&1 || fail "setup.sh test on a cache without tests failed: $(cat "$work/out")"
grep -qx 'tests ran in build/release' "$LOG" || fail "a cached QUORVANE_TESTS=OFF kept the Release tests away"

# A stage that finds no tests.
: >"$LOG"
status=0
NO_TESTS_IN=asan ./setup.sh test >"$work/out" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "setup.sh test passed with a stage that ran no tests"
if grep -q 'all tests passed' "$work/out"; then fail "the closing line came after a stage without tests"; fi
if grep -q 'fuzz ran\|package ran\|windows ran\|web ran' "$LOG"; then fail "the script went on after a stage without tests"; fi

# The usage.
status=0
./setup.sh >"$work/out" 2>&1 || status=$?
[ "$status" = 2 ] || fail "no argument: exit $status, not 2"
[ "$(head -n1 "$work/out")" = "Quorvane's front door." ] || fail "the usage does not start with the title: $(cat "$work/out")"
grep -q '^  ./setup.sh play' "$work/out" || fail "the usage misses play: $(cat "$work/out")"
if grep -q 'set -\|^#' "$work/out"; then fail "the usage shows script lines: $(cat "$work/out")"; fi
./setup.sh --help >"$work/help" 2>&1 || fail "--help: exit $?, not 0"
cmp -s "$work/out" "$work/help" || fail "--help is not the usage: $(cat "$work/help")"
# A mistyped command: one line that says so and names the real ones, and nothing runs.
: >"$LOG"
status=0
./setup.sh paly >"$work/out" 2>&1 || status=$?
[ "$status" = 2 ] || fail "an unknown command: exit $status, not 2"
[ "$(cat "$work/out")" = "setup: 'paly' is not a command; the commands are play, test, web, package, windows (./setup.sh --help tells more)" ] ||
  fail "an unknown command: $(cat "$work/out")"
[ ! -s "$LOG" ] || fail "an unknown command ran something"
echo "setup ok"
