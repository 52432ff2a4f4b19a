#!/usr/bin/env bash
# Measures the windowed game under Xvfb with Mesa's software renderer (llvmpipe), at the
# default window size: frame time (median and 99th percentile over 600 frames of match play),
# paint bytes sent to the GPU per frame against a full 1024 x 1024 x 4 canvas upload, and the
# peak resident memory. Builds build/bench-window (Release) first.
#
#   bash bench/window.sh [--seed N] [--frames N]
#
# The match is autostarted and nobody steers, so the player's pawn goes out at the first
# elimination, 10 s into play: the figures cover those 10 s, after the 3-second countdown.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seed=7
frames=2000
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seed) seed=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "window.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
done

build=build/bench-window
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHUELAND_TESTS=OFF -DHUELAND_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target hueland >/dev/null

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private screen; Xvfb writes its number to the pipe once it accepts clients.
exec {fd}> >(cat >"$work/display")
Xvfb -displayfd "$fd" -screen 0 1080x1920x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec {fd}>&-
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || { echo "window.sh: Xvfb did not start" >&2; exit 1; }

DISPLAY=:$(tr -d '\n' <"$work/display") SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 \
  XDG_RUNTIME_DIR=$work /usr/bin/time -v -o "$work/time.txt" \
  "$build/hueland" --autostart --seed "$seed" --frames "$frames" --data-dir "$work/data" \
  --frame-stats "$work/frames.txt" 2>"$work/game.log" || {
    echo "window.sh: the game failed:" >&2
    cat "$work/game.log" >&2
    exit 1
  }

# The main menu paints nothing, so it should send nothing.
DISPLAY=:$(tr -d '\n' <"$work/display") SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 \
  XDG_RUNTIME_DIR=$work "$build/hueland" --seed "$seed" --frames 300 --data-dir "$work/data" \
  --frame-stats "$work/menu.txt" 2>>"$work/game.log"

python3 - "$work/frames.txt" "$work/time.txt" "$work/menu.txt" <<'EOF'
import sys

frames = [tuple(float(v) for v in line.split()) for line in open(sys.argv[1]) if line.strip()]
# The countdown ends 3 s in; the first elimination comes 10 s later.
elapsed, play = 0.0, []
for ms, sent in frames:
    elapsed += ms
    if 3000 < elapsed <= 13000:
        play.append((ms, sent))
if len(play) < 600:
    sys.exit(f"window.sh: only {len(play)} frames of play; raise --frames")
window = sorted(ms for ms, _ in play[:600])
full = 1024 * 1024 * 4
uploads = [b for _, b in play]
rss_kb = next(int(line.split()[-1]) for line in open(sys.argv[2]) if "Maximum resident set size" in line)
print(f"frames of play: {len(play)} ({sum(ms for ms, _ in play) / 1000:.1f} s)")
print(f"frame time over 600 frames: median {window[299]:.2f} ms, 99th percentile {window[593]:.2f} ms")
print(f"GPU upload per frame: mean {sum(uploads) / len(uploads) / 1024:.1f} KiB = "
      f"{100 * sum(uploads) / len(uploads) / full:.2f} % of a full canvas; "
      f"frames with nothing sent {100 * sum(b == 0 for b in uploads) / len(uploads):.0f} %; "
      f"largest {max(uploads) / 1024:.1f} KiB")
print(f"peak resident memory: {rss_kb / 1024:.0f} MB")
menu = [float(line.split()[1]) for line in open(sys.argv[3]) if line.strip()]
print(f"main menu: {sum(b > 0 for b in menu)} of {len(menu)} frames sent paint, "
      f"{sum(menu) / 1024:.1f} KiB in all")
EOF
