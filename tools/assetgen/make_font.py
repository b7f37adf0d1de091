"""Cuts the game font from the CJK font and fills in Latin letters, digits and
punctuation from a Latin font (the CJK font has no ASCII glyphs at all).

usage: make_font.py CJK_TTF LATIN_TTF CHARS_FILE OUT_TTF
Fails, listing them, when a character of CHARS_FILE is in neither font.
"""
import sys

from fontTools import subset
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont


def main():
    cjk_path, latin_path, chars_path, out_path = sys.argv[1:5]
    with open(chars_path, encoding="utf-8") as f:
        text = f.read()
    wanted = sorted({ord(c) for c in text if ord(c) >= 0x20})

    opts = subset.Options()
    opts.recalc_timestamp = False
    opts.notdef_outline = True
    opts.hinting = False
    opts.name_IDs = ["*"]
    opts.name_languages = ["*"]
    base = subset.load_font(cjk_path, opts)
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=wanted)
    sub.subset(base)

    latin = TTFont(latin_path)
    latin_cmap = latin.getBestCmap()
    latin_glyphs = latin.getGlyphSet()
    scale = base["head"].unitsPerEm / latin["head"].unitsPerEm
    have = base.getBestCmap()
    order = list(base.getGlyphOrder())
    added = []
    for cp in wanted:
        if cp in have or cp not in latin_cmap:
            continue
        src = latin_cmap[cp]
        pen = TTGlyphPen(None)
        latin_glyphs[src].draw(TransformPen(pen, (scale, 0, 0, scale, 0, 0)))
        glyph = pen.glyph()
        name = "uni%04X" % cp if cp <= 0xFFFF else "u%06X" % cp
        order.append(name)
        base.setGlyphOrder(order)
        base["glyf"][name] = glyph
        glyph.recalcBounds(base["glyf"])
        lsb = glyph.xMin if glyph.numberOfContours else 0
        base["hmtx"][name] = (round(latin["hmtx"][src][0] * scale), lsb)
        if "vmtx" in base:
            base["vmtx"][name] = (base["head"].unitsPerEm, 0)
        added.append((cp, name))
    for table in base["cmap"].tables:
        if table.isUnicode():
            for cp, name in added:
                if cp <= 0xFFFF or table.format == 12:
                    table.cmap[cp] = name

    missing = [cp for cp in wanted if cp not in base.getBestCmap()]
    if missing:
        sys.stderr.write("no glyph for: %s\n" % " ".join("U+%04X(%s)" % (c, chr(c)) for c in missing))
        return 1
    base.recalcTimestamp = False
    base.save(out_path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
