#!/usr/bin/env python3
"""Real-window tests: the game binary on its own Xvfb screen, drawn by Mesa's software renderer.

Each case starts a private X server (so cases can run side by side), plays the game there and
checks what a person would see, in the game's screenshots or the live screen:

  menu       the main menu: title, menu text and the pawn in the chosen colour
  match      a match a few seconds after autostart: pawns' paint on the ground, leaderboard;
             the window carries the game's icon
  drag-right a real mouse drag to the right drives the pawn right (its trail lies to its left)
  drag-up    a real mouse drag upward drives the pawn away (its trail lies below it)
  name       a name typed into the name field is stored, and shows again after a restart
  install    `cmake --install` lays out every file, valid, and the installed game finds its
             settings from where it is installed
  fullscreen `--fullscreen` fills the screen, with no window manager to ask, and F11 goes
             back to the 540 x 960 window and out to the whole screen again
  fullscreen-wm the same under a window manager (Openbox), and the window comes back from
             fullscreen exactly where it was, round trip after round trip
  pause      minimised by the window manager (Openbox) mid-match, the game stops behind the
             pause screen, game time stands still, and Resume plays on once it is restored
  wide-board on a small sideways phone's window the player's two-digit percentage on the
             leaderboard stays clear of its "YOU" tag
  tall-board the same on a tall phone's window upright
  narrow-board the same on a window taller and narrower than any phone
  watch      `hueland --watch 5:3` ends on the results table `hueland simulate --seed 5
             --matches 3` prints for match 3, byte for byte, and a screenshot asked for
             with more frames than the match lasts is its last picture

The game says where its controls are and what it shows (--dump-layout), so the cases press
controls by name and wait for what the game reports, on a fixed game step (--fixed-step) where
time matters, instead of searching colours, clicking at offsets or sleeping.
  screenshot not a test: steers through a few seconds of a match and saves the window as
             it is on the screen to --out (the README's picture)

usage: window_test.py --game BIN [--xvfb XVFB] [--xdotool XDOTOOL] [--build-dir DIR] CASE
"""

import argparse
import array
import json
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from picture import hue_class, hue_of, read_png, read_xwd  # noqa: E402

# The pawn colours of the scene, as hues (degrees): cherry, cobalt, leaf, sunflower, violet,
# tangerine, teal, bubblegum.
PAWN_COLOURS = [(0.75, 0.04, 0.17), (0.36, 0.46, 1.00), (0.15, 0.71, 0.47), (0.90, 0.73, 0.03),
                (0.37, 0.16, 0.86), (0.77, 0.42, 0.00), (0.19, 0.85, 1.00), (1.00, 0.47, 0.76)]
PAWN_HUES = [hue_of(*c) for c in PAWN_COLOURS]
COLOUR_NAMES = ["cherry", "cobalt", "leaf", "sunflower", "violet", "tangerine", "teal", "bubblegum"]


def card_region(x, y, w, h):
    """A picture of the menu card as a screen region (shares, y from the top).

    The card fills (0.06, 0.03, 0.88, 0.41) of the window with y upward, as the scene lays
    it out; the colour swatch, which is no control, and the name field's picture are shares
    of it.
    """
    left, bottom = 0.06 + 0.88 * x, 0.03 + 0.41 * y
    return (left, 1 - (bottom + 0.41 * h), left + 0.88 * w, 1 - bottom)


TITLE = (0.14, 0.05, 0.86, 0.145)
CARD = (0.06, 0.56, 0.94, 0.97)
NAME_FIELD = card_region(0.08, 0.80, 0.84, 0.15)
SWATCH = card_region(0.3, 0.61, 0.4, 0.14)
# Where the pawn stands: the camera looks at it from behind and above.
PAWN = (0.42, 0.34, 0.58, 0.56)


def leaderboard_row(i):
    """Body of leaderboard row i (0 = top): the row rectangle's left 27 %, y from the top."""
    top = 1 - (0.955 - 0.042 * i + 0.036)
    left = 0.025
    return (left + 0.95 * 0.01, top + 0.004, left + 0.95 * 0.26, top + 0.032)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def read_screen(path):
    """What the game last reported of its screen (--dump-layout), or None before it has."""
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def find_control(screen, name):
    return next((c for c in (screen or {}).get("controls", []) if c["name"] == name), None)


def region_of(control, width, height):
    """A control's rectangle (window points) as shares of the window, y from the top."""
    return (control["x"] / width, control["y"] / height,
            (control["x"] + control["w"]) / width, (control["y"] + control["h"]) / height)


