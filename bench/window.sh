#!/usr/bin/env bash
# Measures the windowed game under Xvfb with Mesa's software renderer (llvmpipe), at the
# default window size, over a whole match: the countdown, 60 s of play, the player's
# elimination, the second-chance offer and the results screen. Frame time (median, 99th
# percentile and maximum, over all frames and per part of the match, and every frame over
# 33 ms), paint bytes sent to the GPU per frame against a full 1024 x 1024 x 4 canvas upload,
# and the peak resident memory. Builds build/bench-window (Release) first.
#
#   bash bench/window.sh [--seed N] [--play SECONDS] [--binary FILE]
#
# --binary measures that build of the game instead (another commit's, side by side).
# The match is autostarted and nobody steers. A loopback server hands the game remote values
# that put the first elimination --play seconds after the countdown (default 60), which takes
# the idle player out; the game plays on a fixed 1/60 s step (--fixed-step), so frame n is at
# n / 60 s of game time whatever the frames cost, and the parts of the match are known.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seed=7
play=60
binary=
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seed) seed=$2; shift 2 ;;
    --play) play=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "window.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
done

if [[ -z $binary ]]; then
  build=build/bench-window
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHUELAND_TESTS=OFF -DHUELAND_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target hueland >/dev/null
  binary=$build/hueland
fi

work=$(mktemp -d)
xvfb_pid=
server_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The remote values: the first step --play seconds, the later ones 5 s.
python3 - "$work/port" "$play" <<'EOF' &
import http.server, json, sys
body = json.dumps({"first_kill": sys.argv[2], "others_kill": "5", "ad2adTime": "60"}).encode()
class Values(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Values)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
import os
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
server.serve_forever()
EOF
server_pid=$!
for _ in $(seq 100); do
  [[ -s $work/port ]] && break
  sleep 0.1
done
[[ -s $work/port ]] || { echo "window.sh: the values server did not start" >&2; exit 1; }
python3 - data/settings.json "$work/settings.json" "http://127.0.0.1:$(cat "$work/port")/values" <<'EOF'
import json, sys
s = json.load(open(sys.argv[1]))
s["remoteValuesUrl"] = sys.argv[3]
json.dump(s, open(sys.argv[2], "w"))
EOF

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

# Countdown, play, the offer (5 s) and 8 s of results.
frames=$(( (3 + play + 5 + 8) * 60 ))
DISPLAY=:$(tr -d '\n' <"$work/display") SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 \
  XDG_RUNTIME_DIR=$work /usr/bin/time -v -o "$work/time.txt" \
  "$binary" --autostart --seed "$seed" --fixed-step --frames "$frames" --data-dir "$work/data" \
  --settings "$work/settings.json" --frame-stats "$work/frames.txt" 2>"$work/game.log" || {
    echo "window.sh: the game failed:" >&2
    cat "$work/game.log" >&2
    exit 1
  }

# The main menu paints nothing, so it should send nothing.
DISPLAY=:$(tr -d '\n' <"$work/display") SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 \
  XDG_RUNTIME_DIR=$work "$binary" --seed "$seed" --frames 300 --data-dir "$work/data" \
  --frame-stats "$work/menu.txt" 2>>"$work/game.log"

python3 - "$work/frames.txt" "$work/time.txt" "$work/menu.txt" "$play" "$work/game.log" <<'EOF'
import re
import sys

frames = [tuple(float(v) for v in line.split()) for line in open(sys.argv[1]) if line.strip()]
play = float(sys.argv[4])
log = open(sys.argv[5]).read()
if "FIRST_ONE_KILL_SECONDS" not in log and "first_kill" not in log:
    print("note: the game's log does not show the remote values being applied")

def stats(ms):
    s = sorted(ms)
    return (f"median {s[len(s) // 2]:.2f} ms, 99th percentile {s[min(len(s) - 1, int(len(s) * 0.99))]:.2f} ms, "
            f"max {s[-1]:.2f} ms over {len(s)} frames")

# Frame n runs at game time n / 60 s: the countdown ends at 3 s, the first elimination at 3 + play.
parts = [("countdown", 0.0, 3.0), ("play", 3.0, 3.0 + play), ("offer and results", 3.0 + play, 1e9)]
print(f"whole run: {stats([ms for ms, _ in frames])}")
prepared = re.search(r"first picture was prepared in (\d+) ms", log)
print("before the window shows, the first draw (the driver's programs, the whole ground): " +
      (f"{prepared.group(1)} ms" if prepared else "not reported"))
print(f"  the first frame on the screen: {frames[0][0]:.2f} ms")
print(f"  every frame after it: {stats([ms for ms, _ in frames[1:]])}")
for name, t0, t1 in parts:
    ms = [f[0] for n, f in enumerate(frames) if n > 0 and t0 <= n / 60.0 < t1]
    if ms:
        print(f"  {name}: {stats(ms)}")
slow = [(n, ms) for n, (ms, _) in enumerate(frames) if ms > 33.0]
print(f"frames over 33 ms, the first included: {len(slow)}" +
      ("" if not slow else " (" + ", ".join(f"frame {n} at {n / 60:.2f} s: {ms:.1f} ms" for n, ms in slow[:12]) + ")"))
full = 1024 * 1024 * 4
uploads = [b for n, (_, b) in enumerate(frames) if 3.0 <= n / 60.0 < 3.0 + play]
rss_kb = next(int(line.split()[-1]) for line in open(sys.argv[2]) if "Maximum resident set size" in line)
print(f"GPU upload per frame of play: mean {sum(uploads) / len(uploads) / 1024:.1f} KiB = "
      f"{100 * sum(uploads) / len(uploads) / full:.2f} % of a full canvas; "
      f"frames with nothing sent {100 * sum(b == 0 for b in uploads) / len(uploads):.0f} %; "
      f"largest {max(uploads) / 1024:.1f} KiB")
print(f"peak resident memory: {rss_kb / 1024:.0f} MB")
menu = [float(line.split()[1]) for line in open(sys.argv[3]) if line.strip()]
print(f"main menu: {sum(b > 0 for b in menu)} of {len(menu)} frames sent paint, "
      f"{sum(menu) / 1024:.1f} KiB in all")
EOF
