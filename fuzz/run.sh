#!/bin/sh
# Builds the libFuzzer targets (the "fuzz" preset: clang, ASan + UBSan) and runs
# each for a bounded time. Fails when a target finds anything (a crash, a
# sanitizer report, a leak, a timeout, a failed check) or when a kept regression
# fixture fails again.
#
#   fuzz/run.sh                 every target, 36 s each
#   FUZZ_SECONDS=300 fuzz/run.sh
#   fuzz/run.sh pcx_fuzz        one target
#
# FUZZ_BUILD_DIR puts the build elsewhere than the preset's build/fuzz.
# A finding is left in <build>/fuzz/artifacts/<target>/; keep it as a fixture
# in tests/gfx/fixtures/<kind>/ (kind pcx or font), where the gfx tests replay it;
# a finding of script_fuzz or ini_fuzz becomes a case of the parser's own tests.
set -eu

cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-36}
targets=${*:-pcx_fuzz font_fuzz settings_fuzz script_fuzz state_fuzz ini_fuzz}

if [ -n "${FUZZ_BUILD_DIR:-}" ]; then
  build=$FUZZ_BUILD_DIR
  cmake --preset fuzz -B "$build" >/dev/null
else
  build=build/fuzz
  cmake --preset fuzz >/dev/null
fi
# Only what the fuzzing needs, so that a half-finished game elsewhere in the tree
# doesn't stop it.
cmake --build "$build" --target pcx_fuzz font_fuzz settings_fuzz script_fuzz state_fuzz ini_fuzz fuzz_seeds

status=0
for target in $targets; do
  case $target in
    pcx_fuzz) kind=pcx; max_len=70000 ;;   # room for more than 128 + 65535 + 768 bytes
    font_fuzz) kind=font; max_len=5000 ;;
    settings_fuzz) kind=settings; max_len=4096 ;;
    script_fuzz) kind=script; max_len=4096 ;;
    state_fuzz) kind=state; max_len=4096 ;;
    ini_fuzz) kind=ini; max_len=70000 ;;  # past the 64 KiB the read looks at
    *) echo "run.sh: no target $target" >&2; exit 2 ;;
  esac
  binary=$build/fuzz/$target
  corpus=$build/fuzz/corpus/$target
  artifacts=$build/fuzz/artifacts/$target
  log=$build/fuzz/$target.log
  mkdir -p "$corpus" "$artifacts"

  # The kept findings first: each must now pass.
  fixtures=tests/gfx/fixtures/$kind
  if [ -d "$fixtures" ] && [ -n "$(ls -A "$fixtures")" ]; then
    if ! "$binary" -close_fd_mask=3 "$fixtures"/* >"$log.fixtures" 2>&1; then
      echo "$target: a kept fixture fails again (see $log.fixtures)" >&2
      status=1
      continue
    fi
  fi

  # The program's own output (the text console and the runtime error reports
  # for short files) is silenced; libFuzzer's and the sanitizers' reports and
  # the targets' failed checks still reach the log.
  if "$binary" "$corpus" "$build/fuzz/seeds/$kind" \
      -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
      -artifact_prefix="$artifacts/" -close_fd_mask=3 -print_final_stats=1 >"$log" 2>&1; then
    summary=$(grep -E '^#[0-9]+.*DONE' "$log" | tail -n 1 || true)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: no findings in ${seconds}s, $runs executions; $summary"
  else
    echo "$target: FINDING, see $log and $artifacts/" >&2
    grep -E 'ERROR|SUMMARY|_fuzz:|Test unit written' "$log" >&2 || tail -n 30 "$log" >&2
    status=1
  fi
done
exit $status
