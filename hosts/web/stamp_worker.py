#!/usr/bin/env python3
"""Writes the page's service worker for one build.

usage: stamp_worker.py TEMPLATE OUT_DIR

Fills hosts/web/sw.js's @VERSION@ (a hash of every file the page loads, so each
build has a cache of its own) and its lists of files, and writes
OUT_DIR/heartpuzzle-sw.js, only when that changes it.
"""
import hashlib
import json
import os
import sys

CORE = ["index.html", "heartpuzzle.js", "heartpuzzle.wasm", "heartpuzzle.data",
        "heartpuzzle.webmanifest", "heartpuzzle-icon-128.png", "heartpuzzle-icon-256.png"]
LANGUAGE_FILES = [f"heartpuzzle-{lang}.{ext}" for lang in ("zh", "en") for ext in ("json", "data")]


def main():
    template, out_dir = sys.argv[1], sys.argv[2]
    digest = hashlib.sha256()
    for name in CORE + LANGUAGE_FILES:
        path = os.path.join(out_dir, name)
        if not os.path.isfile(path):
            sys.exit(f"stamp_worker: {path} is missing")
        digest.update(name.encode() + b"\0")
        with open(path, "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    with open(template, encoding="utf-8") as f:
        text = f.read()
    text = (text.replace("@VERSION@", digest.hexdigest()[:16])
            .replace("@CORE@", json.dumps(CORE))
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
