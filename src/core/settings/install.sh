#!/bin/bash
# Installs a downloaded update once Sarvel has quit, then reopens it.
# Arguments: the work folder (holding Sarvel.tar.gz), the process to wait for, the install root
# whose "Sarvel" is replaced, and the archive's signed SHA-256. Sarvel starts it as
# "/bin/bash install.sh …", so a temporary folder mounted without exec rights still works.
# Every step goes to the updater log, and each run ends with exactly one outcome line.
#
# "$ROOT/Sarvel", the name every launcher starts, is a link to a copy in a folder of its own
# beside it (".Sarvel-copy.XXXXXXXX"). The new copy is staged whole in a new folder, then the
# link is pointed at it by one rename: a kill at any step leaves the link on a whole copy, old
# or new, and nothing has to be repaired before Sarvel starts again.
set -u
WORK="$1"
OLD_PID="$2"
ROOT="$3"
SHA256="${4:-}"
MOUNT="$WORK/mount"
LOG="${XDG_STATE_HOME:-$HOME/.local/state}/Sarvel/updater.log"
mkdir -p "$(dirname "$LOG")"
exec >>"$LOG" 2>&1
echo "--- $(date '+%Y-%m-%d %H:%M:%S') installing from $WORK"

# An older installer stopped between its two renames left no "Sarvel" but the old copy beside
# it: that copy goes back before anything else is touched.
recover_legacy() {
  if [ ! -e "$ROOT/Sarvel" ] && [ ! -L "$ROOT/Sarvel" ] && [ -d "$ROOT/.Sarvel-old" ]; then
    mv -T "$ROOT/.Sarvel-old" "$ROOT/Sarvel" && echo "put the old copy back"
  fi
}

# Every link inside the copy stays inside it.
links_stay_inside() {
  local top link target
  top="$(readlink -f "$1")" || return 1
  while IFS= read -r -d '' link; do
    target="$(readlink -m "$link")"
    case "$target" in
      "$top" | "$top"/*) ;;
      *) echo "refused $link: it points outside the new copy"; return 1 ;;
    esac
  done < <(find "$1" -type l -print0)
  return 0
}

# Only the process that runs Sarvel from this root is ever signalled, never a number reused by
# another program.
is_sarvel() {
  local exe
  exe="$(readlink -f "/proc/$1/exe" 2>/dev/null)" || return 1
  [ "$(basename "$exe")" = sarvel ] && [ "$(dirname "$(dirname "$exe")")" = "$(readlink -f "$ROOT")" ]
}

install_copy() {
  # The archive is still the one the signed checksum names.
  if [[ ! "$SHA256" =~ ^[0-9a-f]{64}$ ]] \
    || ! printf '%s  %s\n' "$SHA256" "$WORK/Sarvel.tar.gz" | sha256sum --status --strict -c -; then
    echo "signature check failed; kept the old copy"
    return
  fi
  mkdir -p "$MOUNT"
  if ! tar -xzf "$WORK/Sarvel.tar.gz" -C "$MOUNT"; then
    echo "couldn't open the download"
    return
  fi
  # The first real top-level folder (never a link to one) that holds an executable sarvel.
  local APP="" DIR
  for DIR in "$MOUNT"/*/; do
    DIR="${DIR%/}"
    [ -L "$DIR" ] && continue
    if [ -d "$DIR" ] && [ -f "$DIR/sarvel" ] && [ -x "$DIR/sarvel" ]; then APP="$DIR"; break; fi
  done
  if [ -z "$APP" ]; then
    echo "no app inside the download"
    return
  fi
  # A plain folder is made a link by Sarvel itself, in one step, before it starts this script;
  # replacing a folder here would take two renames.
  if [ -d "$ROOT/Sarvel" ] && [ ! -L "$ROOT/Sarvel" ]; then
    echo "$ROOT/Sarvel is a folder, not a link to a copy"
    echo "couldn't move the new copy into $ROOT; kept the old one"
    return
  fi
  # Staged inside the root, so the new copy is whole on the same file system before the link
  # moves: a move from the temporary folder may have to copy, and could stop halfway.
  local NEW
  if ! NEW="$(mktemp -d "$ROOT/.Sarvel-copy.XXXXXXXX")" || ! chmod 755 "$NEW"; then
    echo "couldn't move the new copy into $ROOT; kept the old one"
    return
  fi
  if ! cp -R --no-dereference "$APP/." "$NEW" || ! links_stay_inside "$NEW" \
    || ! (cd "$NEW" && sha256sum --strict -c SHA256SUMS); then
    echo "signature check failed; kept the old copy"
    return
  fi
  # The swap: a fresh link beside the old one, renamed over it (-T: never into a folder).
  if ! ln -sfT -- "$(basename "$NEW")" "$ROOT/.Sarvel-link" || ! mv -T "$ROOT/.Sarvel-link" "$ROOT/Sarvel"; then
    echo "couldn't move the new copy into $ROOT; kept the old one"
    return
  fi
  echo "installed"
}

# Removes every copy folder the link does not lead to (older copies, a staging a kill cut
# short), and what older installers left.
clean_root() {
  local copy
  for copy in "$ROOT"/.Sarvel-copy.*; do
    [ -e "$copy" ] || [ -L "$copy" ] || continue
    [ ! -L "$copy" ] && [ "$copy" -ef "$ROOT/Sarvel" ] && continue
    rm -rf -- "$copy"
  done
  rm -rf -- "$ROOT/.Sarvel-link" "$ROOT/.Sarvel-new"
  if [ -e "$ROOT/Sarvel" ]; then rm -rf -- "$ROOT/.Sarvel-old"; fi
}

case "$ROOT" in
  /*) ;;
  *) echo "couldn't move the new copy into $ROOT; kept the old one"; exit 1 ;;
esac
case "$(basename "$WORK")" in
  SarvelUpdate-*) ;;
  *) echo "couldn't open the download"; exit 1 ;;
esac

# Work folders an installer that was stopped never cleaned up: this user's own, older than an
# hour, never a link, never this one.
find "$(dirname "$WORK")" -mindepth 1 -maxdepth 1 -name 'SarvelUpdate-*' -type d -user "$(id -u)" -mmin +60 \
  ! -samefile "$WORK" -exec rm -rf -- {} + 2>/dev/null

# One installer at a time in a root: a second waits until the first has reopened Sarvel.
mkdir -p "$ROOT"
exec 9>>"$ROOT/.Sarvel-install.lock"
if ! flock -n 9; then
  echo "waiting for another installer"
  flock 9
fi
recover_legacy

# Wait up to 20 seconds for Sarvel to quit, then make sure it is gone.
if [[ "$OLD_PID" =~ ^[1-9][0-9]{0,9}$ ]]; then
  for _ in $(seq 1 40); do kill -0 "$OLD_PID" 2>/dev/null || break; sleep 0.5; done
  if kill -0 "$OLD_PID" 2>/dev/null && is_sarvel "$OLD_PID"; then
    kill -TERM "$OLD_PID" 2>/dev/null
    sleep 1
  fi
else
  echo "not a process id: $OLD_PID"
fi

install_copy

rm -rf -- "$WORK"
clean_root
# Reopen from the fixed place; after a failure this is the old copy. It must not keep the lock.
exec 9>&-
setsid -f "$ROOT/Sarvel/sarvel" </dev/null >/dev/null 2>&1
