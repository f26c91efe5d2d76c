#!/usr/bin/env bash
# Quorvane's front door.
#   ./setup.sh play [quorvane options]   build the game and start it with the free data set
#   ./setup.sh test                      build everything and run every test
#   ./setup.sh web                       build the browser version and serve it on 127.0.0.1
# Each installs missing Debian packages when run as root, and otherwise print the
# one command that would.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config zlib1g-dev libsdl2-dev)
TEST_PACKAGES=(clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
               xvfb xdotool x11-xkb-utils desktop-file-utils appstream emscripten chromium)
WEB_PACKAGES=(emscripten python3)
# npm comes with Debian's npm package, or with a nodejs that brings its own.
command -v npm >/dev/null || TEST_PACKAGES+=(npm)

need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    if [ "$(id -u)" = 0 ]; then
      echo "setup: installing ${missing[*]}"
      export DEBIAN_FRONTEND=noninteractive
      apt-get update -qq
      apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
      echo "setup: missing packages; install them with:"
      echo "  sudo apt-get install ${missing[*]}"
      exit 1
    fi
  fi
}

jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
  play)
    shift
    need_packages "${BUILD_PACKAGES[@]}"
    cmake --preset release -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF >/dev/null
    cmake --build build/release -j "$jobs"
    exec build/release/quorvane --data-dir build/release/data "$@"
    ;;
  test)
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    echo "== Release build (g++), every test"
    cmake --preset release >/dev/null
    cmake --build build/release -j "$jobs"
    ctest --preset release -j "$jobs"
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer build (clang), every test"
    cmake --preset asan >/dev/null
    cmake --build build/asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j "$jobs"
    if [ -x fuzz/run.sh ]; then
      echo "== Fuzz targets (clang, libFuzzer, ASan + UBSan), bounded time"
      fuzz/run.sh
    fi
    tests/web/run.sh
    echo "== all tests passed"
    ;;
  web)
    shift
    need_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    cmake --preset web >/dev/null
    cmake --build build/web -j "$jobs"
    port="${1:-8070}"
    echo "setup: the page is in build/web; open http://127.0.0.1:$port/ (Ctrl+C stops the server)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
    ;;
  *)
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
