#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/.

Small hand-made inputs only: tiny PNGs of several colour types and depths
(made here with zlib, no imaging library), atlas indexes pointing at frames
inside and outside their picture, property lists, settings files and headless
command lines. Run it again after changing it; the output is committed.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")


def crc32(data):
    return zlib.crc32(data) & 0xFFFFFFFF


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc32(kind + data))


def png(width, height, colour_type, depth, rows, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


def rgba(width, height):
    return png(width, height, 6, 8,
               [b"".join(bytes((x * 40 % 256, y * 60 % 256, 128, 255 if x % 2 else 128)) for x in range(width))
                for y in range(height)])


def pngs():
    out = {
        "rgba_4x3.png": rgba(4, 3),
        "rgb_3x2.png": png(3, 2, 2, 8, [bytes([200, 10, 10] * 3), bytes([10, 200, 10] * 3)]),
        "grey_2x2.png": png(2, 2, 0, 8, [b"\x00\xff", b"\x80\x40"]),
        "grey1_8x1.png": png(8, 1, 0, 1, [b"\xa5"]),
        "grey_alpha_2x1.png": png(2, 1, 4, 8, [b"\x80\x40\xff\xff"]),
        "rgba16_1x1.png": png(1, 1, 6, 16, [b"\xff\xff\x00\x00\x80\x00\x80\x00"]),
        "palette_2x2.png": png(2, 2, 3, 8, [b"\x00\x01", b"\x01\x00"],
                               extra=chunk(b"PLTE", b"\xff\x00\x00\x00\x00\xff") + chunk(b"tRNS", b"\xff\x80")),
    }
    full = rgba(4, 3)
    out["truncated.png"] = full[: len(full) // 2]
    out["bad_crc.png"] = full[:20] + bytes([full[20] ^ 0xFF]) + full[21:]
    out["huge_header.png"] = png(100000, 100000, 6, 8, [b""])
    out["zero_width.png"] = png(0, 1, 6, 8, [b""])
    return out


PLIST_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
              '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
              '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0">')


def frame(name, x, y, w, h, extra=""):
    return (f"<key>{name}</key><dict><key>x</key><integer>{x}</integer><key>y</key><integer>{y}</integer>"
            f"<key>width</key><integer>{w}</integer><key>height</key><integer>{h}</integer>{extra}</dict>")


def atlas_index(frames, image="a.png"):
    meta = f"<key>metadata</key><dict><key>image</key><string>{image}</string></dict>" if image else ""
    return PLIST_HEAD + "<dict><key>frames</key><dict>" + "".join(frames) + "</dict>" + meta + "</dict></plist>\n"


def plists():
    return {
        "atlas.plist": atlas_index([frame("a.png", 0, 0, 2, 2), frame("b.png", 2, 1, 2, 2)]),
        "texts.plist": PLIST_HEAD + "<dict><key>Level_14</key><dict><key>strategy_1</key>"
                       "<string>拖动沙漏</string></dict><key>n</key><real>-1.5e3</real>"
                       "<key>t</key><true/><key>f</key><false/><key>d</key><data>AAEC</data>"
                       "<key>when</key><date>2024-01-01T00:00:00Z</date></dict></plist>\n",
        "array.plist": PLIST_HEAD + "<array><integer>1</integer><array/><dict/><string/></array></plist>\n",
        "deep.plist": PLIST_HEAD + "<array>" * 70 + "</array>" * 70 + "</plist>\n",
        "bad_integer.plist": PLIST_HEAD + "<dict><key>k</key><integer>12x</integer></dict></plist>\n",
        "key_without_value.plist": PLIST_HEAD + "<dict><key>k</key></dict></plist>\n",
        "unclosed.plist": PLIST_HEAD + "<dict><key>k</key><string>v",
        "empty.plist": "",
    }


def atlases():
    image = rgba(4, 3)
    sep = b"\n--image--\n"
    return {
        "inside.atlas": atlas_index([frame("a.png", 0, 0, 2, 2), frame("b.png", 2, 1, 2, 2)]).encode() + sep + image,
        "outside.atlas": atlas_index([frame("a.png", 3, 2, 2, 2), frame("b.png", -1, 0, 1, 1),
                                      frame("background.png", 0, 0, 5, 3)]).encode() + sep + image,
        "trimmed.atlas": atlas_index([frame("a.png", 1, 1, 2, 1,
                                            "<key>offsetX</key><real>0.5</real><key>sourceWidth</key>"
                                            "<integer>9</integer><key>sourceHeight</key><integer>9</integer>")]
                                     ).encode() + sep + image,
        "real_numbers.atlas": atlas_index([frame("a.png", "0.25", "0.75", "3.5", "2.25").replace(
            "integer", "real")]).encode() + sep + image,
        "no_image.atlas": atlas_index([frame("a.png", 0, 0, 1, 1)]).encode(),
        "image_by_name.atlas": atlas_index([frame("a.png", 0, 0, 1, 1)], image=None).encode() + sep + image,
        "truncated_image.atlas": atlas_index([frame("a.png", 0, 0, 1, 1)]).encode() + sep + image[:40],
        "not_a_frame.atlas": (PLIST_HEAD + "<dict><key>frames</key><dict><key>a.png</key><string>x</string>"
                              "</dict></dict></plist>\n").encode() + sep + image,
    }


def settings_file(entries):
    body = "HeartPuzzle settings 1\n" + "".join(entries)
    return body + "end %d %08x\n" % (len(entries), crc32(body.encode()))


def settings():
    good = settings_file(["i key_score 250\n", "i key_strategy_left 1\n", "b key_b_effect 0\n",
                          "i key_last_level 2\n", "i key_current_level 2\n"])
    return {
        "first_start.txt": good,
        "empty_values.txt": settings_file([]),
        "extremes.txt": settings_file(["i a -2147483648\n", "i b 2147483647\n", "b c 1\n"]),
        "escaped_key.txt": settings_file(["i with%20space 1\n", "i pct%25 2\n"]),
        "truncated.txt": good[: len(good) - 7],
        "bad_crc.txt": good.replace("250", "251"),
        "wrong_count.txt": good.replace("end 5", "end 4"),
        "no_header.txt": "i key_score 250\n",
    }


def commands():
    lines = ["step", "step 120", "wait 1.5", "tap 670 320", "drag 100 100 900 300 20",
             "touch down 0 100 100 1 200 200", "touch move 0 110 100", "touch up 0 110 100", "touch cancel 1 5 5",
             "accel 0.1 -0.2 -0.98", "accel 2.5 2.5 0", "key back", "key menu", "lifecycle background",
             "lifecycle foreground", "host addShareScore 5", "host setIsHidden 1", "goto 25", "goto -3", "tree",
             "find background.png", "events", "state", "shot /dev/null", "quit", "step 0", "tap nan 1",
             "touch down", "accel 1e308 0 0", "host\tsetADFrequency\t3\r", "\xff\xfe bad bytes"]
    return {"line_%02d.txt" % i: l for i, l in enumerate(lines)}


def write(target, files):
    d = os.path.join(OUT, target)
    os.makedirs(d, exist_ok=True)
    for name, data in files.items():
        if isinstance(data, str):
            data = data.encode("utf-8", "surrogateescape")
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write("png", pngs())
    write("plist", plists())
    write("atlas", atlases())
    write("settings", settings())
    write("command", commands())