class Display:
    """A private Xvfb screen, portrait, with its frame buffer readable as a file."""

    def __init__(self, xvfb, workdir, size="1080x1920"):
        self.fbdir = os.path.join(workdir, "fb")
        os.makedirs(self.fbdir)
        self.log = os.path.join(workdir, "xvfb.log")
        read_end, write_end = os.pipe()
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen(
                [xvfb, "-displayfd", str(write_end), "-screen", "0", size + "x24", "-nolisten", "tcp",
                 "-fbdir", self.fbdir, "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip().isdigit():
            self.close()
            with open(self.log, encoding="utf-8", errors="replace") as log:
                err = log.read()[-2000:]
            raise Failure(f"Xvfb did not start: {err.strip() or 'no display number'}")
        self.name = ":" + number.decode().strip()

    def screen(self):
        return read_xwd(os.path.join(self.fbdir, "Xvfb_screen0"))

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Session:
    def __init__(self, args):
        self.args = args
        self.workdir = tempfile.mkdtemp(prefix="hueland-window-")
        self.display = Display(args.xvfb, self.workdir, SCREENS.get(args.case, "1080x1920"))
        runtime = os.path.join(self.workdir, "run")
        os.makedirs(runtime, mode=0o700)
        self.env = dict(os.environ)
        for key in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            self.env.pop(key, None)
        self.env.update({
            "DISPLAY": self.display.name,
            "SDL_VIDEODRIVER": "x11",  # never an off-screen fallback: the test is about X
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "XDG_RUNTIME_DIR": runtime,
            "XDG_DATA_HOME": os.path.join(self.workdir, "xdg-data"),
        })
        self.game = None
        self.wm = None

    def path(self, name):
        return os.path.join(self.workdir, name)

    def run_game(self, *game_args, timeout=90, game=None, output=False):
        """Runs the game to its end (with --frames), returns its standard error (and output)."""
        try:
            done = subprocess.run([game or self.args.game, *game_args], env=self.env,
                                  capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"hueland {' '.join(game_args)} did not finish within {timeout} s")
        err = done.stderr.decode(errors="replace")
        check(done.returncode == 0, f"hueland {' '.join(game_args)} exited {done.returncode}:\n{err}")
        return (err, done.stdout.decode(errors="replace")) if output else err

    def start_game(self, *game_args):
        # A file, not a pipe: a pipe nobody reads would stall the game once full.
        self.game_log = open(self.path("game.log"), "w+b")
        self.layout = self.path("layout.json")
        if os.path.exists(self.layout):
            os.remove(self.layout)
        self.game = subprocess.Popen([self.args.game, *game_args, "--dump-layout", self.layout], env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=self.game_log)
        found = self.xdotool("search", "--sync", "--onlyvisible", "--name", "^Hueland$", timeout=30)
        self.window = found.split()[0]
        self.x, self.y, self.width, self.height = self.geometry()

    def geometry(self):
        """The game window's place and size on the screen: x, y, width, height."""
        g = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", self.window).split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def wait_geometry(self, what, wanted, timeout=10):
        """Waits for the window's (x, y, width, height); a None in `wanted` takes any value."""
        deadline = time.monotonic() + timeout
        while True:
            got = self.geometry()
            if all(w is None or w == g for w, g in zip(wanted, got)):
                self.x, self.y, self.width, self.height = got
                return
            check(time.monotonic() < deadline, f"{what}: the window is at {got}, not {wanted}")
            time.sleep(0.05)

    def start_window_manager(self):
        ready = self.path("wm-ready")
        self.env["XDG_CONFIG_HOME"] = self.path("config")  # its defaults, not the user's
        self.wm_log = open(self.path("wm.log"), "wb")
        self.wm = subprocess.Popen([self.args.openbox, "--startup", f"touch {ready}"], env=self.env,
                                   stdout=self.wm_log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while not os.path.exists(ready):
            check(self.wm.poll() is None, f"openbox exited {self.wm.returncode}")
            check(time.monotonic() < deadline, "openbox did not start within 20 s")
            time.sleep(0.05)

    def wait_game(self, timeout=20):
        try:
            rc = self.game.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the game did not quit within {timeout} s")
        self.game_log.seek(0)
        err = self.game_log.read().decode(errors="replace")
        self.game_log.close()
        self.game = None
        check(rc == 0, f"the game exited {rc}:\n{err}")
        return err

    def xdotool(self, *words, timeout=15):
        try:
            done = subprocess.run([self.args.xdotool, *words], env=self.env, capture_output=True,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"xdotool {' '.join(words)}: no answer within {timeout} s")
        check(done.returncode == 0,
              f"xdotool {' '.join(words)} failed: {done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode()

    def bind_key(self, *keysyms):
        """Puts keysyms on an unused key of the X keyboard map."""
        rc, out = tool_output(self.args.xmodmap, "-display", self.display.name, "-pke")
        check(rc == 0, f"xmodmap -pke failed:\n{out}")
        free = [line.split()[1] for line in out.splitlines()
                if line.startswith("keycode") and line.rstrip().endswith("=")]
        check(free, "no unused key in the keyboard map")
        rc, out = tool_output(self.args.xmodmap, "-display", self.display.name, "-e",
                              f"keycode {free[0]} = {' '.join(keysyms)}")
        check(rc == 0, f"xmodmap could not bind {keysyms}:\n{out}")
        time.sleep(0.3)

    def wait_screen(self, what, predicate, timeout=30):
        """Waits until what the game reports of its screen satisfies `predicate`."""
        deadline = time.monotonic() + timeout
        screen = None
        while time.monotonic() < deadline:
            check(self.game.poll() is None, f"the game exited while waiting for {what}")
            screen = read_screen(self.layout)
            if screen is not None and predicate(screen):
                return screen
            time.sleep(0.02)
        raise Failure(f"gave up waiting for {what} after {timeout} s (last reported: {screen})")

    def control(self, name, timeout=30):
        return find_control(self.wait_screen(f"the {name} control", lambda sc: find_control(sc, name),
                                             timeout), name)

    def press(self, name):
        """Clicks the middle of the named control, once it takes a click (a new screen's
        buttons settle for a moment)."""
        c = find_control(self.wait_screen(f"the {name} control, ready", lambda sc: (find_control(sc, name) or {})
                                          .get("ready", False)), name)
        self.xdotool("mousemove", "--window", self.window, str(int(c["x"] + c["w"] / 2)),
                     str(int(c["y"] + c["h"] / 2)), "click", "1")

    def play_until(self, seconds, timeout=60):
        """Waits until `seconds` of game time have passed."""
        return self.wait_screen(f"{seconds} s of game time", lambda sc: sc["seconds"] >= seconds, timeout)

    def point(self, fx, fy):
        """Window position from shares of the window, y from the top, as xdotool wants it."""
        return str(int(fx * self.width)), str(int(fy * self.height))

    def shot(self, name=None):
        """The game window as it is on the screen now; kept as name.png if named."""
        picture = self.display.screen().crop(self.x, self.y, self.width, self.height)
        if name:
            picture.save_png(self.path(name + ".png"))
        return picture

    def close(self):
        if self.game is not None and self.game.poll() is None:
            self.game.send_signal(signal.SIGTERM)
            try:
                self.game.wait(10)
            except subprocess.TimeoutExpired:
                self.game.kill()
                self.game.wait()
            self.game_log.close()
        if self.wm is not None:
            self.wm.terminate()
            self.wm.wait(10)
            self.wm_log.close()
        self.display.close()
        if os.environ.get("HUELAND_KEEP_WINDOW_TEST") is None:
            shutil.rmtree(self.workdir, ignore_errors=True)
        else:
            print(f"pictures kept in {self.workdir}")


# What a person sees -------------------------------------------------------------------------

def classes(picture, region, step=1):
    """Pixels of each pawn colour in a region."""
    counts = [0] * len(PAWN_HUES)
    for _, _, r, g, b in picture.pixels(region, step):
        c = hue_class(r, g, b, PAWN_HUES)
        if c is not None:
            counts[c] += 1
    return counts


def dominant(picture, region):
    counts = classes(picture, region)
    best = max(range(len(counts)), key=counts.__getitem__)
    x0, y0, x1, y1 = picture.box(*region)
    return best, counts[best] / max(1, (x1 - x0) * (y1 - y0)), counts[best]


def share(picture, region, test):
    n = hits = 0
    for _, _, r, g, b in picture.pixels(region):
        n += 1
        hits += test(r, g, b)
    return hits / max(1, n)


def white(r, g, b):
    return min(r, g, b) > 200


def hint(r, g, b):
    """A placeholder's grey: light, and no colour in it."""
    return min(r, g, b) > 110 and max(r, g, b) - min(r, g, b) < 40


def dark(r, g, b):
    return max(r, g, b) < 90


def describe(counts):
    return ", ".join(f"{COLOUR_NAMES[i]} {n}" for i, n in enumerate(counts) if n)


def leaderboard_drawn(picture):
    """Seven rows in seven pawn colours, each with its percentage written (white on dark rows,
    dark on light ones)."""
    seen = []
    for i in range(7):
        row = leaderboard_row(i)
        colour, fill, _ = dominant(picture, row)
        if fill < 0.4 or colour in seen:
            return False, f"row {i + 1}: {COLOUR_NAMES[colour]} covers {fill:.0%} (rows so far {seen})"
        if share(picture, row, lambda r, g, b: white(r, g, b) or max(r, g, b) < 60) < 0.02:
            return False, f"row {i + 1} has no text on it"
        seen.append(colour)
    return True, ""


# Cases ---------------------------------------------------------------------------------------

def case_menu(s):
    png = s.path("menu.png")
    layout = s.path("menu.json")
    # A sound system that cannot open, as on a machine with no sound card: the game says so in
    # its one line, without ALSA's own.
    alsa_conf = s.path("asound.conf")
    with open(alsa_conf, "w", encoding="utf-8") as f:
        f.write("pcm.!default { type nosuchkind }\n")
    s.env.update({"SDL_AUDIODRIVER": "alsa", "ALSA_CONFIG_PATH": alsa_conf})
    err = s.run_game("--frames", "60", "--screenshot", png, "--seed", "3", "--data-dir", s.path("data"),
                     "--dump-layout", layout)
    check("no sound device" in err and "ALSA lib" not in err, f"the sound failure's lines:\n{err}")
    p = read_png(png)
    screen = read_screen(layout)
    check(screen is not None and screen["menu"], f"the game reported no main menu ({screen})")
    check((p.width, p.height) == (540, 960), f"the default window is 540 x 960, the picture is "
                                             f"{p.width} x {p.height}")
    check(p.edges(TITLE, 60) > 0.01, f"the title band holds no text (edges {p.edges(TITLE, 60):.3f})")
    yellow = sum(r > 200 and g > 160 and b < 140 for _, _, r, g, b in p.pixels(TITLE))
    check(yellow > 500, f"no title letters in the title colour ({yellow} pixels)")
    check(share(p, CARD, dark) > 0.25, "the menu card is not drawn")
    # The caption takes white or dark ink, whichever reads on the colour drawn.
    regions = [("Colour", SWATCH, lambda r, g, b: white(r, g, b) or dark(r, g, b), 60)]
    # Nothing stored yet: the name field shows the default name as a placeholder, in grey.
    for name, ink, contrast in (("Name Field", hint, 30), ("Start", white, 60), ("Privacy Policy", white, 60)):
        control = find_control(screen, name)
        check(control is not None, f"the menu shows no {name} control ({screen})")
        regions.append((name, region_of(control, p.width, p.height), ink, contrast))
    for name, region, ink, contrast in regions:
        text = share(p, region, ink)
        edges = p.edges(region, contrast)
        check(text > 0.005 and edges > 0.004,
              f"the {name} control shows no text ({text:.1%} pixels of its ink, edges {edges:.3f})")
    pawn, _, pixels = dominant(p, PAWN)
    check(pixels > 800, f"no pawn in the middle of the menu ({describe(classes(p, PAWN))})")
    swatch, fill, _ = dominant(p, SWATCH)
    check(fill > 0.4 and swatch == pawn,
          f"the pawn is {COLOUR_NAMES[pawn]} but the colour control shows {COLOUR_NAMES[swatch]}")


def case_fullscreen(s):
    # The private screen has no window manager: nobody but the game can size its window.
    s.start_game("--fullscreen", "--seed", "3", "--data-dir", s.path("data"))
    s.wait_geometry("--fullscreen", (0, 0, 1080, 1920))
    s.wait_screen("the menu", lambda sc: sc["menu"])
    time.sleep(0.5)  # a few frames at the new size
    p = s.shot("fullscreen")
    yellow = sum(r > 200 and g > 160 and b < 140 for _, _, r, g, b in p.pixels(TITLE))
    check(yellow > 2000, f"no title across the top of the screen ({yellow} pixels of its colour)")
    check(share(p, CARD, dark) > 0.25, "the menu card is not drawn across the bottom of the screen")
    s.xdotool("key", "--window", s.window, "F11")
    s.wait_geometry("F11 from fullscreen", (270, 480, 540, 960))
    s.xdotool("key", "--window", s.window, "F11")
    s.wait_geometry("F11 again", (0, 0, 1080, 1920))
    s.game.send_signal(signal.SIGTERM)
    s.wait_game()


def case_fullscreen_wm(s):
    s.start_window_manager()
    s.start_game("--seed", "3", "--data-dir", s.path("data"))
    s.wait_geometry("the window", (None, None, 540, 960))
    windowed = s.geometry()
    for turn in range(2):
        s.xdotool("key", "--window", s.window, "F11")
        s.wait_geometry(f"F11 (turn {turn + 1})", (0, 0, 1080, 1920))
        s.xdotool("key", "--window", s.window, "F11")
        s.wait_geometry(f"F11 back (turn {turn + 1})", windowed)
    s.game.send_signal(signal.SIGTERM)
    s.wait_game()
    s.start_game("--fullscreen", "--seed", "3", "--data-dir", s.path("data"))
    s.wait_geometry("--fullscreen", (0, 0, 1080, 1920))
    s.xdotool("key", "--window", s.window, "F11")
    s.wait_geometry("F11 from --fullscreen", (None, None, 540, 960))
    s.game.send_signal(signal.SIGTERM)
    s.wait_game()


def case_laptop(s):
    # A 768-pixel-high laptop screen. Before, the 540 x 960 window opened 56 pixels above it,
    # its title bar and the menu's Privacy Policy out of reach.
    s.start_window_manager()
    s.start_game("--seed", "3", "--data-dir", s.path("data"))
    s.wait_screen("the menu", lambda sc: sc["menu"])
    x, y, w, h = s.geometry()
    check(y >= 20 and y + h <= 768, f"the window at {(x, y, w, h)} does not fit the 1366 x 768 screen")
    check(abs(w / h - 540 / 960) < 0.01 and h > 600, f"the window at {(x, y, w, h)} lost the game's shape")
    s.shot("laptop")
    # Dragged ever so small, it stops where the screens still read.
    s.xdotool("windowsize", s.window, "100", "100")
    time.sleep(0.5)
    _, _, w, h = s.geometry()
    check(w >= 320 and h >= 320, f"the window shrank to {w} x {h}")
    s.game.send_signal(signal.SIGTERM)
    s.wait_game()


def case_error_dialog(s):
    # Started from the menu entry (--error-dialog), a game that cannot start says why where the
    # player looks. Before, the reason went only to a terminal nobody had open.
    log = open(s.path("game.log"), "w+b")
    game = subprocess.Popen([s.args.game, "--error-dialog", "--font", s.path("no-such-font.ttf")], env=s.env,
                            stdout=subprocess.DEVNULL, stderr=log)
    try:
        # Its title is UTF-8 only, which xdotool's search does not read; xwininfo lists it.
        deadline = time.monotonic() + 30
        dialog = None
        while dialog is None:
            check(game.poll() is None, f"the game exited {game.returncode} without a dialog")
            check(time.monotonic() < deadline, "no dialog within 30 s")
            rc, tree = tool_output("xwininfo", "-display", s.display.name, "-root", "-tree")
            line = next((l for l in tree.splitlines() if '"Hueland cannot start"' in l), None)
            dialog = line.split()[0] if line else None
            time.sleep(0.1)
        time.sleep(0.5)  # drawn
        g = dict(line.split("=", 1) for line in s.xdotool("getwindowgeometry", "--shell", dialog).split())
        shot = s.display.screen().crop(int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"]))
        shot.save_png(s.path("error-dialog.png"))
        s.xdotool("key", "--window", dialog, "Return")
        code = game.wait(20)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    log.seek(0)
    err = log.read().decode(errors="replace")
    check(code == 1, f"the game exited {code} after its dialog:\n{err}")
    check("no usable font" in err, f"the reason is not on standard error:\n{err}")


def case_closed_stderr(s):
    # A launcher that starts the game with its standard error closed. Before, the display's
    # connection took that number, the game's log lines went into it, and the window hung
    # black, deaf to SIGTERM.
    game = subprocess.Popen([s.args.game, "--frames", "60", "--screenshot", s.path("closed.png"), "--data-dir",
                             s.path("data")], env=s.env, stdout=subprocess.DEVNULL, preexec_fn=lambda: os.close(2))
    try:
        code = game.wait(60)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()
        raise Failure("with standard error closed the game did not finish 60 frames within 60 s")
    check(code == 0, f"with standard error closed the game exited {code}")
    check(os.path.getsize(s.path("closed.png")) > 0, "no screenshot")


def case_layout_paths(s):
    # A driver may point the layout report at a FIFO or a link (/dev/stdout is one): before, it
    # was renamed over, a device or FIFO replaced by a plain file, and a failed report exited 0.
    fifo, target, link = s.path("layout.fifo"), s.path("target.json"), s.path("link.json")
    os.mkfifo(fifo)
    with open(target, "w", encoding="utf-8") as f:
        f.write("old\n")
    os.symlink("target.json", link)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    try:
        for path in (fifo, link):
            s.run_game("--frames", "30", "--data-dir", s.path("data"), "--dump-layout", path)
        got = os.read(reader, 1 << 16).decode(errors="replace")
    finally:
        os.close(reader)
    check(stat.S_ISFIFO(os.lstat(fifo).st_mode) and '"menu"' in got, f"the FIFO was replaced or got nothing ({got!r})")
    check(os.path.islink(link), "the link was replaced by a file")
    with open(target, encoding="utf-8") as f:
        check('"menu"' in f.read(), "the link's file does not hold the layout")
    # With no frame count: a driver waits on the report, so a failed one must end the run at
    # once (before, the game played on until it was closed).
    try:
        done = subprocess.run([s.args.game, "--data-dir", s.path("data"), "--dump-layout",
                               s.path("no-such-folder/layout.json")], env=s.env, capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        check(False, "a layout that cannot be written left the game running")
    err = done.stderr.decode(errors="replace")
    check(done.returncode == 1 and "cannot write the layout to" in err,
          f"a layout that cannot be written exited {done.returncode}:\n{err}")


def case_pause(s):
    # Under a window manager, which minimises and restores windows as a desktop does.
    s.start_window_manager()
    s.start_game("--autostart", "--fixed-step", "--seed", "7", "--data-dir", s.path("data"))
    s.wait_screen("the match", lambda sc: sc["inMatch"])
    s.play_until(5)
    s.xdotool("windowminimize", "--sync", s.window)
    held = s.wait_screen("the pause screen", lambda sc: find_control(sc, "Resume"), timeout=10)["seconds"]
    time.sleep(2)
    check(read_screen(s.layout)["seconds"] == held, "game time went on behind the pause screen")
    s.xdotool("windowactivate", "--sync", s.window)
    # Back on the screen once the window manager has drawn it in again: "Paused" in white,
    # in the upper middle, over the darkened arena.
    deadline = time.monotonic() + 10
    while True:
        s.x, s.y, s.width, s.height = s.geometry()
        title = share(s.shot(), (0.2, 0.3, 0.8, 0.4), white)
        if title > 0.01:
            break
        check(time.monotonic() < deadline, f"the restored window shows no pause screen ({title:.1%} white)")
        time.sleep(0.05)
    s.press("Resume")
    s.wait_screen("the match again", lambda sc: not find_control(sc, "Resume") and sc["seconds"] >= held + 2)
    s.game.send_signal(signal.SIGTERM)
    s.wait_game()


def case_match(s):
    # Three seconds of play after the 3-second countdown, on the fixed step.
    s.start_game("--autostart", "--fixed-step", "--seed", "7", "--data-dir", s.path("data"))
    # The window carries its own icon, the build's 64 x 64 one, for task bars and switchers.
    rc, icon = tool_output(s.args.xprop, "-display", s.display.name, "-id", s.window, "_NET_WM_ICON")
    check(rc == 0 and re.search(r"_NET_WM_ICON\(CARDINAL\) = \s*Icon \(64 x 64\)", icon),
          f"the window has no 64 x 64 icon: {icon[:200]}")
    s.wait_screen("the match", lambda sc: sc["inMatch"])
    s.play_until(6)
    # The shot reads the screen while the game draws on it: on the second the rows change it may
    # catch rows of two frames, one colour twice (a loaded CI machine did). It is taken again then.
    for _ in range(5):
        p = s.shot("match")
        ok, why = leaderboard_drawn(p)
        if ok:
            break
        time.sleep(0.2)
    check(ok, f"leaderboard not drawn: {why}")
    # The ground below the leaderboard, and beside it.
    counts = [a + b for a, b in zip(classes(p, (0.0, 0.33, 1.0, 1.0)),
                                    classes(p, (0.33, 0.0, 1.0, 0.33)))]
    present = [i for i, n in enumerate(counts) if n >= 300]
    check(len(present) >= 3, f"fewer than three pawn colours on the ground ({describe(counts)})")
    s.game.send_signal(signal.SIGTERM)
    s.wait_game()


def case_drag(s, direction):
    # The fixed step replays the seed's match exactly up to the drag, so its pawn has room
    # both ways and no pickup lies in the way.
    s.start_game("--autostart", "--fixed-step", "--seed", str(DRAG_SEED), "--data-dir", s.path("data"))
    s.wait_screen("the match", lambda sc: sc["inMatch"])
    before = s.shot("before-drag")
    player, _, pixels = dominant(before, PAWN)
    check(pixels > 500, f"no pawn in the middle of the view ({describe(classes(before, PAWN))})")
    start = s.play_until(4)["seconds"]
    dx, dy = {"right": (0.25, 0.0), "up": (0.0, -0.2)}[direction]
    s.xdotool("mousemove", "--window", s.window, *s.point(0.5, 0.7), "mousedown", "1",
              "mousemove", "--window", s.window, *s.point(0.5 + dx / 2, 0.7 + dy / 2),
              "mousemove", "--window", s.window, *s.point(0.5 + dx, 0.7 + dy))
    s.play_until(start + 2)
    s.xdotool("mouseup", "1")
    s.play_until(start + 3)
    after = s.shot("after-drag")
    s.game.send_signal(signal.SIGTERM)
    s.wait_game()
    # The camera follows the pawn, so the paint it left behind lies opposite the drag.
    left = classes(after, (0.0, 0.38, 0.40, 0.62))[player]
    right = classes(after, (0.60, 0.38, 1.0, 0.62))[player]
    below = classes(after, (0.40, 0.62, 0.60, 1.0))[player]
    found = f"{COLOUR_NAMES[player]} paint: {left} left, {right} right, {below} below the pawn"
    if direction == "right":
        check(left > 1500 and left > 4 * right and left > 2 * below,
              f"after a drag to the right the trail should lie left of the pawn ({found})")
    else:
        check(below > 1500 and below > 4 * max(left, right),
              f"after an upward drag the trail should lie below the pawn ({found})")


DRAG_SEED = 11


def case_name(s):
    data = s.path("data")
    typed = "Zoë"
    s.start_game("--seed", "5", "--data-dir", data)
    field_control = s.control("Name Field")
    menu = s.shot("menu")
    s.press("Name Field")
    s.wait_screen("the name field to take the keyboard", lambda sc: sc["editing"] == "Name Field")
    s.xdotool("key", "--delay", "20", *(["End"] + ["BackSpace"] * 24))
    # xdotool types a letter missing from the keyboard map by binding it for one key press,
    # and the game may read that press after the binding is gone; so bind it for good first.
    s.bind_key("ediaeresis", "Ediaeresis")
    s.xdotool("type", "--delay", "80", typed)
    s.xdotool("key", "Return")
    ended = s.wait_screen("the edit to end", lambda sc: sc["editing"] is None)["seconds"]
    # Frames after the edit ended have been drawn once the game's clock has moved on.
    s.play_until(ended + 1)
    field = s.shot("typed")
    x0, y0, x1, y1 = field.box(*region_of(field_control, field.width, field.height))
    changed = field.crop(x0, y0, x1 - x0, y1 - y0).text_overlap(menu.crop(x0, y0, x1 - x0, y1 - y0))
    check(changed < 0.6, f"typing did not change what the name field shows ({changed:.0%} the same)")
    # Escape held past the key repeat cancels an edit and no more: before, its repeats went on
    # to the menu, where Escape quits.
    s.press("Name Field")
    s.wait_screen("the name field to take the keyboard again", lambda sc: sc["editing"] == "Name Field")
    s.xdotool("type", "--delay", "80", "q")
    s.xdotool("keydown", "Escape")
    time.sleep(1.5)
    s.xdotool("keyup", "Escape")
    s.wait_screen("the held Escape to cancel the edit", lambda sc: sc["editing"] is None)
    time.sleep(0.5)
    check(s.game.poll() is None, f"holding Escape to cancel the edit quit the game (exit {s.game.returncode})")
    s.xdotool("key", "Escape")
    s.wait_game()
    store = os.path.join(data, "store.json")
    check(os.path.exists(store), f"quitting did not write {store}")
    with open(store, encoding="utf-8") as f:
        stored = json.load(f).get("playerName")
    check(stored == typed, f"the store holds the name {stored!r}, not {typed!r}")

    png = s.path("restart.png")
    s.run_game("--frames", "30", "--screenshot", png, "--seed", "5", "--data-dir", data)
    again = read_png(png)
    check((again.width, again.height) == (field.width, field.height), "the window changed size")
    same = again.crop(x0, y0, x1 - x0, y1 - y0).text_overlap(field.crop(x0, y0, x1 - x0, y1 - y0))
    check(same > 0.9, f"after a restart the name field does not show the typed name "
                      f"(its text {same:.0%} as before)")
    with open(store, encoding="utf-8") as f:
        check(json.load(f).get("playerName") == typed, "the restart lost the stored name")

    # Closed while the name is being typed (the desktop asks the game to quit as it does on
    # SIGTERM): what was typed is kept. Before, it was lost.
    s.start_game("--seed", "5", "--data-dir", data)
    s.press("Name Field")
    s.wait_screen("the name field to take the keyboard", lambda sc: sc["editing"] == "Name Field")
    s.xdotool("type", "--delay", "80", "Ada")
    s.wait_screen("the typed letters", lambda sc: sc["editing"] == "Name Field" and sc["seconds"] > 0)
    time.sleep(0.5)
    s.game.send_signal(signal.SIGTERM)
    s.wait_game()
    with open(store, encoding="utf-8") as f:
        stored = json.load(f).get("playerName")
    check(stored == typed + "Ada", f"closed while typing, the store holds {stored!r}, not {typed + 'Ada'!r}")


INSTALLED = [
    "bin/hueland",
    "share/hueland/settings.json",
    "share/applications/hueland.desktop",
    "share/metainfo/example.hueland.Hueland.metainfo.xml",
    "share/man/man6/hueland.6",
    "share/doc/hueland/LICENSE",
    "share/icons/hicolor/scalable/apps/hueland.svg",
] + [f"share/icons/hicolor/{n}x{n}/apps/hueland.png" for n in (16, 24, 32, 48, 64, 128, 256)]


def tool_output(*command):
    if shutil.which(command[0]) is None:
        raise Failure(f"{command[0]} not found (bash scripts/install-deps.sh installs it)")
    done = subprocess.run(command, capture_output=True, timeout=60)
    return done.returncode, (done.stdout + done.stderr).decode(errors="replace")


def case_install(s):
    check(s.args.build_dir, "the install case needs --build-dir")
    prefix = s.path("prefix")
    rc, out = tool_output(s.args.cmake, "--install", s.args.build_dir, "--prefix", prefix)
    check(rc == 0, f"cmake --install failed:\n{out}")
    missing = [f for f in INSTALLED if not os.path.isfile(os.path.join(prefix, f))]
    check(not missing, f"not installed: {', '.join(missing)}")
    for f in INSTALLED:
        if f.endswith(".png"):
            size = int(f.split("/")[3].split("x")[0])
            icon = read_png(os.path.join(prefix, f))
            check((icon.width, icon.height) == (size, size), f"{f} is {icon.width} x {icon.height}")
    rc, out = tool_output("desktop-file-validate", os.path.join(prefix, INSTALLED[2]))
    check(rc == 0 and not out.strip(), f"the .desktop file is not valid:\n{out}")
    rc, out = tool_output("appstreamcli", "validate", "--no-net", "--pedantic",
                          os.path.join(prefix, INSTALLED[3]))
    check(rc == 0, f"the metainfo is not valid:\n{out}")
    if shutil.which("groff"):
        rc, out = tool_output("groff", "-man", "-ww", "-z", "-K", "utf8", os.path.join(prefix, INSTALLED[4]))
        check(rc == 0 and not out.strip(), f"the man page has faults:\n{out}")
    # The installed game finds its settings beside the install, not in the build tree.
    png = s.path("installed.png")
    err = s.run_game("--frames", "5", "--screenshot", png, "--data-dir", s.path("data"),
                     game=os.path.join(prefix, "bin/hueland"))
    check("settings:" not in err, f"the installed game did not read its settings:\n{err}")
    check(read_png(png).width == 540, "the installed game drew no window")


def case_watch(s):
    png = s.path("watched.png")
    # Beside it, the same match with nowhere to write its table: a failure, said once.
    with open("/dev/full", "wb") as full:
        lost = subprocess.Popen([s.args.game, "--watch", "5:3", "--data-dir", s.path("data-full")], env=s.env,
                                stdout=full, stderr=subprocess.PIPE)
    _, table = s.run_game("--watch", "5:3", "--data-dir", s.path("data"), "--frames", "100000", "--screenshot", png,
                          timeout=150, output=True)
    try:
        _, lost_err = lost.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        lost.kill()
        raise Failure("the watch with a full standard output did not end")
    lost_err = lost_err.decode(errors="replace")
    check(lost.returncode == 1 and "cannot write the results to standard output" in lost_err,
          f"a watch whose table could not be written exited {lost.returncode}:\n{lost_err}")
    check(read_png(png).width == 540, "the watched match's last picture is not the window's")
    done = subprocess.run([s.args.game, "simulate", "--seed", "5", "--matches", "3"], capture_output=True,
                          timeout=120)
    check(done.returncode == 0, f"hueland simulate failed:\n{done.stderr.decode(errors='replace')}")
    lines = done.stdout.decode().splitlines(keepends=True)
    start = next(i for i, line in enumerate(lines) if line.startswith("Match 3:"))
    expected = "".join(lines[start:start + 8])
    check(table == expected, f"the watched match ended on\n{table}\nbut the simulator's match 3 is\n{expected}")


def case_screenshot(s):
    check(s.args.out, "the screenshot case needs --out FILE.png")
    s.start_game("--autostart", "--seed", "11", "--data-dir", s.path("data"))
    s.wait_screen("the match", lambda sc: sc["inMatch"])
    s.xdotool("mousemove", "--window", s.window, *s.point(0.5, 0.7))
    s.xdotool("mousedown", "1")
    # A wide curve: right, then forward, then round to the left.
    for dx, dy in ((0.2, 0.0), (0.15, -0.15), (0.0, -0.2), (-0.15, -0.15)):
        s.xdotool("mousemove", "--window", s.window, *s.point(0.5 + dx, 0.7 + dy))
        time.sleep(0.8)
    s.xdotool("mouseup", "1")
    time.sleep(0.2)
    s.shot().save_png(s.args.out)
    s.game.send_signal(signal.SIGTERM)
    s.wait_game()


def read_samples(path):
    """The 16-bit stereo samples SDL's disk driver wrote."""
    with open(path, "rb") as f:
        data = f.read()
    samples = array.array("h")
    samples.frombytes(data[: len(data) // 2 * 2])
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def case_sound(s):
    """A 20 s autostarted match through SDL's disk driver: its music and cues are in the file;
    with --mute the file is as long and silent."""
    rate = 48000
    heard = {}
    for muted in (False, True):
        out = s.path("muted.raw" if muted else "sound.raw")
        s.env.update({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": out})
        s.start_game("--autostart", "--seed", "4", "--data-dir", s.path("data"), *(["--mute"] if muted else []))
        time.sleep(20)
        s.game.send_signal(signal.SIGTERM)
        err = s.wait_game()
        check("no sound" not in err, f"the disk driver did not open:\n{err}")
        samples = read_samples(out)
        seconds = len(samples) / 2 / rate
        check(seconds > 15, f"only {seconds:.1f} s of sound were written")
        heard[muted] = max((abs(v) for v in samples), default=0)
    # The loop alone peaks near 4000; the warning ticks and the first elimination go above it.
    check(heard[False] > 6000, f"the match's cues are missing: the loudest sample is {heard[False]}")
    check(heard[True] == 0, f"--mute still played sound (loudest sample {heard[True]})")


LONG_NAME = "Featherstonehaugh-Wilmot"  # 24 characters, the field's limit


def with_name(s, name):
    data = s.path("data-" + str(abs(hash(name))))
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "store.json"), "w", encoding="utf-8") as f:
        json.dump({"playerName": name}, f, ensure_ascii=False)
    return data


def drawn(dump_path, obj):
    with open(dump_path, encoding="utf-8") as f:
        lines = [json.loads(line) for line in f]
    return [d for d in lines if d["object"] == obj or (obj.endswith("*") and d["object"].startswith(obj[:-1]))]


def case_board(s, window):
    # Watched match 1 of seed 5: 15 s in, the player leads with 12.0 %. 568 x 320 is the
    # smallest phone on its side, where text is drawn at its 12-point least; 390 x 844
    # a tall phone upright, where text, which follows the height, is largest beside the rows,
    # which follow the width.
    dump = s.path("board.jsonl")
    s.run_game("--watch", "5:1", "--window", window, "--frames", "900", "--dump-texts", dump,
               "--data-dir", s.path("data"), timeout=120)
    tags = drawn(dump, "You")
    check(len(tags) == 1, f"not one YOU tag on the board: {tags}")
    tag = tags[0]
    mine = [d for d in drawn(dump, "Percent") if abs(d["room"][1] - tag["room"][1]) < tag["room"][3]]
    check(len(mine) == 1 and len(mine[0]["text"]) >= len("%  10.0"),
          f"no two-digit percentage beside the tag: {mine}")
    end = mine[0]["drawn"][0] + mine[0]["drawn"][1]
    check(mine[0]["whole"] and end + 2 <= tag["room"][0],
          f"the player's {mine[0]['text']!r} runs to x {end:.0f}, against the tag from x {tag['room'][0]:.0f}")


def case_names(s):
    """Names are shown whole: the warning line keeps its seconds and the results row holds a
    24-character name, read back from the game's own dump of the texts it drew; a Chinese and Japanese name
    draws its letters, not the missing-glyph box."""
    data = with_name(s, LONG_NAME)
    # On a fixed 1/60 s step seed 1 puts the idle player's pawn last at 7 s into the match
    # (the countdown's 3 s first), and the match is over by 40 s.
    dump = s.path("warning.jsonl")
    s.run_game("--autostart", "--seed", "1", "--fixed-step", "--frames", "600", "--dump-texts", dump,
               "--data-dir", data)
    warnings = [d for d in drawn(dump, "Warning") if LONG_NAME in d["text"]]
    check(warnings, f"no warning names the player in {dump}")
    w = warnings[0]
    check(w["text"].endswith(" secs") and w["whole"],
          f"the warning line is cut: {w['text']!r} drew {w['drawn'][1]:.0f} of {w['label']:.0f} px")
    check(w["drawn"][0] >= w["room"][0] and w["drawn"][0] + w["drawn"][1] <= w["room"][0] + w["room"][2] + 0.5,
          f"the warning line leaves its strip: {w}")
    # Upright the strip is short, and on one line the name took it to 10 px (7 on a tall
    # phone): it goes on two lines there.
    check(w["px"] >= 12, f"upright, the warning line was shrunk past reading ({w['px']} px)")
    def warnings_at(window):
        dump = s.path(f"warning-{window}.jsonl")
        s.run_game("--autostart", "--seed", "1", "--fixed-step", "--frames", "600", "--dump-texts", dump,
                   "--data-dir", data, "--window", window)
        return [d for d in drawn(dump, "Warning") if LONG_NAME in d["text"]]

    warnings = warnings_at("390x844")
    check(warnings and warnings[0]["whole"] and warnings[0]["px"] >= 12,
          f"on a tall phone upright, the warning line is not whole at 12 px or more: {warnings}")
    # On a small phone held sideways, where text is at its 12-point least, the line still
    # reads: before, its strip ended at the leaderboard's column and the line shrank to 6 px.
    warnings = warnings_at("667x375")
    check(warnings and warnings[0]["whole"] and warnings[0]["px"] >= 10,
          f"sideways, the warning line is not whole at 10 px or more: {warnings}")

    dump = s.path("results.jsonl")
    s.run_game("--autostart", "--seed", "1", "--fixed-step", "--frames", "2400", "--dump-texts", dump,
               "--data-dir", data)
    rows = [d for d in drawn(dump, "Name *") if d["text"] == LONG_NAME]
    check(rows, f"the results do not list {LONG_NAME!r}")
    r = rows[0]
    check(r["whole"] and r["drawn"][1] + 0.5 >= r["label"], f"the results cut the name: {r}")
    check(r["drawn"][0] + r["drawn"][1] <= r["room"][0] + r["room"][2] + 0.5, f"the name leaves its column: {r}")
    check(r["px"] >= 12, f"the name was shrunk past reading ({r['px']} px)")
    marks = drawn(dump, "Pointer *")
    check(len(marks) == 1 and marks[0]["object"] == "Pointer " + r["object"].split()[-1],
          f"the player's results row is not the marked one: {marks}")

    # The menu's name field: two ideograph names and one of code points no font has.
    crops = {}
    for label, name in (("east-capital", "\u6771\u4eac\u30bf\u30ef\u30fc"),
                        ("capital-east", "\u4eac\u6771\u30bf\u30ef\u30fc"),
                        ("boxes", "\ue000\ue001\ue002\ue003\ue004")):
        png = s.path(label + ".png")
        s.run_game("--frames", "20", "--screenshot", png, "--seed", "5", "--data-dir", with_name(s, name))
        picture = read_png(png)
        x0, y0, x1, y1 = picture.box(*NAME_FIELD)
        crops[label] = picture.crop(x0, y0, x1 - x0, y1 - y0)
    ink = share(crops["east-capital"], (0, 0, 1, 1), white)
    check(ink > 0.01, f"the CJK name drew nothing ({ink:.1%} of the field)")
    same_order = crops["east-capital"].text_overlap(crops["capital-east"])
    like_boxes = crops["east-capital"].text_overlap(crops["boxes"])
    check(same_order < 0.8, f"two different ideographs drew alike ({same_order:.0%}): missing-glyph boxes")
    check(like_boxes < 0.6, f"the CJK name looks like the missing-glyph boxes ({like_boxes:.0%})")


# The private screen's size where a case needs another than the portrait 1080 x 1920.
SCREENS = {"laptop": "1366x768"}

CASES = {
    "menu": case_menu,
    "laptop": case_laptop,
    "error-dialog": case_error_dialog,
    "closed-stderr": case_closed_stderr,
    "layout-paths": case_layout_paths,
    "match": case_match,
    "pause": case_pause,
    "drag-right": lambda s: case_drag(s, "right"),
    "drag-up": lambda s: case_drag(s, "up"),
    "name": case_name,
    "install": case_install,
    "watch": case_watch,
    "fullscreen": case_fullscreen,
    "fullscreen-wm": case_fullscreen_wm,
    "wide-board": lambda s: case_board(s, "568x320"),
    "tall-board": lambda s: case_board(s, "390x844"),
    "narrow-board": lambda s: case_board(s, "400x1060"),
    "screenshot": case_screenshot,
    "sound": case_sound,
    "names": case_names,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--xvfb", default="Xvfb")
    parser.add_argument("--xdotool", default="xdotool")
    parser.add_argument("--xmodmap", default="xmodmap")
    parser.add_argument("--openbox", default="openbox")
    parser.add_argument("--xprop", default="xprop")
    parser.add_argument("--build-dir")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--out")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    for tool in (args.xvfb, args.xdotool, args.xmodmap, args.openbox, args.xprop):
        if shutil.which(tool) is None:
            print(f"window test: {tool} not found (bash scripts/install-deps.sh installs it)",
                  file=sys.stderr)
            return 1
    started = time.monotonic()
    try:
        session = Session(args)
    except Failure as failure:
        print(f"window test {args.case}: FAILED: {failure}", file=sys.stderr)
        return 1
    try:
        CASES[args.case](session)
    except Failure as failure:
        print(f"window test {args.case}: FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        session.close()
    print(f"window test {args.case}: passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
