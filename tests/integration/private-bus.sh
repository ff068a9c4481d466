#!/usr/bin/env bash
# Runs a command on a private D-Bus session bus and stops the bus afterwards. The bus daemon
# gets no handle on the caller's output, so a test runner never waits on it.
set -uo pipefail
dir=$(mktemp -d)
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 3>"$dir/address" 4>"$dir/pid" \
  </dev/null >/dev/null 2>&1
for _ in $(seq 1 50); do [ -s "$dir/pid" ] && break; sleep 0.05; done
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/address")
bus_pid=$(head -n1 "$dir/pid")
cleanup() { kill "$bus_pid" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
"$@"
