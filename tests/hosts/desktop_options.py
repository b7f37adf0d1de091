#!/usr/bin/env python3
"""The desktop window's refusals, which come before any window opens (so no
display is needed): the options it shares with the headless driver, read by
the same parser, and its own numbers.

usage: desktop_options.py PROGRAM WORKDIR
"""
import os
import shutil
import subprocess
import sys

program, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
env.update(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", HOME=work)
failures = []

shot = os.path.join(work, "shot.png")
refused = [
    ["--size", "800x600junk"], ["--size", "0x600"], ["--size", "1340x-640"], ["--data", ""], ["--assets", ""],
    ["--lang", "fr"], ["--renderer", "vulkan"], ["--bogus"], ["--data"],
    ["--screenshot-after", "nan", shot], ["--screenshot-after", "-1", shot], ["--screenshot-after", "1e400", shot],
    ["--screenshot-after", "abc", shot], ["--screenshot-after", "inf", shot], ["--screenshot-after", "1", ""],
    ["--screenshot-after", "1"],
]
for args in refused:
    # An option taken by mistake would open the game and play on: give up on it after a while.
    try:
        r = subprocess.run([program] + args, capture_output=True, text=True, env=env, timeout=20)
    except subprocess.TimeoutExpired:
        r = subprocess.CompletedProcess(args, -1, "", "still running after 20 s")
    ok = r.returncode == 2 and "heartpuzzle: " in r.stderr and not os.path.exists(shot)
    print(("ok   " if ok else "FAIL ") + "refused with status 2: %s (status %d, stderr %r)" %
          (args, r.returncode, r.stderr[:200]))
    if not ok:
        failures.append(args)
r = subprocess.run([program, "--help"], capture_output=True, text=True, env=env, timeout=60)
if r.returncode != 0 or "--screenshot-after" not in r.stdout:
    failures.append("--help")
    print("FAIL --help: status %d" % r.returncode)
if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
print("all checks passed")
