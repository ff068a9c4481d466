#!/usr/bin/env bash
# Runs a command on a private D-Bus session with a headless, unlocked gnome-keyring.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${SARVEL_ON_PRIVATE_BUS:-}" ]; then
  export SARVEL_ON_PRIVATE_BUS=1
  exec "$here/private-bus.sh" "$0" "$@"
fi
home=$(mktemp -d)
mkdir -p "$home/.cache" "$home/.local/share/keyrings"
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
# One keyring serving this bus, its login keyring made and unlocked with an empty password.
printf '\n' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
# The command starts only once the login keyring is on the bus and unlocked: asked earlier, the bus
# starts a second keyring of its own, or the login keyring is not there yet.
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
}
unlocked() {
  dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets/collection/login \
    org.freedesktop.DBus.Properties.Get string:org.freedesktop.Secret.Collection string:Locked 2>/dev/null |
    grep -q "boolean false"
}
ready=0
for _ in $(seq 1 1200); do
  if owned && unlocked; then ready=1; break; fi
  kill -0 "$keyring" 2>/dev/null || break
  sleep 0.05
done
if [ "$ready" -ne 1 ]; then
  echo "with-keyring: the keyring's unlocked login collection never came on the bus" >&2
  kill "$keyring" 2>/dev/null
  rm -rf "$home"
  exit 1
fi
"$@"
status=$?
kill "$keyring" 2>/dev/null
wait "$keyring" 2>/dev/null
rm -rf "$home"
exit $status
