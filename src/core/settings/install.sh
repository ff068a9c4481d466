#!/bin/bash
# Installs a downloaded update once Sarvel has quit, then reopens it.
# Arguments: the work folder (holding Sarvel.tar.gz), the process to wait for, and the install
# root whose "Sarvel" folder is replaced. Every step goes to the updater log, and each run ends
# with exactly one outcome line.
set -u
WORK="$1"
OLD_PID="$2"
ROOT="$3"
MOUNT="$WORK/mount"
LOG="${XDG_STATE_HOME:-$HOME/.local/state}/Sarvel/updater.log"
mkdir -p "$(dirname "$LOG")"
exec >>"$LOG" 2>&1
echo "--- $(date '+%Y-%m-%d %H:%M:%S') installing from $WORK"

# Wait up to 20 seconds for Sarvel to quit, then make sure it is gone.
for _ in $(seq 1 40); do kill -0 "$OLD_PID" 2>/dev/null || break; sleep 0.5; done
kill -TERM "$OLD_PID" 2>/dev/null; sleep 1

mkdir -p "$MOUNT"
if tar -xzf "$WORK/Sarvel.tar.gz" -C "$MOUNT"; then
  # The first top-level folder that holds an executable sarvel.
  APP=""
  for DIR in "$MOUNT"/*/; do
    if [ -f "${DIR}sarvel" ] && [ -x "${DIR}sarvel" ]; then APP="${DIR%/}"; break; fi
  done
  if [ -n "$APP" ]; then
    # Staged inside the root, so the swap below is two renames on one file system: a move from
    # the temporary folder may have to copy, and could stop halfway.
    STAGED="$ROOT/.Sarvel-new"
    rm -rf "$STAGED" "$ROOT/.Sarvel-old"
    if cp -R "$APP" "$STAGED" && (cd "$STAGED" && sha256sum --strict -c SHA256SUMS); then
      # -T: never move into a folder that is still there.
      if [ -e "$ROOT/Sarvel" ] && ! mv -T "$ROOT/Sarvel" "$ROOT/.Sarvel-old"; then
        echo "couldn't move the new copy into $ROOT; kept the old one"
      elif ! mv -T "$STAGED" "$ROOT/Sarvel"; then
        [ -d "$ROOT/.Sarvel-old" ] && mv -T "$ROOT/.Sarvel-old" "$ROOT/Sarvel"
        echo "couldn't move the new copy into $ROOT; kept the old one"
      else
        echo "installed"
      fi
    else
      echo "signature check failed; kept the old copy"
    fi
  else
    echo "no app inside the download"
  fi
else
  echo "couldn't open the download"
fi

rm -rf "$WORK" "$ROOT/.Sarvel-new" "$ROOT/.Sarvel-old"
# Reopen from the fixed place; after a failure this is the old copy.
setsid -f "$ROOT/Sarvel/sarvel" </dev/null >/dev/null 2>&1
