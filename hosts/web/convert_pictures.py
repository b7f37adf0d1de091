#!/usr/bin/env python3
"""Copies the game assets for the web page, its pictures made WebP and its
pictures and sounds set apart.

usage: convert_pictures.py ASSETS OUT_DIR QUALITY SOUNDS_DIR PICTURES_DIR PACK_DIR

Every PNG becomes a lossy WebP (cwebp, from Debian's webp package) at QUALITY
with lossless alpha, under its own name, so atlases and code find it as before
(the engine tells the two apart by their signature). A picture of at least
BAND_ROWS * 2 rows becomes bands of BAND_ROWS rows, each a WebP file of its
own, one after another in the one file: the page decodes them at once in
several workers, and the engine stacks them. Every MP3 goes to
SOUNDS_DIR and leaves an empty stand-in in OUT_DIR. Every other file is copied.
OUT_DIR is then the whole converted game (the tests draw from it natively).

PACK_DIR is what the page packs: OUT_DIR with every picture an empty stand-in
too, so the game sees each file while the bytes stay out of the pack. The
pictures go to PICTURES_DIR as NAME.webp (served as what they are), each
fetched when a screen needs it (the application icons, which no screen draws,
are left out). OUT_DIR/english.js
names the pictures with an English copy, for the page's script.

Only what changed since the last run is redone (every picture when the quality
changed); files gone from ASSETS go from the copies too. OUT_DIR/.converted is
touched at the end.
"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys

from written import write_if_changed

# Rows per band of a large picture (a multiple of the encoder's 16-row blocks).
BAND_ROWS = 512


def fresh(source, target):
    return os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source)


def stamp_text(quality):
    return f"quality {quality}, bands of {BAND_ROWS}\n"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def cwebp(quality, source, out, crop=None):
    args = ["cwebp", "-quiet", "-q", str(quality), "-alpha_q", "100", "-m", "4"]
    if crop:
        args += ["-crop", *map(str, crop)]
    run = subprocess.run(args + [source, "-o", out], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"cwebp {source}: {run.stderr.strip()}")


def encode_picture(quality, source, staged):
    size = png_size(source)
    if size is None or size[1] < 2 * BAND_ROWS:
        cwebp(quality, source, staged)
        return
    width, height = size
    with open(staged, "wb") as out:
        for top in range(0, height, BAND_ROWS):
            band = f"{staged}.{top}.tmp"
            cwebp(quality, source, band, (0, top, width, min(BAND_ROWS, height - top)))
            with open(band, "rb") as f:
                out.write(f.read())
            os.remove(band)


def plan(assets, out_dir, quality, sounds):
    # Another quality or band size redoes every picture.
    stamp = os.path.join(out_dir, ".converted")
    try:
        with open(stamp, encoding="utf-8") as f:
            same_quality = f.read() == stamp_text(quality)
    except OSError:
        same_quality = False
    jobs = []
    for root, dirs, files in os.walk(assets):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        for name in files:
            if name.startswith("."):
                continue
            source = os.path.join(root, name)
            target = os.path.join(out_dir, os.path.relpath(source, assets))
            if name.endswith(".mp3"):
                sound = os.path.join(sounds, os.path.relpath(source, assets))
                done = fresh(source, sound) and fresh(source, target) and os.path.getsize(target) == 0
            else:
                done = fresh(source, target) and (same_quality or not name.endswith(".png"))
            if done:
                continue
            jobs.append((source, target))
    return jobs


def convert(job, quality, assets, sounds):
    source, target = job
    os.makedirs(os.path.dirname(target), exist_ok=True)
    staged = target + ".tmp"
    if source.endswith(".mp3"):
        sound = os.path.join(sounds, os.path.relpath(source, assets))
        os.makedirs(os.path.dirname(sound), exist_ok=True)
        shutil.copyfile(source, sound + ".tmp")
        os.replace(sound + ".tmp", sound)
        open(staged, "wb").close()
    elif source.endswith(".png"):
        encode_picture(quality, source, staged)
    else:
        shutil.copyfile(source, staged)
    os.replace(staged, target)


def shipped(name):
    return not name.startswith("heartpuzzle_icon_")


def set_apart(out_dir, pictures, pack):
    """Pictures from OUT_DIR to PICTURES_DIR with stand-ins in PACK_DIR; every other file to PACK_DIR."""
    for root, _, files in os.walk(out_dir):
        for name in files:
            if name == ".converted" or name.endswith(".tmp") or not shipped(name):
                continue
            source = os.path.join(root, name)
            rel = os.path.relpath(source, out_dir)
            target = os.path.join(pack, rel)
            if not name.endswith(".png"):
                put(source, target)
                continue
            put(source, os.path.join(pictures, rel[:-len(".png")] + ".webp"))
            if fresh(source, target) and os.path.getsize(target) == 0:
                continue
            os.makedirs(os.path.dirname(target), exist_ok=True)
            open(target + ".tmp", "wb").close()
            os.replace(target + ".tmp", target)


def put(source, target):
    if fresh(source, target):
        return
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(source, target + ".tmp")
    os.replace(target + ".tmp", target)


def write_english_list(assets, out_dir):
    english = sorted(n for n in os.listdir(os.path.join(assets, "en")) if n.endswith(".png")) \
        if os.path.isdir(os.path.join(assets, "en")) else []
    text = ("// Written by convert_pictures.py: the pictures that have an English copy (pictures/en/).\n"
            f"var HPEnglishPictures = {json.dumps(english)};\n")
    write_if_changed(os.path.join(out_dir, "english.js"), text)


def picture_source(rel):
    """The asset a served picture was made from: NAME.webp from NAME.png (none for anything else)."""
    return rel[:-len(".webp")] + ".png" if rel.endswith(".webp") else None


def prune(assets, out_dir, source_of=lambda rel: rel):
    for root, _, files in os.walk(out_dir):
        for name in files:
            target = os.path.join(root, name)
            if name in (".converted", "english.js"):
                continue
            source = source_of(os.path.relpath(target, out_dir))
            if source is None or not os.path.exists(os.path.join(assets, source)):
                os.remove(target)


def main():
    assets, out_dir, quality, sounds, pictures, pack = sys.argv[1], sys.argv[2], int(sys.argv[3]), *sys.argv[4:7]
    if shutil.which("cwebp") is None:
        sys.exit("convert_pictures: cwebp is missing (Debian's webp package; scripts/setup installs it)")
    os.makedirs(out_dir, exist_ok=True)
    prune(assets, out_dir)
    prune(assets, sounds)
    prune(assets, pictures, picture_source)
    prune(assets, pack)
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        for future in [pool.submit(convert, job, quality, assets, sounds) for job in plan(assets, out_dir, quality, sounds)]:
            future.result()
    os.makedirs(pictures, exist_ok=True)
    set_apart(out_dir, pictures, pack)
    write_english_list(assets, out_dir)
    with open(os.path.join(out_dir, ".converted"), "w", encoding="utf-8") as f:
        f.write(stamp_text(quality))


if __name__ == "__main__":
    main()
