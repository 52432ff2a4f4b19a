#!/usr/bin/env bash
# Builds the game (Release) and opens its window. Arguments go to the game, e.g.
#   bash scripts/play.sh --window 720x1280
#   bash scripts/play.sh simulate --help
# Where there is no display, it says so and plays one headless match in the terminal instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh

# Kept between runs, so a second start only rebuilds what changed. Tests and benchmarks are
# left out: a player does not need them.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DHUELAND_TESTS=OFF -DHUELAND_BENCH=OFF
cmake --build build/release -j "$(nproc)" --target hueland

game=build/release/hueland

# The window's options mean nothing to the simulator, so the match in the terminal plays
# with none; a fresh seed each time, named so that the match can be replayed.
play_in_terminal() {
  local seed=$(( $(date +%s%N) % 1000000 ))
  echo "play.sh: $1; here is one headless match in the terminal instead (replay it with: $game simulate --seed $seed)"
  exec "$game" simulate --seed "$seed"
}

# The modes, the help and the version need no display.
if [[ ${1:-} == simulate || ${1:-} == notifications || ${1:-} == merge ]]; then
  exec "$game" "$@"
fi
for arg in "$@"; do
  if [[ $arg == --help || $arg == -h || $arg == --version ]]; then exec "$game" "$@"; fi
done

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  play_in_terminal "no display (DISPLAY and WAYLAND_DISPLAY are unset)"
fi

# A display that is set but unreachable shows only when the game tries it: it then exits 1
# with its "no display" line. Its standard error still reaches the terminal as it comes.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
set +e
{ "$game" "$@" 2>&1 1>&3 3>&- | tee "$errors" >&2; status=${PIPESTATUS[0]}; } 3>&1
set -e
if [[ $status -eq 1 ]] && grep -q "no display" "$errors"; then
  rm -f "$errors"
  play_in_terminal "the display could not be opened"
fi
exit "$status"
