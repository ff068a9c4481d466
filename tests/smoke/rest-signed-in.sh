#!/usr/bin/env bash
# A signed-in copy rests and comes back as it was. Against the local backend, with a private bus,
# an unlocked keyring and a stand-in for the desktop (tray host, notifications, a music player):
# an account signed in with its mailed code and kept in the keyring, a habit whose reminder is
# due a minute or two later, the window opened and closed. A second later the process starts
# afresh: the same process id, a new image without the web engine, the tray item back on the bus
# under the same id, title, label and icon, the account signed in again from the keyring, the
# listening time saved just before the rest still stored, an open tray panel keeping the image,
# a later start bringing the window forward, and the habit reminder arriving from the new image.
# Last, a rest whose exec fails: the old image goes on, and its quit still saves.
set -uo pipefail
app="$1" backend_bin="$2" desktop_bin="$3"
unset QT_QPA_PLATFORM
if [ -z "${SARVEL_IN_XVFB:-}" ]; then
  export SARVEL_IN_XVFB=1
  exec xvfb-run -a -s "-noreset -screen 0 1600x1000x24" "$(dirname "$0")/../integration/with-keyring.sh" "$0" "$@"
fi
home=$(mktemp -d)
pids=()
# A private copy of the executable: the last phase takes its execute permission away.
cp "$app" "$home/sarvel" && app="$home/sarvel" || { echo "could not copy $app"; exit 1; }
cleanup() { for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; rm -rf "$home"; }
trap cleanup EXIT
mkdir -m 700 "$home/runtime"
mkdir -p "$home/backend" "$home/data" "$home/config" "$home/cache"
# The keyring daemon was started by the wrapper with its own home; it is reached over the bus.
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/runtime" SARVEL_REST_AFTER=1 SARVEL_BENCH=1
log="$home/app.log"
fail() {
  echo "FAIL: $1"
  for f in "$log" "$home"/app-*.log "$home/desktop.log"; do [ -f "$f" ] && { echo "== $f"; cat "$f"; }; done
  exit 1
}
# Waits (up to $1 tenths of a second) until the command after it succeeds.
wait_for() { local n=$1; shift; for _ in $(seq 1 "$n"); do "$@" && return 0; sleep 0.1; done; "$@"; }

shown_windows() {
  xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Sarvel".*/\1/p' | while read -r id; do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
  done
}
shown_count_is() { [ "$(shown_windows | wc -l)" -eq "$1" ]; }
engine_mapped() { grep -q 'libQt6WebEngineCore' "/proc/$pid/maps" 2>/dev/null; }
engine_unmapped() { ! engine_mapped; }
panel_shown() { [ -n "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)" ]; }
stack_of() { awk '/\[stack\]/ { print $1 }' "/proc/$pid/maps" 2>/dev/null; }
count_in() { grep -c "$1" "$2" 2>/dev/null; }
log_has_at_least() { [ "$(count_in "$1" "$log")" -ge "$2" ]; }
desktop_has_at_least() { [ "$(count_in "$1" "$home/desktop.log")" -ge "$2" ]; }
# The tray item's properties as the host reads them: id, title, label and the icon's digest.
item_looks() {
  local p
  for p in Id Title XAyatanaLabel IconPixmap; do
    gdbus call --session --dest "$1" --object-path /StatusNotifierItem \
      --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$p" 2>&1 | md5sum | cut -c1-12
  done | tr '\n' ' '
}
# Seconds of the fake player's song in the account's listening counters, as the file holds them.
listened() {
  python3 - "$XDG_CONFIG_HOME/SarvelMeboApp/preferences.json" "nowPlayingListenSeconds-$user_id" <<'EOF'
import json, sys
try:
    counters = json.load(open(sys.argv[1])).get(sys.argv[2], {})
except (OSError, ValueError):
    counters = {}
print(int(sum(v for k, v in counters.items() if "Steady Song" in k)))
EOF
}

# --- The desktop's side: keyring, tray host, notifications, a playing music player
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done
"$desktop_bin" --player >"$home/desktop.log" 2>&1 &
pids+=($!)
wait_for 100 desktop_has_at_least '^ready' 1 || fail "the stand-in desktop did not start"

# --- An account on the local backend, signed in with the code it mailed
key="sb_publishable_local_devbackend_0000000000"
"$backend_bin" --port 0 --data "$home/backend" --publishable-key "$key" --code-interval 0 \
  >"$home/port" 2>"$home/backend.log" &
