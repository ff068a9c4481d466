#!/usr/bin/env bash
# The copy in the tray rests: once its window has been closed for the rest delay (1 s here), the
# process starts afresh as a start at login. Same process id, the web engine no longer mapped,
# and the claim kept (a later start hands over to it and brings the window back).
set -uo pipefail
app="$1"
unset QT_QPA_PLATFORM
if [ -z "${SARVEL_IN_XVFB:-}" ]; then
  export SARVEL_IN_XVFB=1
  # -noreset: the server outlives its clients as a desktop's does. A reset when the resting image
  # lets go of its connection would drop the new image's, made a moment later.
  exec xvfb-run -a -s "-noreset -screen 0 1600x1000x24" "$(dirname "$0")/../integration/private-bus.sh" "$0" "$@"
fi
home=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; rm -rf "$home"; }
trap cleanup EXIT
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/runtime" SARVEL_REST_AFTER=1
fail() { echo "$1"; for f in "$home"/app-*.log; do echo "== $f"; cat "$f"; done; exit 1; }

shown_windows() {
  xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Sarvel".*/\1/p' | while read -r id; do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
  done
}
wait_shown() {
  for _ in $(seq 1 200); do
    [ "$(shown_windows | wc -l)" -eq "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# Alive and not a zombie: kill -0 also reaches a process that has ended but not been waited for.
alive() { [ -r "/proc/$1/stat" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat"; }
engine_mapped() { grep -q 'libQt6WebEngineCore' "/proc/$1/maps" 2>/dev/null; }

"$app" >"$home/app-1.log" 2>&1 &
first=$!
pids+=("$first")
wait_shown 1 || fail "the main window did not come up"
win=$(shown_windows)
for _ in $(seq 1 200); do engine_mapped "$first" && break; sleep 0.1; done
engine_mapped "$first" || fail "the sign-in screen's web views never loaded the web engine"

# Closed: after a second of quiet the process starts afresh.
xdotool mousemove --window "$win" 26 22 click 1
for _ in $(seq 1 300); do engine_mapped "$first" || break; sleep 0.1; done
alive "$first" || fail "the process ended instead of resting"
engine_mapped "$first" && fail "the web engine is still mapped 30 s after the window closed"
grep -q "resting" "$home/app-1.log" || fail "the rest was not logged"
[ "$(shown_windows | wc -l)" -eq 0 ] || fail "a window came up with the rest"
# It stays at rest: no second rest, no window.
sleep 2
alive "$first" || fail "the rested image ended"
[ "$(grep -c "resting" "$home/app-1.log")" -eq 1 ] || fail "rested more than once without a window in between"

# A later start hands over to the rested copy, which builds its window.
timeout 20 "$app" >"$home/app-2.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the later copy did not leave cleanly ($status)"
wait_shown 1 || fail "the window did not come back after the rest"
alive "$first" || fail "the rested copy died"

kill -TERM "$first"
for _ in $(seq 1 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "did not quit on SIGTERM after the rest"
wait "$first"; status=$?
[ "$status" -eq 0 ] || fail "the rested application ended with status $status"
# The claim went with it: the next start is the first copy again.
ls "$home/runtime"/sarvel-*.lock >/dev/null 2>&1 && fail "the claim's lock file stayed behind"
# The application's logs hold no QML error or warning outside tests/support/qml-messages.txt.
qml=$(/usr/bin/python3 "$(dirname "$0")/../journey/qml_messages.py" "$home"/app-*.log) \
  || fail "the application printed QML errors or warnings:
$qml"
echo "ok"
