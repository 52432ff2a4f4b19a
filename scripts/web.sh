#!/usr/bin/env bash
# Builds the browser version with Debian's emscripten (in build/web-build/), stages the page's
# files alone into build/web/ (the page, the game, its settings, manifest, icons and service
# worker, each text file with a gzip and a brotli copy), then serves that folder only.
#
#   bash scripts/web.sh            build, then serve on http://localhost:8080/ (PORT=... to change)
#   bash scripts/web.sh --build    build only
#   HOST=0.0.0.0 bash scripts/web.sh   serve to phones on the same network too
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_only=false
for arg in "$@"; do
  case "$arg" in
    --build) build_only=true ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$arg' (try --help)" >&2; exit 2 ;;
  esac
done

if ! command -v emcmake >/dev/null 2>&1; then
  echo "web.sh: emscripten is missing; run: bash scripts/install-deps.sh --web" >&2
  exit 1
fi
# Debian's emscripten finds its JavaScript optimiser's parser among the system's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Its cache lives in /usr/share. Debian ships it complete and frozen (read only, never built
# into), so any user builds from it as it is; an empty cache of one's own would fail there.
# Only an unfrozen cache this user cannot write needs a place of its own to build into.
if [[ ! -w /usr/share/emscripten/cache ]] &&
    ! grep -qs '^FROZEN_CACHE *= *True' "${EM_CONFIG:-/usr/share/emscripten/.emscripten}"; then
  export EM_CACHE=${EM_CACHE:-$HOME/.cache/hueland-emscripten}
fi

tree=build/web-build
out=build/web
emcmake cmake -S web -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tree" -j "${JOBS:-$(nproc)}"
python3 web/site.py "$tree" "$out"
echo "web.sh: built $out/index.html"
$build_only && exit 0

host=${HOST:-127.0.0.1}
port=${PORT:-8080}
echo "web.sh: serving $out on http://localhost:${port}/ (Ctrl-C stops)"
if [[ $host != 127.0.0.1 ]]; then
  echo "web.sh: on a phone on the same network open http://<this computer's address>:${port}/"
fi
exec python3 web/serve.py "$out" --host "$host" --port "$port"