pids+=($!)
wait_for 100 test -s "$home/port" || fail "the local backend did not start"
base="http://127.0.0.1:$(head -n1 "$home/port")"
export SARVEL_BACKEND_URL="$base" SARVEL_PUBLISHABLE_KEY="$key"
email="rest@school.example"
signup_id=$(curl -s -H "apikey: $key" -H 'Content-Type: application/json' \
  -d "{\"email\":\"$email\",\"password\":\"correct horse battery\"}" "$base/auth/v1/signup" |
  python3 -c 'import json,sys; print(json.load(sys.stdin).get("signup_id",""))' 2>/dev/null)
code=$(python3 -c 'import json,sys; print([json.loads(l) for l in open(sys.argv[1])][-1].get("code",""))' \
  "$home/backend/outbox.jsonl" 2>/dev/null)
[[ "$code" =~ ^[0-9]{6}$ ]] || fail "no six-digit code was mailed: '$code'"
# A sign-up's code is entered with the id its sign-up's reply named.
session=$(curl -s -H "apikey: $key" -H 'Content-Type: application/json' \
  -d "{\"email\":\"$email\",\"token\":\"$code\",\"type\":\"signup\",\"signup_id\":\"$signup_id\"}" "$base/auth/v1/verify")
read -r access refresh user_id < <(python3 -c \
  'import json,sys; s=json.loads(sys.argv[1]); print(s["access_token"], s["refresh_token"], s["user"]["id"])' "$session")
[ -n "${user_id:-}" ] || fail "the code gave no session: $session"
store() {
  printf '%s' "$2" | timeout 30 secret-tool store --label="Sarvel $1" xdg:schema com.sarvel.SarvelMeboApp.GenericPassword \
    service com.sarvel.SarvelMeboApp.session account "$1"
}
store accessToken "$access" && store refreshToken "$refresh" && store lastUser "$(printf '%s\n%s\n' "$user_id" "$email")" \
  || fail "the session could not be put in the keyring"

# --- A daily habit whose reminder falls on the first whole minute at least 75 s away
fire=$(( ($(date +%s) + 75 + 59) / 60 * 60 ))
mkdir -p "$XDG_DATA_HOME/SarvelMeboApp"
created=$(( $(date +%s) - 86400 - 978307200 ))
cat >"$XDG_DATA_HOME/SarvelMeboApp/habits-$(printf '%s' "$user_id" | tr -cd 'A-Za-z0-9-').json" <<EOF
{"features":{"today":true,"history":true,"autoTracking":false,"reminders":true,"hasOnboarded":true},
 "habits":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Stretch break","symbol":"figure.walk",
  "category":"health","schedule":{"daily":{}},"autoTrack":{"manual":{}},
  "reminderHour":$((10#$(date -d "@$fire" +%H))),"reminderMinute":$((10#$(date -d "@$fire" +%M))),
  "completions":[],"createdAt":$created,"archived":false}]}
EOF

# --- Signed in from the keyring, the window shown
"$app" 2>"$log" &
pid=$!
pids+=("$pid")
wait_for 300 shown_count_is 1 || fail "the main window did not come up"
wait_for 300 log_has_at_least 'sarvel-bench: activated' 1 || fail "the account in the keyring was not signed in"
wait_for 300 engine_mapped || fail "the window never loaded the web engine"
wait_for 100 desktop_has_at_least '^item ' 1 || fail "the tray item was not registered with the host"
read -r _ caller1 item < <(grep '^item ' "$home/desktop.log" | head -n1)
[ "$item" = "org.kde.StatusNotifierItem-$pid-1" ] || fail "unexpected tray item name $item"
looks1=$(item_looks "$item")
stack1=$(stack_of)
grep -q 'SARVEL_RESTED=' "/proc/$pid/environ" && fail "the first image already carries the rest's mark"
desktop_has_at_least '^notify .*Stretch break' 1 && fail "the reminder came before the rest; the machine was too slow to test it"
before=$(listened)

# --- Closed; a second later it rests
win=$(shown_windows)
xdotool mousemove --window "$win" 26 22 click 1
wait_for 300 log_has_at_least 'resting' 1 || fail "the copy did not rest after its window closed"
wait_for 300 engine_unmapped || fail "the web engine is still mapped after the rest"
kill -0 "$pid" 2>/dev/null || fail "the process ended instead of resting"
# The listening time the first image counted was stored on its way out (before the new image
# could count any of its own).
after=$(listened)
[ "$after" -gt 0 ] && [ "$after" -ge "$before" ] \
  || fail "the listening time written just before the rest is not stored ($before s before, $after s after)"
