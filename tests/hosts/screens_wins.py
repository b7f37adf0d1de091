#!/usr/bin/env python3
"""The level scripts of tools/screens still do what scripts/screens shows.

usage: screens_wins.py PROGRAM SCRIPTS_DIR WORKDIR [LANG]

Each TAG.win is played in a fresh game (`goto TAG`, then its commands) and must
end with the won dialog over the tag's own level, without a lost one. Each
TAG.play must run without an error and not end on the lost dialog. Frames are
not drawn, so the whole set takes a second or two.

The game runs in LANG (zh by default); in any other language no node may show
a Chinese character at any step of the scripts.
"""
import json
import os
import re
import shutil
import subprocess
import sys

from level_scripts import commands_of

PROGRAM, SCRIPTS, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
LANG = sys.argv[4] if len(sys.argv) > 4 else "zh"
CJK = re.compile("[\u2e80-\u9fff\uf900-\ufaff\uff00-\uffef]")
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def play(name, tag, commands):
    """Runs goto TAG, the commands and a tree in a fresh game; returns the level
    layers at the start and at the end, or None after reporting why not."""
    data = os.path.join(WORK, name)
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    sent = [f"goto {tag}", "tree"]
    for command in commands:
        sent += [command, "tree"] if LANG != "zh" else [command]
    if LANG == "zh":
        sent.append("tree")
    run = subprocess.run([PROGRAM, "--no-render", "--lang", LANG, "--data", data], input="\n".join(sent) + "\n",
                         capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        fail(f"{name}: exit status {run.returncode}\n{run.stderr}")
        return None
    lines = run.stdout.splitlines()
    if len(lines) != len(sent):
        fail(f"{name}: {len(sent)} commands got {len(lines)} answers")
        return None
    for number, (command, line) in enumerate(zip(sent, lines)):
        if json.loads(line).get("ok") is not True:
            fail(f"{name}: command {number} '{command}' failed: {line}")
            return None
        if LANG != "zh" and command == "tree":
            shown = sorted(set(CJK.findall(json.dumps(json.loads(line), ensure_ascii=False))))
            if shown:
                fail(f"{name}: after command {number - 1} '{sent[number - 1]}' nodes show {''.join(shown)}")
                return None
    layers = []
    for line in (lines[1], lines[-1]):
        scene = json.loads(line)["scene"]
        if not scene or not scene.get("children"):
            fail(f"{name}: no running scene")
            return None
        layers.append(scene["children"][0])
    return layers


def dialogs(level):
    return [c["class"] for c in level.get("children", []) if c["class"].startswith("ModalLayer4")]


tags = sorted(int(m.group(1)) for f in os.listdir(SCRIPTS) if (m := re.fullmatch(r"(\d+)\.(win|play)", f)))
if not any(f.endswith(".win") for f in os.listdir(SCRIPTS)):
    sys.exit(f"no .win scripts in {SCRIPTS}")
for tag in sorted(set(tags)):
    win = os.path.join(SCRIPTS, f"{tag}.win")
    if os.path.exists(win):
        layers = play(f"win-{tag}", tag, commands_of(win))
        if layers is not None:
            start, level = layers
            expected = start["class"]
            shown = dialogs(level)
            if not re.fullmatch(r"Level_\d+", expected):
                fail(f"tag {tag} runs {expected}, not a level")
            elif dialogs(start):
                fail(f"tag {tag} starts with dialogs {dialogs(start)}")
            elif level["class"] != expected:
                fail(f"{tag}.win: ends on {level['class']}, not {expected}")
            elif shown != ["ModalLayer4GameWin"]:
                fail(f"{tag}.win: ends with dialogs {shown or 'none'}, not the won one")
    plays = os.path.join(SCRIPTS, f"{tag}.play")
    if os.path.exists(plays):
        layers = play(f"play-{tag}", tag, commands_of(plays))
        if layers is not None and "ModalLayer4GameOver" in dialogs(layers[1]):
            fail(f"{tag}.play: its picture would show the lost dialog")

if failures:
    sys.exit(f"{len(failures)} failure(s)")
print(f"screens scripts: {len(set(tags))} tags checked in {LANG}")
