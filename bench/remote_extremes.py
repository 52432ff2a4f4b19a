#!/usr/bin/env python3
"""The window while a remote-values server answers elimination steps at the 32-bit extremes.

Runs the real game on its own Xvfb screen (Mesa's software renderer) for 60 s of wall time,
its remote-values address pointed at a loopback server that answers first_kill and
others_kill with -2147483648 and 2147483647 (then the other way round). A match is autostarted
and nobody steers, so with the default steps the idle player goes out at the first elimination,
10 s after the 3 s countdown. Prints, per answer: the tuning lines the game logged, when the
match was seen in play and when it was seen over (the leaderboard gone: offer or results), and
the frame times from --frame-stats over the whole run (median, 99th percentile, longest, and
how many took over 50 ms).

usage: remote_extremes.py --game BIN [--seconds S]
"""

import argparse
import http.server
import json
import os
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
from window_test import Failure, Session, leaderboard_drawn  # noqa: E402

# The extremes both ways round, then the defaults as they would come from a server, for
# comparison on the same machine at the same time.
ANSWERS = [("-2147483648", "2147483647"), ("2147483647", "-2147483648"), ("10", "5")]


def serve(answer):
    body = json.dumps({"first_kill": answer[0], "others_kill": answer[1], "ad2adTime": "30"}).encode()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def run(args, answer):
    server = serve(answer)
    session = Session(argparse.Namespace(game=args.game, xvfb="Xvfb", xdotool="xdotool"))
    try:
        settings = session.path("settings.json")
        with open(settings, "w") as f:
            json.dump({"remoteValuesUrl": f"http://127.0.0.1:{server.server_port}/values"}, f)
        stats = session.path("frames.txt")
        session.start_game("--autostart", "--seed", "7", "--settings", settings,
                           "--data-dir", session.path("data"), "--frame-stats", stats)
        began = time.monotonic()
        in_play = over = None
        while time.monotonic() - began < args.seconds:
            drawn, _ = leaderboard_drawn(session.shot())
            now = time.monotonic() - began
            if drawn and in_play is None:
                in_play = now
            if not drawn and in_play is not None and over is None:
                over = now
            time.sleep(0.25)
        # SIGTERM is a quit to SDL: the game ends its loop and writes the frame stats.
        session.game.send_signal(signal.SIGTERM)
        log = session.wait_game(timeout=30)
        timeline = [float(line.split()[0]) for line in open(stats) if line.strip()]
        frames = sorted(timeline)
    finally:
        session.close()
        server.shutdown()
    tuning = [line for line in log.splitlines() if "KILL_SECONDS" in line or "AD2AD_TIME" in line]
    print(f"answer first_kill={answer[0]} others_kill={answer[1]}:")
    print(f"  tuning logged: {', '.join(tuning) or 'none'}")
    print(f"  match seen in play at {in_play:.1f} s" if in_play is not None else "  match never seen in play")
    print(f"  match seen over at {over:.1f} s" if over is not None else
          f"  match still running after {args.seconds:.0f} s")
    n = len(frames)
    print(f"  {n} frames in {sum(frames) / 1000:.1f} s: median {frames[n // 2]:.2f} ms, "
          f"99th percentile {frames[min(n - 1, n * 99 // 100)]:.2f} ms, longest {frames[-1]:.2f} ms, "
          f"{sum(ms > 50 for ms in frames)} over 50 ms")
    at, long = 0.0, []
    for i, ms in enumerate(timeline):
        at += ms
        if ms > 50:
            long.append(f"frame {i + 1} at {at / 1000:.1f} s: {ms:.0f} ms")
    if long:
        print(f"  over 50 ms: {'; '.join(long)}")
    return over is not None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    args = parser.parse_args()
    ok = True
    for answer in ANSWERS:
        try:
            ok = run(args, answer) and ok
        except Failure as failure:
            print(f"remote_extremes: {failure}", file=sys.stderr)
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
