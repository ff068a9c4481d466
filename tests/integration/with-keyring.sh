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
eval "$(printf '\n' | gnome-keyring-daemon --unlock 2>/dev/null)"
eval "$(printf '\n' | gnome-keyring-daemon --start 2>/dev/null)"
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
"$@"
status=$?
# Only the daemon started here (it has our HOME): parallel runs keep theirs.
for pid in $(pgrep -x gnome-keyring-d; pgrep -f "^gnome-keyring-daemon"); do
  if tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qx "HOME=$home"; then
    kill "$pid" 2>/dev/null
  fi
done
rm -rf "$home"
exit $status
