#!/usr/bin/python3
"""Cuts the game's CJK face: Noto Sans CJK SC Bold (Debian's fonts-noto-cjk,
OFL) reduced to the characters the game can show.

Those are every CJK character and symbol (arrows, shapes; as themselves or as
\\u escapes) written in the game's sources, tables and tests
(the host's toasts and dialogs the game raises, and the texts its drawing
tests use), plus CJK punctuation and the full-width forms. Run it again after
adding a Chinese text; tests/client checks the face covers the sources.

    tools/fonts/make_cjk_subset.py            # writes content/data/fonts/
Needs python3-fonttools and fonts-noto-cjk (both Debian).
"""
import pathlib
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCE = pathlib.Path("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc")
FACE = "Noto Sans CJK SC Bold"
OUT = ROOT / "content/data/fonts/NotoSansCJKsc-Bold-Subset.otf"
FOLDERS = ["app", "client", "content", "engine", "frontend", "gameplay", "hostbridge", "progress", "tests", "android"]
SUFFIXES = {".cpp", ".h", ".json", ".java", ".txt", ".cmd"}


def is_cjk(c):
    return 0x2E80 <= ord(c) <= 0xFFEF


def is_symbol(c):
    # Arrows, shapes and marks the Latin faces lack fall back to this face too.
    return 0x2000 <= ord(c) < 0x2E80


ESCAPE = re.compile(r"\\u([0-9A-Fa-f]{4})")


def wanted_characters():
    chars = set()
    for folder in FOLDERS:
        for f in sorted((ROOT / folder).rglob("*")):
            if f.suffix in SUFFIXES and f.is_file():
                text = f.read_text(encoding="utf-8", errors="ignore")
                chars.update(c for c in text if is_cjk(c) or is_symbol(c))
                chars.update(c for c in (chr(int(h, 16)) for h in ESCAPE.findall(text)) if (is_cjk(c) or is_symbol(c)) and not 0xD800 <= ord(c) <= 0xDFFF)
    chars.update(chr(c) for c in range(0x3000, 0x3040))  # CJK punctuation
    chars.update(chr(c) for c in range(0xFF01, 0xFF5F))  # full-width forms
    chars.update(chr(c) for c in range(0x20, 0x7F))      # ASCII, for mixed lines
    return sorted(chars)


def main():
    collection = TTCollection(str(SOURCE))
    font = next(f for f in collection.fonts if f["name"].getDebugName(4) == FACE)
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.desubroutinize = True
    sub = subset.Subsetter(options)
    chars = wanted_characters()
    sub.populate(unicodes=[ord(c) for c in chars])
    sub.subset(font)
    OUT.parent.mkdir(parents=True, exist_ok=True)
    font.recalcTimestamp = False  # the same sources give the same file
    font.save(str(OUT))
    print(f"{OUT.relative_to(ROOT)}: {len(chars)} characters, {OUT.stat().st_size} bytes")


if __name__ == "__main__":
    sys.exit(main())
