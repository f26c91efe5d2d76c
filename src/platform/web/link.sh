#!/bin/sh
# The browser build's link, as CMake's linker launcher: runs the link command
# given as arguments with Debian's node modules on NODE_PATH, and fails it when
# Asyncify reports a pattern of its lists that matches no function, so that a
# renamed or inlined function breaks the build rather than the page.
set -u
if [ -d /usr/share/nodejs ]; then
  NODE_PATH=/usr/share/nodejs
  export NODE_PATH
fi
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$@" 2>"$log"
status=$?
cat "$log" >&2
if [ "$status" -eq 0 ] && grep -q "Asyncify .*non-matching pattern" "$log"; then
  echo "link.sh: a pattern of an Asyncify list matches no function; see src/platform/web/CMakeLists.txt" >&2
  # The output must not look up to date for the next build.
  output=""
  previous=""
  for argument in "$@"; do
    if [ "$previous" = "-o" ]; then output=$argument; fi
    previous=$argument
  done
  if [ -n "$output" ]; then rm -f "$output"; fi
  exit 1
fi
exit "$status"
