#!/usr/bin/env python3
"""Stages the browser build's page into a folder of its own: only the files the page loads,
the service worker stamped with the build's hash, and a gzip and a brotli copy of each text
file made once here, so the server never compresses on the fly.

    python3 web/site.py BUILD_DIR SITE_DIR

SITE_DIR is emptied first: it holds nothing but what this script puts there.
"""
import gzip
import hashlib
import json
import shutil
import subprocess
import sys
from pathlib import Path

# What the page loads, relative to the site's root, in the order the service worker caches it.
PAGE_FILES = [
    "index.html",
    "hueland.js",
    "hueland.wasm",
    "settings.json",
    "manifest.webmanifest",
    "icons/hueland.svg",
    "icons/hueland-32.png",
    "icons/hueland-180.png",
    "icons/hueland-192.png",
    "icons/hueland-512.png",
]
COMPRESSED = {".html", ".js", ".wasm", ".json", ".webmanifest", ".svg"}


def compress(path: Path) -> None:
    raw = path.read_bytes()
    # mtime 0: the same build gives the same bytes.
    gz = gzip.compress(raw, compresslevel=9, mtime=0)
    if len(gz) < len(raw):
        path.with_name(path.name + ".gz").write_bytes(gz)
    br = path.with_name(path.name + ".br")
    subprocess.run(["brotli", "--quality=11", "--force", "--keep", f"--output={br}", str(path)], check=True)
    if br.stat().st_size >= len(raw):
        br.unlink()


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build, site = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    if site == build or build.is_relative_to(site):
        print("site.py: the site folder must not hold the build folder", file=sys.stderr)
        return 2
    if shutil.which("brotli") is None:
        print("site.py: brotli is missing; run: bash scripts/install-deps.sh --web", file=sys.stderr)
        return 1
    missing = [f for f in PAGE_FILES if not (build / f).is_file()]
    if missing:
        print(f"site.py: the build has no {', '.join(missing)}", file=sys.stderr)
        return 1

    if site.exists():
        shutil.rmtree(site)
    site.mkdir(parents=True)
    digest = hashlib.sha256()
    for name in PAGE_FILES:
        target = site / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(build / name, target)
        digest.update(name.encode() + b"\0" + target.read_bytes())
    worker = (build / "sw.js.in").read_text(encoding="utf-8")
    digest.update(b"sw.js\0" + worker.encode())
    build_hash = digest.hexdigest()[:16]

    # Each file with the hash of its bytes, so the worker can tell this build's copy from an older
    # one; "./" is the page as a navigation asks for it.
    hashes = {name: hashlib.sha256((site / name).read_bytes()).hexdigest() for name in PAGE_FILES}
    hashes = {"./": hashes["index.html"], **hashes}
    worker = worker.replace("@BUILD@", build_hash).replace("@FILES@", json.dumps(hashes, indent=2))
    (site / "sw.js").write_text(worker, encoding="utf-8")

    for path in sorted(site.rglob("*")):
        if path.is_file() and path.suffix in COMPRESSED:
            compress(path)
    print(f"site.py: {site} (build {build_hash})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
