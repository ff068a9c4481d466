#!/usr/bin/env bash
# Starts the real application under a real X server. Copies started together leave exactly one
# running, with one main window of the default size; closing the window destroys it while the
# process stays in the tray; a later start brings the window back; SIGTERM ends the process
# cleanly.
set -uo pipefail
app="$1"
# The application picks the real X server itself, whatever platform the caller asked for.
unset QT_QPA_PLATFORM
if [ -z "${SARVEL_IN_XVFB:-}" ]; then
  export SARVEL_IN_XVFB=1
  exec xvfb-run -a -s "-noreset -screen 0 1600x1000x24" "$(dirname "$0")/../integration/private-bus.sh" "$0" "$@"
fi
home=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; rm -rf "$home"; }
trap cleanup EXIT
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/runtime"
fail() { echo "$1"; for f in "$home"/app-*.log; do echo "== $f"; cat "$f"; done; exit 1; }

# Viewable top-level windows titled "Sarvel". xwininfo talks XCB, so a window that goes away while
# it looks is skipped rather than ending the tool with an X error.
shown_windows() {
  xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Sarvel".*/\1/p' | while read -r id; do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
  done
}
# Waits until `shown_windows` lists exactly $1 windows; 20 s at most.
wait_shown() {
  for _ in $(seq 1 200); do
    [ "$(shown_windows | wc -l)" -eq "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
alive() { local n=0; for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && n=$((n + 1)); done; echo $n; }

# Six copies at once: one claims, the others hand over and leave.
for i in 1 2 3 4 5 6; do
  "$app" >"$home/app-$i.log" 2>&1 &
  pids+=($!)
done
for _ in $(seq 1 300); do [ "$(alive)" -le 1 ] && break; sleep 0.1; done
[ "$(alive)" -eq 1 ] || fail "$(alive) copies are running, not one"
first=""
for i in "${!pids[@]}"; do
  p=${pids[$i]}
  if kill -0 "$p" 2>/dev/null; then first=$p; continue; fi
  wait "$p"; status=$?
  [ "$status" -eq 0 ] || fail "copy $((i + 1)) left with status $status"
done
wait_shown 1 || fail "not exactly one main window came up: $(shown_windows | wc -l)"
win=$(shown_windows)
size=$(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
echo "main window shown: $size"
[ "$size" = "1140x740" ] || fail "unexpected window size $size"

# Closed with its own close button: the window is destroyed, the process stays in the tray.
xdotool mousemove --window "$win" 26 22 click 1
for _ in $(seq 1 100); do xwininfo -id "$win" >/dev/null 2>&1 || break; sleep 0.1; done
xwininfo -id "$win" >/dev/null 2>&1 && fail "the closed main window still exists"
kill -0 "$first" 2>/dev/null || fail "the application ended when its window closed"

# Another start hands over to the running copy, which builds its window again.
timeout 20 "$app" >"$home/app-again.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the later copy did not leave cleanly ($status)"
wait_shown 1 || fail "the window did not come back"
kill -0 "$first" 2>/dev/null || fail "the first copy died"

kill -TERM "$first"
for _ in $(seq 1 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "did not quit on SIGTERM"
wait "$first"; status=$?
[ "$status" -eq 0 ] || fail "the application ended with status $status"
# The application's logs hold no QML error or warning outside tests/support/qml-messages.txt.
qml=$(/usr/bin/python3 "$(dirname "$0")/../journey/qml_messages.py" "$home"/app-*.log) \
  || fail "the application printed QML errors or warnings:
$qml"
echo "ok"