# A new image in the same process: the exec's mark in its environment, a new stack, the same file.
wait_for 100 grep -q 'SARVEL_RESTED=1' "/proc/$pid/environ" || fail "the process was not started afresh"
[ "$(stack_of)" != "$stack1" ] || fail "the stack is the old image's"
[ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$app")" ] || fail "the new image runs another executable"
# Signed in again, from the keyring, with no window.
wait_for 300 log_has_at_least 'sarvel-bench: activated' 2 || fail "the fresh image is not signed in"
shown_count_is 0 || fail "a window came up with the rest"
# The tray item is back: registered by the new image's connection, under the same name, looking the same.
wait_for 100 desktop_has_at_least '^item ' 2 || fail "the tray item was not registered again"
read -r _ caller2 item2 < <(grep '^item ' "$home/desktop.log" | sed -n 2p)
[ "$caller2" != "$caller1" ] || fail "the second registration came from the old image's bus connection"
[ "$item2" = "$item" ] || fail "the tray item came back as $item2, not $item"
looks2=$(item_looks "$item")
[ "$looks2" = "$looks1" ] || fail "the tray item looks different after the rest ($looks1 / $looks2)"

# --- An open tray panel keeps the image; closed, the count starts again
gdbus call --session --dest "$item" --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null \
  || fail "the tray item did not answer"
wait_for 300 panel_shown || fail "the tray panel did not open"
sleep 3 # the rest is due after 1 s of quiet: none may come while the panel is open
[ "$(count_in 'resting' "$log")" -eq 1 ] || fail "rested with the tray panel open"
gdbus call --session --dest "$item" --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null
wait_for 300 log_has_at_least 'resting' 2 || fail "did not rest once the tray panel closed"
wait_for 300 engine_unmapped || fail "the web engine is still mapped after the second rest"
wait_for 300 log_has_at_least 'sarvel-bench: activated' 3 || fail "not signed in after the second rest"

# --- The reminder pinned before the rest arrives from the rested image
wait_for 1800 desktop_has_at_least '^notify .*Stretch break' 1 || fail "the habit reminder did not arrive"
read -r _ caller3 _ < <(grep '^notify .*Stretch break' "$home/desktop.log" | head -n1)
[ "$caller3" != "$caller1" ] || fail "the reminder came from the image before the rest"
[ "$(count_in '^notify .*Stretch break' "$home/desktop.log")" -eq 1 ] || fail "the reminder came more than once"

# --- A later start hands over to the rested copy, which brings its window forward
timeout 20 "$app" >"$home/app-2.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the later copy did not leave cleanly ($status)"
wait_for 300 shown_count_is 1 || fail "the window did not come back after the rest"
kill -0 "$pid" 2>/dev/null || fail "the rested copy died"
# The window's gate activates the account again, which it does only for an account signed in.
wait_for 300 log_has_at_least 'sarvel-bench: activated' 4 || fail "the reopened window is not signed in"

# --- A rest whose exec fails leaves the old image running as it was; its quit still saves
chmod a-x "$app"
stack_before=$(stack_of)
xdotool mousemove --window "$(shown_windows)" 26 22 click 1
wait_for 300 log_has_at_least 'could not start afresh' 1 || fail "no rest was tried with the window closed"
kill -0 "$pid" 2>/dev/null || fail "the process ended when its exec failed"
[ "$(stack_of)" = "$stack_before" ] || fail "the image changed although its exec failed"
at_failed_rest=$(listened)
# The player keeps playing; the application credits it every two seconds.
sleep 5

kill -TERM "$pid"
wait_for 100 eval '! kill -0 "$pid" 2>/dev/null' || fail "did not quit on SIGTERM after the rest"
wait "$pid"; status=$?
[ "$status" -eq 0 ] || fail "the rested application ended with status $status"
# The new images kept counting on top of what the first one stored.
final=$(listened)
[ "$final" -ge "$after" ] || fail "the listening time went back after the rest ($after s, then $final s)"
[ "$final" -gt "$at_failed_rest" ] \
  || fail "the quit after a failed rest did not save the listening time ($at_failed_rest s at the rest, $final s at the end)"
# The application's logs hold no QML error or warning outside tests/support/qml-messages.txt.
qml=$(/usr/bin/python3 "$(dirname "$0")/../journey/qml_messages.py" "$log" "$home"/app-*.log) \
  || fail "the application printed QML errors or warnings:
$qml"
echo "ok"
