#!/usr/bin/env bash
# The real application started before the desktop's tray host, as autostart entries race the
# panel at login: the stand-in desktop's watcher, started later, is asked to show the tray item;
# a watcher that starts again (a panel restarted) is asked again, under the same name. The first
# start also writes the program's own desktop entry.
set -uo pipefail
app="$1" desktop_bin="$2"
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
log="$home/app.log"
fail() {
  echo "FAIL: $1"
  for f in "$log" "$home"/desktop-*.log; do [ -f "$f" ] && { echo "== $f"; cat "$f"; }; done
  exit 1
}
wait_for() { local n=$1; shift; for _ in $(seq 1 "$n"); do "$@" && return 0; sleep 0.1; done; "$@"; }
has_line() { grep -q "$1" "$2" 2>/dev/null; }
shown_windows() {
  xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Sarvel".*/\1/p' | while read -r id; do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
  done
}
window_shown() { [ -n "$(shown_windows)" ]; }
start_desktop() {
  "$desktop_bin" >"$home/desktop-$1.log" 2>&1 &
  desktop=$!
  pids+=("$desktop")
  wait_for 100 has_line '^ready' "$home/desktop-$1.log" || fail "the stand-in desktop did not start"
}

# No tray host on the bus: Sarvel starts and shows its window.
"$app" >"$log" 2>&1 &
pid=$!
pids+=("$pid")
wait_for 300 window_shown || fail "the main window did not come up"
item="org.kde.StatusNotifierItem-$pid-1"
# The first start wrote the program's own desktop entry, shown in menus, as an installed program has.
entry="$XDG_DATA_HOME/applications/sarvel.desktop"
wait_for 100 test -s "$entry" || fail "the first start wrote no desktop entry"
grep -q '^Name=Sarvel$' "$entry" && grep -q '^Exec=.* %u$' "$entry" && ! grep -q '^NoDisplay=' "$entry" \
  || fail "the desktop entry is not the program's own: $(cat "$entry")"

# The panel comes: its watcher is asked to show the item.
start_desktop 1
wait_for 100 has_line "^item .* $item\$" "$home/desktop-1.log" || fail "the watcher that came later was not asked to show the item"
label=$(gdbus call --session --dest "$item" --object-path /StatusNotifierItem \
  --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem Id 2>&1)
[ "$label" = "(<'sarvel'>,)" ] || fail "the tray item does not answer: $label"

# The panel starts again: the new watcher is asked too.
kill "$desktop"
wait "$desktop" 2>/dev/null
start_desktop 2
wait_for 100 has_line "^item .* $item\$" "$home/desktop-2.log" || fail "the watcher that started again was not asked to show the item"

kill -TERM "$pid"
wait_for 100 eval '! kill -0 "$pid" 2>/dev/null' || fail "did not quit on SIGTERM"
kill "$desktop"
wait "$desktop" 2>/dev/null
echo "the tray item followed the watcher: came later, started again"
