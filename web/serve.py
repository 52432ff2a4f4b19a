#!/usr/bin/env python3
"""Serves the staged page (web/site.py) and nothing else: the files found in SITE_DIR when it
starts, each in the smallest encoding the browser accepts (brotli, gzip, or as it is), with
its type, a validator and headers that let the browser revalidate instead of re-download.

    python3 web/serve.py SITE_DIR [--host 127.0.0.1] [--port 8080]

With --port 0 it picks a free port; the first line it prints names the address.
"""
import argparse
import hashlib
import sys
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import unquote, urlsplit

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
}
# Every file keeps its name from build to build, so each load asks whether it changed (a 304
# costs a header); the service worker is what makes the page load without the network.
CACHE_CONTROL = "no-cache"


class Variant:
    def __init__(self, path: Path, encoding: str | None):
        self.body = path.read_bytes()
        self.encoding = encoding
        self.etag = '"' + hashlib.sha256(self.body).hexdigest()[:20] + '"'


def load(site: Path) -> dict:
    """URL path -> {encoding or None: Variant}, for the page's files only."""
    files = {}
    for path in sorted(site.rglob("*")):
        if not path.is_file() or path.suffix in (".gz", ".br") or path.suffix not in TYPES:
            continue
        url = "/" + path.relative_to(site).as_posix()
        variants = {None: Variant(path, None)}
        for suffix, encoding in ((".br", "br"), (".gz", "gzip")):
            packed = path.with_name(path.name + suffix)
            if packed.is_file():
                variants[encoding] = Variant(packed, encoding)
        files[url] = (TYPES[path.suffix], variants)
    return files


def accepted(header: str) -> set:
    """The codings of an Accept-Encoding header with a weight above zero."""
    out = set()
    for item in header.split(","):
        name, _, params = item.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            key, _, value = p.strip().partition("=")
            if key == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            out.add(name.strip().lower())
    return out


class Handler(BaseHTTPRequestHandler):
    files: dict = {}
    encodings: tuple = ("br", "gzip")
    server_version = "hueland"
    sys_version = ""

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def answer(self, send_body: bool):
        path = unquote(urlsplit(self.path).path)
        if path == "/":
            path = "/index.html"
        entry = self.files.get(path)
        if entry is None:
            self.send_error(HTTPStatus.NOT_FOUND)
            return
        content_type, variants = entry
        codings = accepted(self.headers.get("Accept-Encoding", ""))
        variant = variants[None]
        for encoding in self.encodings:
            if encoding in codings and encoding in variants:
                variant = variants[encoding]
                break
        not_modified = variant.etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]
        self.send_response(HTTPStatus.NOT_MODIFIED if not_modified else HTTPStatus.OK)
        self.send_header("Content-Type", content_type)
        if variant.encoding:
            self.send_header("Content-Encoding", variant.encoding)
        if len(variants) > 1:
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", CACHE_CONTROL)
        self.send_header("ETag", variant.etag)
        self.send_header("X-Content-Type-Options", "nosniff")
        if not_modified:
            self.end_headers()
            return
        self.send_header("Content-Length", str(len(variant.body)))
        self.end_headers()
        if send_body:
            self.wfile.write(variant.body)

    def log_message(self, format, *args):
        if self.server.quiet:
            return
        super().log_message(format, *args)


def main() -> int:
    parser = argparse.ArgumentParser(description="Serves the staged browser page.")
    parser.add_argument("site")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    parser.add_argument("--encodings", default="br,gzip",
                        help="the stored encodings it may answer with, best first (the benchmark compares them)")
    args = parser.parse_args()
    site = Path(args.site)
    if not (site / "index.html").is_file():
        print(f"serve.py: {site} holds no page; build it with: bash scripts/web.sh --build", file=sys.stderr)
        return 1
    Handler.files = load(site)
    Handler.encodings = tuple(e for e in args.encodings.split(",") if e in ("br", "gzip"))
    server = ThreadingHTTPServer((args.host, args.port), Handler)
    server.quiet = args.quiet
    server.daemon_threads = True
    print(f"serve.py: http://{args.host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
