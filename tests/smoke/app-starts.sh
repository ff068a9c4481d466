#!/usr/bin/env bash
# Starts the real application under a real X server, waits for its main window, then quits it
# with SIGTERM and expects a clean exit.
set -uo pipefail
app="$1"
if [ -z "${SARVEL_IN_XVFB:-}" ]; then
  export SARVEL_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$(dirname "$0")/../integration/private-bus.sh" "$0" "$@"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
"$app" >"$home/app.log" 2>&1 &
pid=$!
found=""
for _ in $(seq 1 200); do
  if xdotool search --onlyvisible --name '^Sarvel$' >/dev/null 2>&1; then found=1; break; fi
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$found" ]; then
  echo "the main window did not appear"; cat "$home/app.log"; kill -9 "$pid" 2>/dev/null; exit 1
fi
geometry=$(xdotool search --onlyvisible --name '^Sarvel$' getwindowgeometry | grep Geometry | awk '{print $2}')
echo "main window shown: $geometry"
if [ "$geometry" != "1100x720" ]; then echo "unexpected window size $geometry"; kill -9 "$pid"; exit 1; fi
# A second copy hands over to the first and leaves at once.
timeout 10 "$app" >/dev/null 2>&1
second=$?
if [ "$second" -ne 0 ]; then echo "the second copy did not leave cleanly ($second)"; kill -9 "$pid"; exit 1; fi
if ! kill -0 "$pid" 2>/dev/null; then echo "the first copy died"; cat "$home/app.log"; exit 1; fi
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "did not quit on SIGTERM"; kill -9 "$pid"; exit 1; fi
wait "$pid"; status=$?
cat "$home/app.log"
exit $status
