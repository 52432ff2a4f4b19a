#!/usr/bin/env bash
# Builds Hueland from scratch and runs every test suite twice: an optimised build with debug
# information, then the same under AddressSanitizer and UndefinedBehaviorSanitizer.
# Exits non-zero on the first failure.
#
# Runs as root (also in a checkout under a folder only root may enter: the tests that give up
# root run a copy of the binary) or as an ordinary user, who needs sudo only for packages or
# the locale still missing. .ci/run does both on clean clones.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=$(nproc)
stage="installing dependencies"
finish() {
  local rc=$?
  if [[ $rc -eq 0 ]]; then
    echo "test.sh: PASSED (release, sanitizer, fuzzing and browser stages)"
  else
    echo "test.sh: FAILED while ${stage} (exit code ${rc})" >&2
  fi
}
trap finish EXIT

bash scripts/install-deps.sh --web

# The results table writes scores in the user's number format; its test needs a locale with
# a decimal comma, which minimal systems do not have.
stage="making the de_DE.UTF-8 locale"
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\{0,1\}8'; then
  as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  "${as_root[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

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

# The release stage also runs the real-window tests (label "window") under Xvfb.
build_and_test build/test
echo "test.sh: release build (unit suites, 1000 simulated matches, real-window tests under Xvfb): all tests passed"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build_and_test build/sanitize -DHUELAND_SANITIZE=ON
echo "test.sh: AddressSanitizer + UndefinedBehaviorSanitizer (+ LeakSanitizer) build (unit suites, 60 simulated matches): all tests passed"
stage="fuzzing"; bash scripts/fuzz.sh

# The browser build, built afresh and played in headless Chromium (scripts/web-test.sh).
stage="building and testing the browser version"
bash scripts/web-test.sh
echo "test.sh: browser build (menu, match, touch steering, saved name, remote values in headless Chromium): all tests passed"
