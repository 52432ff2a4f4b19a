#!/usr/bin/env bash
# Builds Hueland from scratch and runs every test suite twice: an optimised build with debug
# information, then the same under AddressSanitizer and UndefinedBehaviorSanitizer.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=$(nproc)
stage="installing dependencies"
finish() {
  local rc=$?
  if [[ $rc -eq 0 ]]; then
    echo "test.sh: PASSED (release and sanitizer builds)"
  else
    echo "test.sh: FAILED while ${stage} (exit code ${rc})" >&2
  fi
}
trap finish EXIT

bash scripts/install-deps.sh

# Configures a fresh build folder, builds it and runs its tests. Extra arguments go to cmake.
build_and_test() {
  local dir=$1
  shift
  stage="configuring ${dir}"
  rm -rf "$dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  stage="building ${dir}"
  cmake --build "$dir" -j "$jobs"
  stage="testing ${dir}"
  # A build that finds no tests is broken, not green.
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
}

build_and_test build/test

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build_and_test build/sanitize -DHUELAND_SANITIZE=ON
stage="fuzzing"; bash scripts/fuzz.sh
