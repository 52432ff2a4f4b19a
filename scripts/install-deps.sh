#!/usr/bin/env bash
# Installs the Debian 12 packages Hueland needs to build, test and play. Installs only what is
# missing, so it is quick to run before every build.
#
#   bash scripts/install-deps.sh            build, test and desktop packages
#   bash scripts/install-deps.sh --desktop  the same (kept for callers that ask explicitly)
#   bash scripts/install-deps.sh --web      also the browser build and its tests (large)
set -euo pipefail

# Compiler, build tools, test and benchmark libraries, JSON for the settings files, OpenSSL
# for the tests' own HTTPS server and certificate authority, a D-Bus daemon for the
# tests' private bus with a stand-in notification service, and GNU parallel, the batch
# engine the sharded simulator runs are tested through.
build_packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libssl-dev libexpat1-dev
  clang libclang-rt-14-dev
  dbus-daemon parallel
)
# The desktop game: window and input, text, OpenGL, its font and fallback fonts with Chinese,
# Japanese and Korean letters and with emoji, the direction of Hebrew and Arabic within a line,
# remote values over HTTP(S), reminders through the
# desktop's notification service; ALSA only to silence its own console lines, X11 only to ask
# whether a window manager runs.
# Installed by default too, so that the play and test commands stay the same once the
# desktop window lands.
desktop_packages=(
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev libgl-dev fonts-dejavu-core fonts-droid-fallback fonts-symbola
  libcurl4-openssl-dev
  libfontconfig-dev libfribidi-dev libnotify-dev libpng-dev libasound2-dev libx11-dev
)
# The real-window tests and the install check: a virtual X screen drawn by Mesa's software
# renderer, input sent to it and window properties read from it, a window manager for
# fullscreen, the test driver, a comma locale for the number format, and the checkers and icon
# renderer of the installed files.
window_test_packages=(
  xvfb xauth xdotool x11-xserver-utils x11-utils openbox libgl1-mesa-dri locales python3 time
  librsvg2-bin desktop-file-utils appstream
)

# The browser build and its tests, only with --web (over a gigabyte): the WebAssembly compiler,
# the parser its optimiser loads, the browser the tests drive, and brotli for the page's
# files compressed at build time. Node.js and npm run those
# tests; they are added below only when missing, since the machine may carry its own Node.js.
web_packages=(
  emscripten node-acorn chromium brotli
)
web=false

for arg in "$@"; do
  case "$arg" in
    --desktop) ;;
    --web) web=true ;;
    -h|--help)
      sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "install-deps: unknown option '$arg' (try --help)" >&2
      exit 2
      ;;
  esac
done

# dpkg -s also answers for packages that were removed but left their config behind, so look
# at the status line, not just the exit code.
is_installed() {
  local status
  status=$(dpkg -s "$1" 2>/dev/null) || return 1
  grep -qx 'Status: install ok installed' <<<"$status"
}

missing=()
for pkg in "${build_packages[@]}" "${desktop_packages[@]}" "${window_test_packages[@]}"; do
  is_installed "$pkg" || missing+=("$pkg")
done
if $web; then
  for pkg in "${web_packages[@]}"; do
    is_installed "$pkg" || missing+=("$pkg")
  done
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
fi

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "install-deps: all packages already installed"
  exit 0
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
# env, because sudo drops the caller's environment.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
