#!/usr/bin/env bash
# A real disk fault on a real campaign: the autopilot plays the whole campaign while strace makes
# one sync of the save file fail with EIO (as a failing disk's fdatasync does), at several
# moments of the run. Each faulted run's save must end as a clean run's does: every completion,
# coin and purchase kept, nothing twice. The store retries a commit whose sync failed; this
# checks it on the real binary and the real file system, outside the test's file-layer seam.
#
#   tools/store/sync_fault_campaign.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build/ci; RUNS (default 6) faulted runs, each failing one sync, spread
# over the syncs the clean run made. Needs strace (apt-get install strace). Exit status 0 when
# every faulted run kept what the clean run saved.
set -euo pipefail

build=${1:-build/ci}
runs=${2:-6}
game="$build/app/stuntline"
if [ ! -x "$game" ]; then
  echo "sync-fault: no game at $game (build it first)" >&2
  exit 2
fi
if ! command -v strace >/dev/null; then
  echo "sync-fault: needs strace (apt-get install strace)" >&2
  exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/sl_sync_fault.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
printf 'store dump\nquit\n' > "$scratch/dump.script"

# The save as the game reads it back (`store dump` prints one JSON line): "KEY VALUE" per entry,
# sorted.
dump_save() {
  "$game" --headless --offline --save "$1" --script "$scratch/dump.script" 2>/dev/null |
    python3 -c 'import json, sys
for line in sys.stdin:
    if line.startswith("{\"store\""):
        for key, value in sorted(json.loads(line)["store"].items()):
            print(key, value)'
}

# SQLite syncs with fdatasync on Linux; fsync is traced too in case a build uses it.
syscalls=fdatasync,fsync

echo "sync-fault: clean campaign"
strace -f -qq -c -U name,calls -e trace=$syscalls -o "$scratch/count.txt" \
  "$game" --headless --offline --autoplay --save "$scratch/clean.db" > "$scratch/clean.out" 2>&1
syncs=$(awk '$1 == "fdatasync" || $1 == "fsync" { n += $2 } END { print n + 0 }' "$scratch/count.txt")
dump_save "$scratch/clean.db" > "$scratch/clean.dump"
entries=$(wc -l < "$scratch/clean.dump")
echo "sync-fault: the clean campaign made $syncs syncs and saved $entries entries"
if [ "$syncs" -lt 2 ] || [ "$entries" -lt 1 ]; then
  echo "sync-fault: the clean run saved nothing to compare with" >&2
  cat "$scratch/clean.out" >&2
  exit 1
fi

failed=0
for ((k = 1; k <= runs; k++)); do
  # The k-th of `runs` points spread over the run's syncs (never the first: that one opens the
  # file, where a failure is an environment error the store plays on through by design).
  at=$(( 1 + k * (syncs - 1) / (runs + 1) ))
  [ "$at" -lt 2 ] && at=2
  save="$scratch/fault$k.db"
  strace -f -qq -e trace=$syscalls -e inject=$syscalls:error=EIO:when=$at \
    -o "$scratch/fault$k.trace" \
    "$game" --headless --offline --autoplay --save "$save" > "$scratch/fault$k.out" 2>&1 || true
  injected=$(grep -c 'INJECTED' "$scratch/fault$k.trace" || true)
  retried=$(grep -c 'trying again' "$scratch/fault$k.out" || true)
  # A checkpoint's sync (at a scene load) failing loses nothing: it is tried at the next load.
  checkpoints=$(grep -c 'checkpoint of .* did not finish' "$scratch/fault$k.out" || true)
  dump_save "$save" > "$scratch/fault$k.dump"
  if cmp -s "$scratch/clean.dump" "$scratch/fault$k.dump"; then
    verdict="kept"
  else
    verdict="LOST"
    failed=1
    diff "$scratch/clean.dump" "$scratch/fault$k.dump" | sed 's/^/    /' | head -20
  fi
  echo "sync-fault: run $k: sync $at of $syncs failed (injected $injected); commits retried $retried, checkpoints put off $checkpoints: $verdict"
done

if [ "$failed" -ne 0 ]; then
  echo "sync-fault: a faulted run lost what the clean run saved" >&2
  exit 1
fi
echo "sync-fault: every faulted run kept all $entries entries of the clean run"
