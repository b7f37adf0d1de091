"""Reading the level scripts of tools/screens (TAG.win, TAG.play, TAG.lose)."""


def commands_of(path):
    """The file's commands without comments and blank lines, as scripts/screens reads them."""
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].rstrip()
            if line:
                out.append(line)
    return out
