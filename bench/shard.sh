#!/usr/bin/env bash
# Wall time of one sweep played whole with --jobs 4 against the same sweep as 4 shards (or
# --shards S) on 4 local GNU parallel workers (--jobs 1 each) plus their merge, which must
# print the same bytes.
#
#   bash bench/shard.sh [--binary PATH] [--matches N] [--shards S] [--repeat R] [--cores LIST]
#
# --cores pins every process to a CPU list (taskset -c), e.g. 2-5, so that both sides have the
# same four cores. Prints one line per repetition and the medians.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

binary=build/bench/hueland
matches=20
repeat=5
shards=4
cores=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --binary) binary=$2; shift 2 ;;
    --matches) matches=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --shards) shards=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    *) echo "shard.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
done
binary=$(realpath "$binary")
pin=()
[[ -n "$cores" ]] && pin=(taskset -c "$cores")
run=(--sweep first-kill=3:5,others-kill=2:3 --matches "$matches" --seed 4)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME=$work  # parallel's own files stay here

now() { date +%s.%N; }
whole_times=()
shard_times=()
merge_times=()
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
for ((r = 1; r <= repeat; r++)); do
  t0=$(now)
  "${pin[@]}" "$binary" simulate "${run[@]}" --jobs 4 > whole.csv
  t1=$(now)
  "${pin[@]}" parallel -j 4 "$binary" simulate "${run[@]}" --jobs 1 --shard "{}/$shards" '>' part-{}.jsonl ::: $(seq "$shards")
  t2=$(now)
  "${pin[@]}" "$binary" merge part-*.jsonl > merged.csv
  t3=$(now)
  cmp -s whole.csv merged.csv || { echo "shard.sh: the merged sweep differs from the whole one" >&2; exit 1; }
  whole_times+=("$(secs "$t0" "$t1")")
  shard_times+=("$(secs "$t1" "$t2")")
  merge_times+=("$(secs "$t2" "$t3")")
  echo "run $r: --jobs 4 ${whole_times[-1]} s; $shards shards ${shard_times[-1]} s, merge ${merge_times[-1]} s"
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "medians of $repeat runs, $((6 * matches)) matches: --jobs 4 $(median "${whole_times[@]}") s;" \
  "$shards shards $(median "${shard_times[@]}") s, merge $(median "${merge_times[@]}") s"
