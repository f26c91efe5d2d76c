#!/usr/bin/env bash
# Quorvane's front door.
#   ./setup.sh play [quorvane options]   build the game and start it with the free data set
#   ./setup.sh test                      build everything and run every test
#   ./setup.sh web [PORT]                build the browser version and serve it on 127.0.0.1
#   ./setup.sh package                   build the Debian package build/package/quorvane_VERSION_amd64.deb
#   ./setup.sh windows                   build the Windows ZIP build/windows/quorvane-VERSION-win64.zip
#   ./setup.sh --help                    this text
# Each installs missing Debian packages when run as root, and otherwise prints the
# one command that would.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config zlib1g-dev libsdl2-dev libavformat-dev libavcodec-dev libx11-dev libxext-dev)
# The .deb: dpkg-buildflags and dpkg-shlibdeps, and file, with which CPack
# finds the programs to ask dpkg-shlibdeps about. No fakeroot: CPack writes
# the archive's owners itself.
PACKAGE_PACKAGES=(dpkg-dev file)
# The Windows build: mingw-w64's -posix compilers (the -win32 ones have no
# std::thread), its zlib, Wine for the data generator and the tests, and
# dpkg-dev for apt-get source, which fetches SDL2's Debian source
# (tools/windows/deps.sh); the tests' GoogleTest is built from libgtest-dev's.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev
                  wine wine64 dpkg-dev debian-archive-keyring)
# Every test stage's: the Windows one's among them, so it is listed above.
TEST_PACKAGES=(clang clang-format shellcheck libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
               ffmpeg xvfb xfonts-base xdotool x11-xkb-utils x11-apps desktop-file-utils appstream libxml2-utils emscripten brotli chromium
               "${PACKAGE_PACKAGES[@]}" lintian man-db "${WINDOWS_PACKAGES[@]}")
WEB_PACKAGES=(emscripten python3 gzip brotli)
# npm comes with Debian's npm package, or with a nodejs that brings its own; the
# browser tests use it, and so does the page's build (its video muxer).
command -v npm >/dev/null || TEST_PACKAGES+=(npm)
command -v npm >/dev/null || WEB_PACKAGES+=(npm)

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

# The usage: the comment block at the top of this file.
usage() {
  awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"
}

# The code keeps .clang-format's style and the shell scripts pass shellcheck;
# a change that breaks either fails the test run before anything builds.
check_style() {
  local sources scripts
  mapfile -t sources < <(git ls-files '*.cpp' '*.h' ':!:src/host/romfont/*' 2>/dev/null ||
    find src tests bench fuzz tools -name '*.cpp' -o -name '*.h')
  ((${#sources[@]} == 0)) || clang-format --dry-run --Werror "${sources[@]}"
  mapfile -t scripts < <(git ls-files '*.sh' 2>/dev/null || find . -name '*.sh' -not -path './build/*')
  ((${#scripts[@]} == 0)) || shellcheck "${scripts[@]}" .ci/run
}

jobs=$(nproc 2>/dev/null || echo 2)

# A test build sets every option its tests depend on, so that whatever an
# earlier configure left in the cache can't quietly take tests away; and a
# ctest that finds no tests fails instead of passing.
TEST_OPTIONS=(-DQUORVANE_TESTS=ON -DQUORVANE_SDL=ON)
test_stage() {
  local preset=$1
  shift
  cmake --preset "$preset" "${TEST_OPTIONS[@]}" >/dev/null
  cmake --build "build/$preset" -j "$jobs"
  env "$@" ctest --preset "$preset" -j "$jobs" --no-tests=error
}

case "${1:-}" in
  play)
    shift
    need_packages "${BUILD_PACKAGES[@]}"
    # A build of its own, without tests and benchmarks: its cache never
    # changes what `test` builds and runs in build/release.
    cmake --preset release -B build/play -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF >/dev/null
    cmake --build build/play -j "$jobs"
    exec build/play/quorvane --data-dir build/play/data "$@"
    ;;
  test)
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    echo "== Style: clang-format and shellcheck"
    check_style
    echo "== Release build (g++), every test"
    test_stage release
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer build (clang), every test"
    test_stage asan ASAN_OPTIONS=detect_leaks=1
    echo "== Fuzz targets (clang, libFuzzer, ASan + UBSan), bounded time"
    fuzz/run.sh
    echo "== Debian package: lintian, and as root installed, run, removed and purged"
    tests/package/deb_test.sh
    echo "== Windows build (mingw-w64), its tests under Wine and its ZIP"
    tests/windows/stage.sh
    tests/web/run.sh
    echo "== all tests passed"
    ;;
  package)
    need_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    cmake --workflow --preset package
    ;;
  windows)
    need_packages cmake ninja-build "${WINDOWS_PACKAGES[@]}"
    tools/windows/deps.sh >/dev/null
    cmake --preset windows -DQUORVANE_TESTS=OFF >/dev/null
    cmake --build build/windows -j "$jobs"
    cpack --preset windows >/dev/null
    ls build/windows/quorvane-*-win64.zip
    ;;
  web)
    shift
    need_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    cmake --preset web >/dev/null
    cmake --build build/web -j "$jobs"
    exec python3 tools/serve.py build/web/site "$@"
    ;;
  -h | --help | help)
    usage
    ;;
  '')
    usage
    exit 2
    ;;
  *)
    # One line: the commands are the usage's, so this list can't fall behind it.
    commands=$(usage | sed -n 's|^  ./setup.sh \([a-z]*\) .*|\1|p' | paste -sd, - | sed 's/,/, /g')
    printf "setup: '%s' is not a command; the commands are %s (./setup.sh --help tells more)\n" \
      "$(printf '%s' "$1" | tr -d '[:cntrl:]')" "$commands" >&2
    exit 2
    ;;
esac
