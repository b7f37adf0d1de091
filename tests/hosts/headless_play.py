#!/usr/bin/env python3
"""The first levels played to their ends through heartpuzzle-headless's stdin.

usage: headless_play.py PROGRAM WORKDIR

Tag 1 (the hourglass) is won by turning the device over and lost by two taps
on the glass; on a first start the furthest level is tag 2, so winning tag 1
is a replay and pays nothing. Tag 2 (the spinning dial) won for the first time
pays 10 coins, opens tag 3 and tells the host.
"""
import json
import os
import shutil
import subprocess
import sys

PROGRAM, WORK = sys.argv[1], sys.argv[2]
GLASS = (678, 279)  # the hourglass: the centre (670, 320) + (8, -41)
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def session(name, commands):
    """Runs one fresh game over the commands; returns the parsed answers."""
    data = os.path.join(WORK, name)
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    run = subprocess.run([PROGRAM, "--data", data], input="\n".join(commands) + "\n",
                         capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        sys.exit(f"{name}: exit status {run.returncode}\n{run.stderr}")
    lines = run.stdout.splitlines()
    if len(lines) != len(commands):
        sys.exit(f"{name}: {len(commands)} commands got {len(lines)} answers:\n{run.stdout}")
    answers = []
    for command, line in zip(commands, lines):
        try:
            answer = json.loads(line)
        except json.JSONDecodeError as e:
            sys.exit(f"{name}: answer to '{command}' is not JSON ({e}): {line}")
        if answer.get("ok") is not True:
            sys.exit(f"{name}: '{command}' failed: {line}")
        answers.append(answer)
    # The virtual clock only runs forward.
    times = [a["time"] for a in answers if "time" in a]
    check(times == sorted(times), f"{name}: time goes back: {times}")
    return answers


def classes(tree):
    """Every class name in the tree, depth first."""
    out = [tree["class"]]
    for child in tree.get("children", []):
        out += classes(child)
    return out


def content_children(answer):
    """Class names of the level layer's children (where the dialogs go)."""
    scene = answer["scene"]
    check(scene is not None and scene["children"], "the tree has a running scene with content")
    return [c["class"] for c in scene["children"][0]["children"]]


def host_requests(events):
    return [json.loads(e["text"]) for e in events if e["type"] == "host"]


def effects(events):
    return [e["name"] for e in events if e["type"] == "effect"]


def scenes(events):
    return [e["class"] for e in events if e["type"] == "scene"]


# ---- tag 1 won: turned over, the sand runs for 1.7 s, then the heart fills ------
a = session("won", ["goto 1", "events", "accel 0 1 0", "wait 1.6", "tree", "wait 5.4",
                    "tree", "find win-1.png", "events", "state"])
goto, opened, turned, waited, early, waited2, late, cheer, ended, state = a
check(goto["frame"] >= 1, "goto answers the frame count")
check(scenes(opened["events"])[-1:] == ["Level_14"], f"goto 1 runs Level_14: {scenes(opened['events'])}")
check("MainScene" in scenes(opened["events"]), "the launch showed the main menu first")
check(turned["frame"] == goto["frame"], "accel takes no frame")
check(waited["frame"] - turned["frame"] == 96, f"wait 1.6 is 96 frames: {waited}")
check("ModalLayer4GameWin" not in classes(early["scene"]), "no won dialog 1.6 s after turning over")
check("ModalLayer4GameWin" in content_children(late), "the won dialog is on the level after the heart")
check("ModalLayer4GameOver" not in classes(late["scene"]), "no lost dialog after a win")
check(len(cheer["nodes"]) == 1 and cheer["nodes"][0]["effectiveVisible"],
      f"the won dialog's cheering couple shows: {cheer['nodes']}")
played = effects(ended["events"])
check(played[:1] == ["sand_down.mp3"], f"turning over pours the sand: {played}")
check("common_cheer.mp3" in played and "common_win.mp3" in played, f"cheer and win sounds: {played}")
check(not any(r.get("func") == "pass" for r in host_requests(ended["events"])),
      f"a replayed level tells the host nothing: {host_requests(ended['events'])}")
s = state["state"]
check((s["score"], s["lastLevelTag"], s["currentLevelTag"]) == (250, 2, 1),
      f"a replay pays nothing and opens nothing: {s}")

# ---- tag 1 lost: two taps on the glass break it -------------------------------------
a = session("lost", ["goto 1", "events", f"tap {GLASS[0]} {GLASS[1]}", "find boom14_1.png",
                     f"tap {GLASS[0]} {GLASS[1]}", "wait 3", "tree", "events", "state"])
_, _, _, crack, _, _, tree, ended, state = a
check(len(crack["nodes"]) == 1, f"the first tap cracks the glass: {crack['nodes']}")
children = content_children(tree)
check("ModalLayer4GameOver" in children and "ModalLayer4GameWin" not in children,
      f"the lost dialog is on the level: {children}")
played = effects(ended["events"])
check(played[:2] == ["sand_click.mp3", "sand_po.mp3"], f"crack, then break: {played}")
check(not any(r.get("func") == "pass" for r in host_requests(ended["events"])), "a loss tells the host no pass")
s = state["state"]
check((s["score"], s["lastLevelTag"]) == (250, 2), f"a loss changes no progress: {s}")

# ---- tag 2 won for the first time: the dial stopped on the girl ---------------------
# The dial turns 3 degrees a frame from 0; 43 frames on it points into the band.
a = session("first_win", ["goto 2", "events", "step 43", "tap 670 200", "wait 5", "tree", "events", "state"])
_, opened, _, _, _, tree, ended, state = a
check(scenes(opened["events"])[-1:] == ["Level_1"], f"goto 2 runs Level_1: {scenes(opened['events'])}")
check("ModalLayer4GameWin" in content_children(tree), "the dial's won dialog shows")
passes = [r for r in host_requests(ended["events"]) if r.get("func") == "pass"]
check(passes == [{"group": "umeng", "func": "pass", "attr": {"tag": 2}}],
      f"the first win of the furthest level tells the host once: {passes}")
s = state["state"]
check((s["score"], s["lastLevelTag"], s["currentLevelTag"]) == (260, 3, 2),
      f"the first win pays 10 coins and opens tag 3: {s}")

if failures:
    sys.exit(f"{len(failures)} check(s) failed")
print("ok")
