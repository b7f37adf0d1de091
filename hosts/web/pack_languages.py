#!/usr/bin/env python3
"""Packs the pictures that differ by language into one file per language.

usage: pack_languages.py ASSETS OUT_DIR

ASSETS/en/ holds the English copies of the pictures with words; the Chinese
ones sit under the same names in ASSETS. The page loads the common assets and
only its own language's pack: OUT_DIR/heartpuzzle-LANG.data with its listing
OUT_DIR/heartpuzzle-LANG.json ([{"path", "start", "end"}], paths in the
page's file system).
"""
import json
import os
import sys


def pack(out_dir, lang, files):
    listing, offset = [], 0
    with open(os.path.join(out_dir, f"heartpuzzle-{lang}.data"), "wb") as data:
        for source, path in files:
            with open(source, "rb") as f:
                body = f.read()
            data.write(body)
            listing.append({"path": path, "start": offset, "end": offset + len(body)})
            offset += len(body)
    with open(os.path.join(out_dir, f"heartpuzzle-{lang}.json"), "w", encoding="utf-8") as f:
        json.dump(listing, f)


def main():
    assets, out_dir = sys.argv[1], sys.argv[2]
    english = sorted(n for n in os.listdir(os.path.join(assets, "en")) if not n.startswith("."))
    missing = [n for n in english if not os.path.isfile(os.path.join(assets, n))]
    if missing:
        sys.exit(f"pack_languages: no Chinese copy of {', '.join(missing)} in {assets}")
    pack(out_dir, "zh", [(os.path.join(assets, n), f"/assets/{n}") for n in english])
    pack(out_dir, "en", [(os.path.join(assets, "en", n), f"/assets/en/{n}") for n in english])


if __name__ == "__main__":
    main()
