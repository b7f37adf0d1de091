#!/usr/bin/env python3
"""The headless program's refusals: options with numbers it cannot use, a data
folder it cannot have (never falling back to the user's own save), and `shot`
onto anything but a regular file.

usage: headless_options.py PROGRAM WORKDIR
"""
import os
import shutil
import stat
import subprocess
import sys

program, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


# A home with a save in it: no refused run may read or rewrite it.
home = os.path.join(work, "home")
save_dir = os.path.join(home, ".local", "share", "HeartPuzzle")
os.makedirs(save_dir)
save = os.path.join(save_dir, "UserDefault.xml")
with open(save, "w") as f:
    f.write("HeartPuzzle settings 1\ni key_score 530\nend 1 4c4c3ac5\n")
env = dict(os.environ, HOME=home)
env.pop("XDG_DATA_HOME", None)
env.pop("HP_WRITABLE_PATH", None)
before = os.stat(save)


def run(args, stdin="state\nquit\n"):
    return subprocess.run([program] + args, input=stdin, capture_output=True, text=True, env=env, timeout=60)


a_file = os.path.join(work, "a-file")
open(a_file, "w").close()
refused = [
    ["--epoch", "inf"], ["--epoch", "-inf"], ["--epoch", "nan"], ["--epoch", "1e300"], ["--epoch", "-1"],
    ["--epoch", "0x10"], ["--epoch", ""], ["--epoch", "12abc"],
    ["--size", "0x640"], ["--size", "99999999999999999999x640"], ["--size", "1340x-640"], ["--size", "+1340x640"],
    ["--size", "1340x640x2"], ["--size", " 1340x640"], ["--size", "800x600junk"],
    ["--data", ""], ["--data", a_file], ["--data", os.path.join(a_file, "below")], ["--data", "/proc/self/no/such/folder"],
    ["--lang", "fr"], ["--lang", ""], ["--lang", "EN"],
]
for args in refused:
    r = run(args)
    check(r.returncode == 2 and r.stdout == "" and "heartpuzzle-headless" in r.stderr,
          "refused with status 2 and a message: %s (status %d, stderr %r)" % (args, r.returncode, r.stderr[:200]))

after = os.stat(save)
check((before.st_mtime_ns, before.st_size) == (after.st_mtime_ns, after.st_size) and
      os.listdir(save_dir) == ["UserDefault.xml"], "the save in the user's home was left alone")

for args in (["--epoch", "0"], ["--epoch", "1e12"], ["--epoch", "1.7e9"], ["--size", "1x1"], ["--size", "16384x2"]):
    r = run(args + ["--no-render"])
    check(r.returncode == 0 and '"ok":true' in r.stdout, "accepted: %s" % args)

# The language: --lang, else the locale; an unset or C locale keeps Chinese.
def caption(args, locale):
    """The text of tag 12's caption (the envelopes) in a run with that locale."""
    clean = {k: v for k, v in env.items() if k not in ("LC_ALL", "LC_MESSAGES", "LANG")}
    r = subprocess.run([program, "--no-render"] + args, input="goto 12\ntree\nquit\n", capture_output=True,
                       text=True, env=dict(clean, **locale), timeout=60)
    return "Which letter" if "Which letter is for you?" in r.stdout else "猜猜" if "猜猜哪封信封" in r.stdout else r.stdout[-200:]


for args, locale, expect in (([], {}, "猜猜"), ([], {"LANG": "C.UTF-8"}, "猜猜"), ([], {"LANG": "en_US.UTF-8"}, "Which letter"),
                             ([], {"LANG": "en_US.UTF-8", "LC_MESSAGES": "zh_CN.UTF-8"}, "猜猜"),
                             (["--lang", "zh"], {"LANG": "en_US.UTF-8"}, "猜猜"), (["--lang", "en"], {}, "Which letter")):
    shown = caption(args, locale)
    check(shown == expect, "%s with %s shows %r (got %r)" % (args, locale, expect, shown))

# shot PATH: only regular files are written.
data = os.path.join(work, "data")
fifo = os.path.join(work, "fifo")
os.mkfifo(fifo)
folder = os.path.join(work, "folder")
os.mkdir(folder)
link = os.path.join(work, "link-to-fifo")
os.symlink(fifo, link)
good = os.path.join(work, "frame.png")
r = run(["--data", data], "shot %s\nshot %s\nshot %s\nshot %s\nquit\n" % (fifo, folder, link, good))
answers = r.stdout.splitlines()
check(len(answers) == 5 and all('"ok":false' in a and "regular file" in a for a in answers[:3]),
      "shot onto a fifo, a folder or a link to a fifo is refused: %s" % answers[:3])
check(len(answers) == 5 and '"ok":true' in answers[3] and os.path.isfile(good), "shot onto a new file writes it")
check(stat.S_ISFIFO(os.stat(fifo).st_mode) and os.path.isdir(folder) and os.path.islink(link),
      "the fifo, the folder and the link are still what they were")

if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
print("all checks passed")
