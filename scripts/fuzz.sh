#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, with clang) in build/fuzz, replays every seed and every
# kept crash through each, then fuzzes each target for a few seconds. An input that makes a
# target fail is copied to fuzz/regressions/<target>/ so that it is replayed on every later
# run: commit it with the fix. Exits non-zero on any failure.
#
#   bash scripts/fuzz.sh [--seconds N]     fuzzing time per target (default 5; 0 only replays)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=5
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "fuzz.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
done
[[ $seconds =~ ^[0-9]+$ ]] || { echo "fuzz.sh: --seconds expects a whole number, got '$seconds'" >&2; exit 2; }

build=build/fuzz
jobs=$(nproc)
# Configured every time (it is quick): a target whose code has just landed joins then.
if [[ -f $build/build.ninja ]]; then
  cmake -S fuzz -B "$build" >/dev/null
else
  cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
cmake --build "$build" -j "$jobs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Every input of a run gets at most this long; an input that takes longer counts as a failure.
common=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=0)

mapfile -t targets <"$build/fuzzers.txt"
names=()
for target in "${targets[@]}"; do
  [[ -n $target ]] || continue
  name=${target#fuzz_}
  names+=("$name")
  corpus=fuzz/corpus/$name
  regressions=fuzz/regressions/$name
  [[ -d $corpus ]] || { echo "fuzz.sh: $target has no seed corpus in $corpus" >&2; exit 1; }

  # Replay: each seed and each kept crash once, one file per argument.
  inputs=("$corpus"/*)
  if [[ -d $regressions ]]; then
    shopt -s nullglob
    inputs+=("$regressions"/*)
    shopt -u nullglob
  fi
  if ! "$build/$target" "${common[@]}" "${inputs[@]}" >"$work/$name.replay.log" 2>&1; then
    echo "fuzz.sh: $target fails on a kept input:" >&2
    tail -n 40 "$work/$name.replay.log" >&2
    exit 1
  fi

  (( seconds > 0 )) || continue
  # New inputs go to a scratch corpus, so the repository keeps its small seed set.
  mkdir -p "$work/corpus/$name" "$work/artifacts/$name"
  if ! "$build/$target" "${common[@]}" -max_total_time="$seconds" \
      -artifact_prefix="$work/artifacts/$name/" "$work/corpus/$name" "$corpus" \
      >"$work/$name.fuzz.log" 2>&1; then
    mkdir -p "$regressions"
    kept=()
    for found in "$work/artifacts/$name"/*; do
      [[ -f $found ]] || continue
      cp "$found" "$regressions/"
      kept+=("$regressions/$(basename "$found")")
    done
    echo "fuzz.sh: $target failed; the input is kept as ${kept[*]:-"(no artifact written)"}:" >&2
    grep -E 'invariant broken|ERROR|SUMMARY|runtime error' "$work/$name.fuzz.log" | head -n 10 >&2 || true
    exit 1
  fi
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$work/$name.fuzz.log" | tail -n 1)
  echo "fuzz.sh: $target: ${runs:-?} runs in ${seconds} s, no failure"
done

echo "fuzz.sh: PASSED (libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer;" \
     "${#names[@]} targets: ${names[*]}; seeds and kept crashes replayed; ${seconds} s of fuzzing each)"
