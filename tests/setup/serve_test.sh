#!/usr/bin/env bash
# tools/serve.py, the server of ./setup.sh web: the address it prints is the one
# it serves, and a port someone else holds is refused with one line, not served
# over or answered with a traceback.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
server=""
holder=""
cleanup() {
  for pid in $server $holder; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$work/site"
echo "the page" >"$work/site/index.html"

# Port 0: the system's choice, and the URL printed is where the page is.
python3 "$source_dir/tools/serve.py" "$work/site" 0 >"$work/out" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q 'http://' "$work/out" && break; sleep 0.05; done
url=$(grep -o 'http://127.0.0.1:[0-9]*/' "$work/out") || fail "no address printed: $(cat "$work/out")"
[ "$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1]).read().decode().strip())' "$url")" = "the page" ] ||
  fail "$url does not serve the folder"

# That port is now taken: asking for it again is refused.
port=${url##*:}
port=${port%/}
status=0
python3 "$source_dir/tools/serve.py" "$work/site" "$port" >"$work/taken" 2>&1 || status=$?
[ "$status" = 1 ] || fail "a taken port: exit $status, not 1: $(cat "$work/taken")"
grep -q "^setup: can't serve on 127.0.0.1:$port: " "$work/taken" || fail "no reason given: $(cat "$work/taken")"
if grep -q 'Traceback\|http://' "$work/taken"; then fail "a traceback or an address for a taken port: $(cat "$work/taken")"; fi
echo "serve ok"
