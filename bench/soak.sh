#!/usr/bin/env bash
# Soak: plays many seeded matches in one simulator process and checks that it neither leaks
# nor grows. Meant for the sanitizer build (LeakSanitizer reports at exit, and the simulator's
# per-frame cell audit is always on), but works with any build.
#
#   bash bench/soak.sh [--binary PATH] [--matches N] [--checkpoint K] [--seed S]
#                      [--max-growth-kb KB]
#
# It samples the process's resident set from /proc every 0.1 s, notes it once K matches
# (default 100) have ended, and at the end compares the largest resident set seen after that
# point with the figure at K. Exits non-zero when the simulator fails (an audit failure, a
# match that never ends, a leak or sanitizer report) or when memory grew by more than
# --max-growth-kb (default 2048). Prints one line with the figures and a pass line.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

binary=build/sanitize/hueland
matches=10000
checkpoint=100
seed=1
max_growth_kb=2048

usage() { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; }
while [[ $# -gt 0 ]]; do
  case "$1" in
    --binary) binary=$2; shift 2 ;;
    --matches) matches=$2; shift 2 ;;
    --checkpoint) checkpoint=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --max-growth-kb) max_growth_kb=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "soak: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
done
for n in "$matches" "$checkpoint" "$max_growth_kb"; do
  [[ $n =~ ^[0-9]+$ ]] || { echo "soak: expected a whole number, got '$n'" >&2; exit 2; }
done
if (( checkpoint >= matches )); then
  echo "soak: --checkpoint ($checkpoint) must be below --matches ($matches)" >&2
  exit 2
fi
[[ -x $binary ]] || { echo "soak: no simulator at $binary (build it first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The ASan quarantine keeps freed blocks poisoned up to its size before reusing them, so the
# resident set climbs until it is full whether or not anything leaks. A small quarantine fills
# within the first matches and leaves real growth visible.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}:quarantine_size_mb=8
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || true; }

start=$(date +%s.%N)
# One process plays every match (--jobs 1): worker processes would each live a short while and
# hide a slow leak from the figures.
"$binary" simulate --jobs 1 --matches "$matches" --seed "$seed" >"$work/out" 2>"$work/err" &
pid=$!

at_checkpoint=""
peak_after=0
while kill -0 "$pid" 2>/dev/null; do
  rss=$(rss_kb "$pid")
  if [[ -n $rss ]]; then
    if [[ -z $at_checkpoint ]]; then
      # Results tables start with "Match N:"; counting them is cheap while the file is small.
      if (( $(grep -c '^Match ' "$work/out" || true) >= checkpoint )); then
        at_checkpoint=$rss
        peak_after=$rss
      fi
    elif (( rss > peak_after )); then
      peak_after=$rss
    fi
  fi
  sleep 0.1
done
rc=0
wait "$pid" || rc=$?
wall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')

if [[ $rc -ne 0 ]]; then
  echo "soak: FAILED, the simulator exited with code $rc; its last lines:" >&2
  tail -n 20 "$work/err" >&2
  exit 1
fi
if [[ -z $at_checkpoint ]]; then
  echo "soak: FAILED, the run ended before the resident set could be read at match $checkpoint" >&2
  exit 1
fi
summary=$(grep '^Summary:' "$work/out" || true)
growth=$(( peak_after - at_checkpoint ))
echo "soak: $matches matches in ${wall} s; resident set ${at_checkpoint} kB after match $checkpoint," \
     "at most ${peak_after} kB after it (growth ${growth} kB, limit ${max_growth_kb} kB)"
echo "soak: ${summary}"
if (( growth > max_growth_kb )); then
  echo "soak: FAILED, memory grew by ${growth} kB after match $checkpoint" >&2
  exit 1
fi
echo "soak: PASSED ($matches matches, no leak or audit failure, memory flat)"
