#!/usr/bin/env python3
"""Writes the page's service worker for one build.

usage: stamp_worker.py TEMPLATE OUT_DIR

Fills hosts/web/sw.js's @VERSION@ (a hash of every file the page loads, so each
build has a cache of its own) and its lists of files (the sounds and the
pictures both languages share among the files fetched at install, so every
level plays offline; the pictures of one language kept when its page asks),
and writes OUT_DIR/heartpuzzle-sw.js, only when that changes it.
"""
import hashlib
import json
import os
import sys
from urllib.parse import quote

from written import write_if_changed

CORE = ["index.html", "heartpuzzle.js", "heartpuzzle.wasm", "heartpuzzle.data",
        "heartpuzzle.webmanifest", "heartpuzzle-icon-128.png", "heartpuzzle-icon-192.png",
        "heartpuzzle-icon-256.png", "heartpuzzle-icon-512.png"]


def files_in(out_dir, folder):
    """The files of a folder beside the page, as paths relative to it."""
    found = []
    for root, _, files in os.walk(os.path.join(out_dir, folder)):
        for name in files:
            if not name.endswith(".tmp"):
                found.append(os.path.relpath(os.path.join(root, name), out_dir).replace(os.sep, "/"))
    return sorted(found)


def pictures(out_dir):
    """The pictures both languages use, and each language's own: English
    copies in pictures/en/ stand for the Chinese ones of the same name."""
    every = [p for p in files_in(out_dir, "pictures") if p.endswith(".webp")]
    english = [p for p in every if p.startswith("pictures/en/")]
    worded = {"pictures/" + p[len("pictures/en/"):] for p in english}
    shared = [p for p in every if p not in worded and p not in english]
    return shared, {"zh": sorted(worded), "en": english}


def main():
    template, out_dir = sys.argv[1], sys.argv[2]
    shared, languages = pictures(out_dir)
    core = CORE + files_in(out_dir, "sounds") + shared
    digest = hashlib.sha256()
    for name in core + languages["zh"] + languages["en"]:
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
            .replace("@LANGUAGE_FILES@", json.dumps({lang: [quote(n) for n in names]
                                                     for lang, names in languages.items()})))
    write_if_changed(os.path.join(out_dir, "heartpuzzle-sw.js"), text)


if __name__ == "__main__":
    main()
