#!/usr/bin/env python3
"""Reads every #include under src/ and fails when one breaks the layers:

- game code (src/match, src/screens, src/services) includes only the runtime's API
  (src/platform), other game code and the standard library;
- a backend (src/desktop, src/web) never includes another backend;
- sound (src/audio) sees the platform, the game and itself, and sits below the front end;
- the layers below the backends (platform, engine, game, audio, frontend, render) include neither;
- nothing under src/ includes app/ (or anything that is not under src/).

  check_includes.py [--root DIR]   checks DIR/src (default: this repository)
  check_includes.py --self-test    checks that each rule catches a small tree breaking it
"""
import argparse
import os
import re
import sys
import tempfile

GAME = {"match", "screens", "services"}
BACKENDS = {"desktop", "web"}
# What each folder of src/ may include with quotes, by the included path's first folder.
ALLOWED = {
    "platform": {"platform"},
    "engine": {"platform", "engine"},
    "match": {"platform"} | GAME,
    "screens": {"platform"} | GAME,
    "services": {"platform"} | GAME,
    "audio": {"platform", "audio"} | GAME,
    "frontend": {"platform", "engine", "audio", "frontend"} | GAME,
    "render": {"platform", "engine", "frontend", "render"} | GAME,
    "desktop": {"platform", "engine", "audio", "frontend", "render", "desktop"} | GAME,
    "web": {"platform", "engine", "audio", "frontend", "render", "web"} | GAME,
}

# The C++20 standard library, with the C headers it carries.
STANDARD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
exception execution filesystem format forward_list fstream functional future initializer_list
iomanip ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource
mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf
string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def sources(src):
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if name.endswith((".h", ".hpp", ".cpp", ".cc")):
                yield os.path.join(folder, name)


def check(root):
    src = os.path.join(root, "src")
    problems = []
    for path in sources(src):
        rel = os.path.relpath(path, root)
        layer = os.path.relpath(path, src).split(os.sep)[0]
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            where = f"{rel}:{number}: "
            under_src = os.path.normpath(os.path.join(src, name))
            # src/ is on the include path, so <frontend/F.h> reaches our own headers too.
            if kind == "<" and not os.path.exists(under_src):
                if layer in GAME and name not in STANDARD:
                    problems.append(where + f"game code includes <{name}>; it may include src/platform, "
                                    "other game code and the standard library only")
                continue
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
            if name.startswith("app/") or os.path.exists(os.path.join(root, "app", name)) and not os.path.exists(under_src):
                problems.append(where + f"src/ includes \"{name}\" from app/; app/ sits above every layer")
                continue
            if os.path.exists(under_src):
                target = os.path.relpath(under_src, src).split(os.sep)[0]
            elif os.path.exists(beside) and os.path.commonpath([beside, src]) == src:
                target = os.path.relpath(beside, src).split(os.sep)[0]
            else:
                problems.append(where + f"\"{name}\" is not a header under src/")
                continue
            if target in ALLOWED.get(layer, {target}):
                continue
            if layer in GAME:
                why = "game code may include src/platform, other game code and the standard library only"
            elif layer in BACKENDS and target in BACKENDS:
                why = "a backend never includes another backend"
            elif target in BACKENDS:
                why = f"src/{layer} sits below the backends"
            else:
                why = f"src/{layer} may not reach src/{target}"
            problems.append(where + f"includes \"{name}\": {why}")
    return problems


def self_test():
    # One small tree per rule: each bad include must be caught, the clean tree must pass.
    cases = [
        ("clean", {"src/match/A.cpp": '#include "platform/Scene.h"\n#include "screens/B.h"\n#include <vector>\n'}, None),
        ("game includes a library", {"src/match/A.cpp": "#include <SDL.h>\n"}, "game code includes <SDL.h>"),
        ("game includes the engine", {"src/screens/A.cpp": '#include "engine/E.h"\n'}, "game code may include"),
        ("game includes the front end", {"src/services/A.cpp": '#include "frontend/F.h"\n'}, "game code may include"),
        ("a backend includes another", {"src/web/A.cpp": '#include "desktop/D.h"\n'}, "never includes another backend"),
        ("the core includes a backend", {"src/frontend/A.cpp": '#include "desktop/D.h"\n'}, "below the backends"),
        ("the engine includes the front end in angle brackets", {"src/engine/A.cpp": "#include <frontend/F.h>\n"},
         "may not reach src/frontend"),
        ("the core includes a backend in angle brackets", {"src/render/A.cpp": "#include <desktop/D.h>\n"},
         "below the backends"),
        ("sound includes the front end", {"src/audio/A.cpp": '#include "frontend/F.h"\n'}, "may not reach src/frontend"),
        ("src includes app by its folder", {"src/desktop/A.cpp": '#include "Simulator.h"\n'}, "from app/"),
        ("src includes app by path", {"src/engine/A.cpp": '#include "app/Simulator.h"\n'}, "from app/"),
    ]
    headers = ["src/platform/Scene.h", "src/screens/B.h", "src/engine/E.h", "src/frontend/F.h",
               "src/desktop/D.h", "app/Simulator.h"]
    failed = 0
    for what, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for name in headers + list(files):
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                with open(os.path.join(root, name), "w") as f:
                    f.write(files.get(name, ""))
            problems = check(root)
            ok = not problems if expected is None else len(problems) == 1 and expected in problems[0]
            print(("ok   " if ok else "FAIL ") + what + ("" if ok else f": {problems}"))
            failed += not ok
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    problems = check(os.path.abspath(args.root))
    for p in problems:
        print(p)
    print(f"include rules: {len(problems)} broken" if problems else "include rules: every include keeps to its layer")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
