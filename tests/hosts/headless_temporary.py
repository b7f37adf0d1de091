#!/usr/bin/env python3
"""Without --data the headless program plays in a temporary folder of its own,
and removes it however the run ends: at the end of input, on SIGTERM, SIGHUP
or SIGINT (the status still says the signal), and when the reader of its
answers goes away (SIGPIPE).

usage: headless_temporary.py PROGRAM WORKDIR
"""
import os
import shutil
import signal
import subprocess
import sys

program, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
tmp = os.path.join(work, "tmp")
os.makedirs(tmp)
env = dict(os.environ, TMPDIR=tmp)
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def started():
    """A game that has answered once, so its folder and first save exist."""
    p = subprocess.Popen([program, "--no-render"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, env=env)
    p.stdin.write("state\n")
    p.stdin.flush()
    answer = p.stdout.readline()
    folders = os.listdir(tmp)
    check('"ok":true' in answer and len(folders) == 1 and
          os.path.exists(os.path.join(tmp, folders[0], "UserDefault.xml")),
          "the game plays in one temporary folder with its save: %s" % folders)
    return p


for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
    p = started()
    p.send_signal(sig)
    status = p.wait(timeout=60)
    check(status == -sig, "%s ends the game as the signal does (status %d)" % (sig.name, status))
    check(os.listdir(tmp) == [], "%s: the temporary folder is gone: %s" % (sig.name, os.listdir(tmp)))

# The reader goes away: the next answer cannot be written.
p = started()
p.stdout.close()
p.stdin.write("state\nstate\n")
p.stdin.flush()
status = p.wait(timeout=60)
check(status != 0, "a broken pipe ends the game with a failure (status %d)" % status)
check(os.listdir(tmp) == [], "broken pipe: the temporary folder is gone: %s" % os.listdir(tmp))

# The end of input, as before.
r = subprocess.run([program, "--no-render"], input="state\n", capture_output=True, text=True, env=env, timeout=60)
check(r.returncode == 0 and os.listdir(tmp) == [], "the end of input removes it too")

if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
print("all checks passed")
