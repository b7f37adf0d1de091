#!/usr/bin/env python3
"""Writes the page's service worker for one build.

usage: stamp_worker.py TEMPLATE OUT_DIR

Fills hosts/web/sw.js's @VERSION@ (a hash of every file the page loads, so each
build has a cache of its own) and its lists of files (the sounds among the
files fetched at install, so every level plays offline), and writes
OUT_DIR/heartpuzzle-sw.js, only when that changes it.
"""
import hashlib
import json
import os
import sys
from urllib.parse import quote

CORE = ["index.html", "heartpuzzle.js", "heartpuzzle.wasm", "heartpuzzle.data",
        "heartpuzzle.webmanifest", "heartpuzzle-icon-128.png", "heartpuzzle-icon-192.png",
        "heartpuzzle-icon-256.png", "heartpuzzle-icon-512.png"]
LANGUAGE_FILES = [f"heartpuzzle-{lang}.{ext}" for lang in ("zh", "en") for ext in ("json", "data")]


def sounds(out_dir):
    """The sounds beside the page (fetched when first played), as URLs."""
    found = []
    for root, _, files in os.walk(os.path.join(out_dir, "sounds")):
        for name in files:
            if not name.endswith(".tmp"):
                found.append(os.path.relpath(os.path.join(root, name), out_dir).replace(os.sep, "/"))
    return sorted(found)


def main():
    template, out_dir = sys.argv[1], sys.argv[2]
    core = CORE + sounds(out_dir)
    digest = hashlib.sha256()
    for name in core + LANGUAGE_FILES:
        path = os.path.join(out_dir, name)
        if not os.path.isfile(path):
            sys.exit(f"stamp_worker: {path} is missing")
        digest.update(name.encode() + b"\0")
        with open(path, "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    with open(template, encoding="utf-8") as f:
        text = f.read()
    text = (text.replace("@VERSION@", digest.hexdigest()[:16])
            .replace("@CORE@", json.dumps([quote(name) for name in core]))
            .replace("@LANGUAGE_FILES@", json.dumps(LANGUAGE_FILES)))
    out = os.path.join(out_dir, "heartpuzzle-sw.js")
    if os.path.isfile(out):
        with open(out, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
