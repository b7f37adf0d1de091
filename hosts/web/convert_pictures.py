#!/usr/bin/env python3
"""Copies the game assets for the web page, its pictures made WebP and its
sounds set apart.

usage: convert_pictures.py ASSETS OUT_DIR QUALITY SOUNDS_DIR

Every PNG becomes a lossy WebP (cwebp, from Debian's webp package) at QUALITY
with lossless alpha, under its own name, so atlases and code find it as before
(the engine tells the two apart by their signature). Every MP3 goes to
SOUNDS_DIR (served beside the page, fetched when first played) and leaves an
empty stand-in in OUT_DIR, so the game sees the file and the packs stay small.
Every other file is copied. Only what changed since the last run is redone (every picture when
the quality changed); files gone from ASSETS go from OUT_DIR too. OUT_DIR/.converted is touched at the end.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys


def fresh(source, target):
    return os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source)


def plan(assets, out_dir, quality, sounds):
    # Another quality redoes every picture.
    stamp = os.path.join(out_dir, ".converted")
    try:
        with open(stamp, encoding="utf-8") as f:
            same_quality = f.read() == f"quality {quality}\n"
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
        run = subprocess.run(["cwebp", "-quiet", "-q", str(quality), "-alpha_q", "100", "-m", "4", source,
                              "-o", staged], capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError(f"cwebp {source}: {run.stderr.strip()}")
    else:
        shutil.copyfile(source, staged)
    os.replace(staged, target)


def prune(assets, out_dir):
    for root, _, files in os.walk(out_dir):
        for name in files:
            target = os.path.join(root, name)
            if name == ".converted":
                continue
            if not os.path.exists(os.path.join(assets, os.path.relpath(target, out_dir))):
                os.remove(target)


def main():
    assets, out_dir, quality, sounds = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    if shutil.which("cwebp") is None:
        sys.exit("convert_pictures: cwebp is missing (Debian's webp package; scripts/setup installs it)")
    os.makedirs(out_dir, exist_ok=True)
    prune(assets, out_dir)
    prune(assets, sounds)
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        for future in [pool.submit(convert, job, quality, assets, sounds) for job in plan(assets, out_dir, quality, sounds)]:
            future.result()
    with open(os.path.join(out_dir, ".converted"), "w", encoding="utf-8") as f:
        f.write(f"quality {quality}\n")


if __name__ == "__main__":
    main()
