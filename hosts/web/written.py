"""Writing the web build's generated text files."""
import os


def write_if_changed(path, text):
    """Writes text to path through a temporary file, only when that changes it
    (so what depends on it is not rebuilt for nothing)."""
    if os.path.isfile(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)
