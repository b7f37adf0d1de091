#!/usr/bin/env python3
"""The Java host's protocol program answers every level script as the headless one does.

usage: protocol_same.py JAVA_PROGRAM HEADLESS_PROGRAM SCRIPTS_DIR WORKDIR

Each TAG.win, TAG.play and TAG.lose of SCRIPTS_DIR is played in a fresh game by both
programs (`goto TAG`, then its commands, each that runs frames followed by
`tree`, then `events` and `state`). Both fix the game's clock and step 1/60 s
a frame, so the answers must be the same line for line: the same scene trees,
the same sounds, requests and screens at the same times, the same progress.
The Java program reaches the game only through the bridge's natives, so this
checks its touch phases, ids and positions, keys, tilt and frame pacing.

The bridge holds input given between frames for the next frame (as a phone
delivers it), where the headless program hands it over at once; the next
frame sees the same either way, so trees are read after commands that run
frames, not between an input and its frame.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hosts"))
from level_scripts import commands_of  # noqa: E402

JAVA, HEADLESS, SCRIPTS, WORK = sys.argv[1:5]
failures = []
RUNS_FRAMES = {"step", "wait", "tap", "drag", "goto"}


def answers(program, name, sent):
    data = os.path.join(WORK, name)
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    run = subprocess.run([program, "--no-render", "--data", data], input="\n".join(sent) + "\n",
                         capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        return None, f"exit status {run.returncode}: {run.stderr[-2000:]}"
    return run.stdout.splitlines(), None


def compare(name, tag, commands):
    sent = [f"goto {tag}", "tree"]
    for command in commands:
        sent += [command, "tree"] if command.split()[0] in RUNS_FRAMES else [command]
    sent += ["events", "state"]
    java, error = answers(JAVA, name + "-java", sent)
    if error:
        return f"{name}: the Java program: {error}"
    headless, error = answers(HEADLESS, name + "-headless", sent)
    if error:
        return f"{name}: the headless program: {error}"
    if len(java) != len(sent) or len(headless) != len(sent):
        return f"{name}: {len(sent)} commands, {len(java)} Java answers, {len(headless)} headless ones"
    for i, (command, a, b) in enumerate(zip(sent, java, headless)):
        if a != b:
            at = next(k for k in range(min(len(a), len(b)) + 1) if k == min(len(a), len(b)) or a[k] != b[k])
            return (f"{name}: answers to command {i} '{command}' differ at character {at}:\n"
                    f"  java:     ...{a[max(0, at - 80):at + 120]}\n  headless: ...{b[max(0, at - 80):at + 120]}")
    return None


names = sorted(f for f in os.listdir(SCRIPTS) if f.endswith((".win", ".play", ".lose")))
for f in names:
    tag = f.split(".")[0]
    problem = compare(f, tag, commands_of(os.path.join(SCRIPTS, f)))
    if problem:
        failures.append(problem)
        print("FAIL:", problem)
    else:
        print("same:", f)

if failures:
    sys.exit(f"{len(failures)} of {len(names)} scripts answered differently")
print(f"all {len(names)} scripts answered the same")
