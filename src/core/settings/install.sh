#!/bin/bash
# Installs a downloaded update once Sarvel has quit, then reopens it.
# Arguments: the work folder (holding Sarvel.tar.gz), the process to wait for, the install root
# whose "Sarvel" folder is replaced, and the archive's signed SHA-256. Sarvel starts it as
# "/bin/bash install.sh …", so a temporary folder mounted without exec rights still works.
# Every step goes to the updater log, and each run ends with exactly one outcome line.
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

# A run stopped between its two renames leaves no "Sarvel" but the old copy beside it: that copy
# goes back before anything else is touched.
recover() {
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
  # Staged inside the root, so the swap below is two renames on one file system: a move from
  # the temporary folder may have to copy, and could stop halfway.
  local STAGED="$ROOT/.Sarvel-new"
  rm -rf "$STAGED"
  if ! cp -R --no-dereference "$APP" "$STAGED" || ! links_stay_inside "$STAGED" \
    || ! (cd "$STAGED" && sha256sum --strict -c SHA256SUMS); then
    echo "signature check failed; kept the old copy"
    return
  fi
  # -T: never move into a folder that is still there.
  if [ -e "$ROOT/Sarvel" ] || [ -L "$ROOT/Sarvel" ]; then
    rm -rf "$ROOT/.Sarvel-old"
    if ! mv -T "$ROOT/Sarvel" "$ROOT/.Sarvel-old"; then
      echo "couldn't move the new copy into $ROOT; kept the old one"
      return
    fi
  fi
  if ! mv -T "$STAGED" "$ROOT/Sarvel"; then
    recover
    echo "couldn't move the new copy into $ROOT; kept the old one"
    return
  fi
  echo "installed"
}

case "$ROOT" in
  /*) ;;
  *) echo "couldn't move the new copy into $ROOT; kept the old one"; exit 1 ;;
esac
case "$(basename "$WORK")" in
  SarvelUpdate-*) ;;
  *) echo "couldn't open the download"; exit 1 ;;
esac

# One installer at a time in a root: a second waits until the first has reopened Sarvel.
mkdir -p "$ROOT"
exec 9>>"$ROOT/.Sarvel-install.lock"
if ! flock -n 9; then
  echo "waiting for another installer"
  flock 9
fi
trap 'recover; exit 1' TERM HUP INT
recover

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

rm -rf "$WORK" "$ROOT/.Sarvel-new"
[ -d "$ROOT/Sarvel" ] && rm -rf "$ROOT/.Sarvel-old"
# Reopen from the fixed place; after a failure this is the old copy. It must not keep the lock.
exec 9>&-
setsid -f "$ROOT/Sarvel/sarvel" </dev/null >/dev/null 2>&1
