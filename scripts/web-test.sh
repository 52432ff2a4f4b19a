#!/usr/bin/env bash
# Builds the browser version from scratch and plays it in headless Chromium (tests/web).
# Needs the packages of `bash scripts/install-deps.sh --web`; the watch test compares with the
# native simulator of build/test or build/release (HUELAND_SIMULATOR names another). Prints
# one closing line, "browser: N passed, N failed", and exits non-zero when any test failed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

rm -rf build/web build/web-build
bash scripts/web.sh --build
# The driver exactly as pinned by the lock file; it brings no browser of its own.
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
(cd tests/web && node --test --test-concurrency=1 --test-reporter=tap ./) | tee "$log"
rc=${PIPESTATUS[0]}
set -e
passed=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$log" | tail -1)
failed=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$log" | tail -1)
echo "browser: ${passed:-0} passed, ${failed:-0} failed"
if [[ $rc -ne 0 || -z $passed || $passed -eq 0 ]]; then
  exit 1
fi
