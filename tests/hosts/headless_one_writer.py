#!/usr/bin/env python3
"""One game per data folder: while a headless game plays on a folder, a second
one started on it is refused with status 2 and a message, touches nothing there,
and the first one's win is what the folder keeps. Once the first has ended the
folder is free again, also after a kill -9.

usage: headless_one_writer.py PROGRAM WORKDIR
"""
import json
import os
import shutil
import signal
import subprocess
import sys

program, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
data = os.path.join(work, "data")
os.makedirs(data)
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


class Game:
    """A headless game kept running, asked one command at a time."""

    def __init__(self):
        self.p = subprocess.Popen([program, "--data", data, "--no-render"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def ask(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        return json.loads(self.p.stdout.readline())

    def end(self):
        self.p.stdin.close()
        return self.p.wait(timeout=60)


def stored():
    with open(os.path.join(data, "UserDefault.xml")) as f:
        return dict((w[1], int(w[2])) for w in (line.split() for line in f) if w[0] in ("i", "b"))


def second_start():
    return subprocess.run([program, "--data", data, "--no-render"], input="host addShareScore 50\nstate\nquit\n",
                          capture_output=True, text=True, timeout=60)


first = Game()
# Tag 2 won for the first time (the dial stopped on the girl): the next tag opens, 10 coins.
for line in ("goto 2", "step 43", "tap 670 200", "wait 5"):
    first.ask(line)
state = first.ask("state")["state"]
check(state["lastLevelTag"] == 3 and state["score"] == 260, "the first game won tag 2: %s" % state)
files_before = sorted(os.listdir(data))
saved_before = stored()

second = second_start()
check(second.returncode == 2 and second.stdout == "" and "in use by another running game" in second.stderr,
      "a second game on the folder is refused with status 2 and says why (status %d, stderr %r)" %
      (second.returncode, second.stderr[:300]))
check(sorted(os.listdir(data)) == files_before and stored() == saved_before,
      "the refused game left the folder as it was: %s" % sorted(os.listdir(data)))

# The first one plays on and saves as before.
first.ask("host addShareScore 5")
check(first.end() == 0, "the first game ends cleanly")
kept = stored()
check(kept.get("key_last_level") == 3 and kept.get("key_score") == 265,
      "the folder keeps the first game's win and reward (tag 3, 265 coins): %s" % kept)

# Free again once the first has ended, also when it was killed.
killed = Game()
killed.ask("state")
killed.p.send_signal(signal.SIGKILL)
killed.p.wait(timeout=60)
after = second_start()
check(after.returncode == 0 and '"ok":true' in after.stdout, "after a kill -9 the folder can be had again: %r" %
      after.stderr[:300])
check(stored().get("key_score") == 315, "and that game saved: %s" % stored())

if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
print("all checks passed")
