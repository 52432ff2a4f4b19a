#!/usr/bin/env bash
# Builds the game (Release) and starts it. Arguments go to the game, e.g.
#   bash scripts/play.sh simulate --help
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh

# Kept between runs, so a second start only rebuilds what changed. Tests and benchmarks are
# left out: a player does not need them.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DHUELAND_TESTS=OFF -DHUELAND_BENCH=OFF
cmake --build build/release -j "$(nproc)" --target hueland

exec build/release/hueland "$@"
