#!/usr/bin/env python3
"""Build the two PC ROM fonts (8x8 and 8x16, code page 437) from Debian's
public-domain console fonts.

Usage:
    python3 tools/fonts/convert_psf.py CONSOLEFONTS_DIR OUT_DIR [--png DIR]

    CONSOLEFONTS_DIR  usr/share/consolefonts of console-setup-linux 1.221,
                      e.g. extracted with
                      dpkg-deb -x console-setup-linux_1.221_all.deb /tmp/csl
    OUT_DIR           where vga8x8.inc and vga8x16.inc are written
                      (src/host/romfont in the source tree)
    --png DIR         also write vga8x8.png and vga8x16.png, the 16x16 grid of
                      all glyphs, for checking by eye

Example:
    python3 tools/fonts/convert_psf.py /tmp/csl/usr/share/consolefonts src/host/romfont

Each code 1..254 is mapped to the Unicode character the PC shows for it
(control codes as the smileys, arrows and so on) and its glyph is looked
up through the Unicode table of the fonts in FONT_ORDER, first font first.
A font's glyph counts only if it is the character's own, not one it shares
with another code page 437 character. Characters no font has are taken
from a same-shaped character (SUBSTITUTES); HAND_DRAWN holds the rest and
the glyphs redrawn because the fonts' ones do not fit. Code 0 is empty and
code 255 blank.

Standard library only; the output is the same byte for byte on every run.
"""

import gzip
import os
import struct
import sys
import zlib

PACKAGE = "console-setup-linux 1.221"

# Fonts to search, in order.  Only the VGA-style fonts; the Terminus ones
# have a different design.
FONT_ORDER = {
    8: ["Uni2-VGA8", "Uni1-VGA8", "Lat15-VGA8", "Lat2-VGA8", "Lat7-VGA8",
        "Lat38-VGA8", "FullGreek-VGA8", "FullCyrSlav-VGA8", "Greek-VGA8",
        "CyrSlav-VGA8", "CyrKoi-VGA8", "Hebrew-VGA8", "Arabic-VGA8"],
    16: ["Uni2-VGA16", "FullGreek-VGA16", "FullCyrSlav-VGA16", "Uni1-VGA16",
         "Lat15-VGA16", "Lat2-VGA16", "Lat7-VGA16", "Lat38-VGA16",
         "Greek-VGA16", "CyrSlav-VGA16", "CyrKoi-VGA16", "Hebrew-VGA16",
         "Arabic-VGA16"],
}

# What the PC shows for codes 1..31 and 127.
LOW_GRAPHICS = ("\0☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")

# The 8-row fonts draw these with other characters' glyphs (a second ß
# for α, ├ for Γ, ≡ for π, ╙ for Σ, ...), so no font is asked for them.
WRONG_GLYPHS = {
    8: "αΓπΣστΦΘΩδφε",
    16: "",
}

# Same shape, other character; tried only when no font has the character
# itself.
SUBSTITUTES = {
    "►": "▶",  # black right-pointing pointer -> black right-pointing triangle
    "◄": "◀",  # black left-pointing pointer -> black left-pointing triangle
    "Γ": "Г",  # Greek capital gamma -> Cyrillic capital ghe
    "Φ": "Ф",  # Greek capital phi -> Cyrillic capital ef
}

# Drawn here in the style of the VGA font, one string per row, '#' = pixel
# on: the glyphs no font has, and those whose font glyph does not fit: in
# the 8-row font the box pieces that mix single and double lines (drawn
# there with thinner strokes that do not meet the other pieces), in the
# 16-row font the upper half block (7 rows there, against 8 of the lower).
HAND_DRAWN = {
    8: {
        0x9E: ["######..",  # ₧ peseta sign
               ".##..##.",
               ".#####..",
               ".##...#.",
               ".##.####",
               ".##..##.",
               "####..##",
               "........"],
        0xA9: ["........",  # ⌐ reversed not sign
               "........",
               "........",
               "#######.",
               "##......",
               "##......",
               "........",
               "........"],
        0xB5: ["...##...",  # ╡ vertical single and left double
               "...##...",
               "#####...",
               "...##...",
               "#####...",
               "...##...",
               "...##...",
               "...##..."],
        0xB6: ["..##.##.",  # ╢ vertical double and left single
               "..##.##.",
               "..##.##.",
               "..##.##.",
               "####.##.",
               "..##.##.",
               "..##.##.",
               "..##.##."],
        0xB7: ["........",  # ╖ down double and left single
               "........",
               "........",
               "........",
               "#######.",
               "..##.##.",
               "..##.##.",
               "..##.##."],
        0xB8: ["........",  # ╕ down single and left double
               "........",
               "#####...",
               "...##...",
               "#####...",
               "...##...",
               "...##...",
               "...##..."],
        0xBD: ["..##.##.",  # ╜ up double and left single
               "..##.##.",
               "..##.##.",
               "..##.##.",
               "#######.",
               "........",
               "........",
               "........"],
        0xBE: ["...##...",  # ╛ up single and left double
               "...##...",
               "#####...",
               "...##...",
               "#####...",
               "........",
               "........",
               "........"],
        0xC6: ["...##...",  # ╞ vertical single and right double
               "...##...",
               "...#####",
               "...##...",
               "...#####",
               "...##...",
               "...##...",
               "...##..."],
        0xC7: ["..##.##.",  # ╟ vertical double and right single
               "..##.##.",
               "..##.##.",
               "..##.##.",
               "..##.###",
               "..##.##.",
               "..##.##.",
               "..##.##."],
        0xCF: ["...##...",  # ╧ up single and horizontal double
               "...##...",
               "########",
               "........",
               "########",
               "........",
               "........",
               "........"],
        0xD0: ["..##.##.",  # ╨ up double and horizontal single
               "..##.##.",
               "..##.##.",
               "..##.##.",
               "########",
               "........",
               "........",
               "........"],
        0xD1: ["........",  # ╤ down single and horizontal double
               "........",
               "########",
               "........",
               "########",
               "...##...",
               "...##...",
               "...##..."],
        0xD2: ["........",  # ╥ down double and horizontal single
               "........",
               "........",
               "........",
               "########",
               "..##.##.",
               "..##.##.",
               "..##.##."],
        0xD3: ["..##.##.",  # ╙ up double and right single
               "..##.##.",
               "..##.##.",
               "..##.##.",
               "..######",
               "........",
               "........",
               "........"],
        0xD4: ["...##...",  # ╘ up single and right double
               "...##...",
               "...#####",
               "...##...",
               "...#####",
               "........",
               "........",
               "........"],
        0xD5: ["........",  # ╒ down single and right double
               "........",
               "...#####",
               "...##...",
               "...#####",
               "...##...",
               "...##...",
               "...##..."],
        0xD6: ["........",  # ╓ down double and right single
               "........",
               "........",
               "........",
               "..######",
               "..##.##.",
               "..##.##.",
               "..##.##."],
        0xD7: ["..##.##.",  # ╫ vertical double and horizontal single
               "..##.##.",
               "..##.##.",
               "..##.##.",
               "########",
               "..##.##.",
               "..##.##.",
               "..##.##."],
        0xD8: ["...##...",  # ╪ vertical single and horizontal double
               "...##...",
               "########",
               "...##...",
               "########",
               "...##...",
               "...##...",
               "...##..."],
        0xE0: ["........",  # α greek small letter alpha
               "........",
               ".###.##.",
               "##.###..",
               "##..#...",
               "##.###..",
               ".###.##.",
               "........"],
        0xE3: ["........",  # π greek small letter pi
               "........",
               "#######.",
               ".##.##..",
               ".##.##..",
               ".##.##..",
               ".##.##..",
               "........"],
        0xE4: ["#######.",  # Σ greek capital letter sigma
               "##...##.",
               ".##.....",
               "..##....",
               ".##.....",
               "##...##.",
               "#######.",
               "........"],
        0xE5: ["........",  # σ greek small letter sigma
               "........",
               ".######.",
               "##.##...",
               "##.##...",
               "##.##...",
               ".###....",
               "........"],
        0xE7: ["........",  # τ greek small letter tau
               "........",
               ".######.",
               "...##...",
               "...##...",
               "...##...",
               "....###.",
               "........"],
        0xE9: [".#####..",  # Θ greek capital letter theta
               "##...##.",
               "##...##.",
               "#######.",
               "##...##.",
               "##...##.",
               ".#####..",
               "........"],
        0xEA: [".#####..",  # Ω greek capital letter omega
               "##...##.",
               "##...##.",
               "##...##.",
               ".##.##..",
               ".##.##..",
               "###.###.",
               "........"],
        0xEB: ["..####..",  # δ greek small letter delta
               ".##.....",
               "..##....",
               ".#####..",
               "##...##.",
               "##...##.",
               ".#####..",
               "........"],
        0xEC: ["........",  # ∞ infinity
               "........",
               ".###.##.",
               "##.##.##",
               "##.##.##",
               ".##.###.",
               "........",
               "........"],
        0xED: ["........",  # φ greek small letter phi
               "........",
               ".##.##..",
               "##.#.##.",
               "##.#.##.",
               "##.#.##.",
               ".#####..",
               "...#...."],
        0xEE: ["........",  # ε greek small letter epsilon
               "........",
               ".#####..",
               "##......",
               ".####...",
               "##......",
               ".#####..",
               "........"],
        0xEF: ["........",  # ∩ intersection
               ".#####..",
               "##...##.",
               "##...##.",
               "##...##.",
               "##...##.",
               "##...##.",
               "........"],
        0xF0: ["........",  # ≡ identical to
               ".######.",
               "........",
               ".######.",
               "........",
               ".######.",
               "........",
               "........"],
    },
    16: {
        0xDF: ["########",  # ▀ upper half block: the font's stops a row short
               "########",
               "########",
               "########",
               "########",
               "########",
               "########",
               "########",
               "........",
               "........",
               "........",
               "........",
               "........",
               "........",
               "........",
               "........"],
    },
}


def cp437_char(code):
    """The Unicode character the PC shows for a byte."""
    if code < 32:
        return LOW_GRAPHICS[code]
    if code == 127:
        return "⌂"
    return bytes([code]).decode("cp437")


class PsfFont:
    """A PSF1 or PSF2 console font with its Unicode table."""

    def __init__(self, path):
        self.name = os.path.basename(path).split(".")[0]
        with gzip.open(path, "rb") as f:
            data = f.read()
        if data[:2] == b"\x36\x04":
            mode, self.height = data[2], data[3]
            count = 512 if mode & 0x01 else 256
            if not mode & 0x02:
                raise ValueError(path + ": no Unicode table")
            size, start, self.width = self.height, 4, 8
            table = data[start + count * size:]
            entries = self._psf1_table(table, count)
        elif data[:4] == b"\x72\xb5\x4a\x86":
            (_, start, flags, count, size, self.height,
             self.width) = struct.unpack_from("<7I", data, 4)
            if not flags & 0x01:
                raise ValueError(path + ": no Unicode table")
            table = data[start + count * size:]
            entries = self._psf2_table(table, count)
        else:
            raise ValueError(path + ": not a PSF font")
        if self.width != 8:
            raise ValueError(path + ": glyphs are not 8 pixels wide")
        self.glyphs = [data[start + i * size:start + (i + 1) * size]
                       for i in range(count)]
        # Single characters only; sequences (combining forms) are skipped.
        self.index = {}
        for glyph, chars in enumerate(entries):
            for ch in chars:
                self.index.setdefault(ch, glyph)

    @staticmethod
    def _psf1_table(table, count):
        entries, pos = [], 0
        for _ in range(count):
            chars, in_sequence = [], False
            while True:
                (u,) = struct.unpack_from("<H", table, pos)
                pos += 2
                if u == 0xFFFF:
                    break
                if u == 0xFFFE:
                    in_sequence = True
                elif not in_sequence:
                    chars.append(chr(u))
            entries.append(chars)
        return entries

    @staticmethod
    def _psf2_table(table, count):
        entries, pos = [], 0
        for _ in range(count):
            end = table.index(b"\xff", pos)
            single = table[pos:end].split(b"\xfe")[0]
            entries.append(list(single.decode("utf-8")))
            pos = end + 1
        return entries


def parse_drawing(rows, height):
    if len(rows) != height or any(len(r) != 8 for r in rows):
        raise ValueError("hand-drawn glyph must be 8 x %d" % height)
    return bytes(int(r.replace("#", "1").replace(".", "0"), 2) for r in rows)


def own_glyph(font, ch):
    """The font's glyph for ch, or None if the font lacks it or lends it
    the glyph of another code page 437 character (most fonts draw the
    double box lines with the single ones, and the solid triangles with
    the arrows)."""
    i = font.index.get(ch)
    if i is None:
        return None
    for code in range(1, 255):
        other = cp437_char(code)
        if other != ch and font.index.get(other) == i:
            return None
    return font.glyphs[i]


def build(fonts, height):
    """Returns [(glyph bytes, source name)] for codes 0..255."""
    hand = HAND_DRAWN[height]
    result = []
    for code in range(256):
        ch = cp437_char(code)
        if code == 0:
            result.append((bytes(height), "empty"))
            continue
        if code == 0xFF:  # no-break space: blank, as on the PC
            result.append((bytes(height), "blank"))
            continue
        if code in hand:
            result.append((parse_drawing(hand[code], height), "hand-drawn"))
            continue
        found = None
        candidates = [] if ch in WRONG_GLYPHS[height] else [ch]
        if ch in SUBSTITUTES:
            candidates.append(SUBSTITUTES[ch])
        for wanted in candidates:
            for font in fonts:
                g = own_glyph(font, wanted)
                if g is not None:
                    source = font.name
                    if wanted != ch:
                        source += " as U+%04X %s" % (ord(wanted), wanted)
                    found = (g, source)
                    break
            if found:
                break
        if found is None:
            sys.exit("no glyph for %02X U+%04X %s in the %d-row fonts"
                     % (code, ord(ch), ch, height))
        result.append(found)
    return result


def describe(code):
    ch = cp437_char(code)
    if code == 0:
        return "00 empty"
    if code == 0x20:
        return "20 U+0020 space"
    if code == 0x5C:
        return "5C U+005C backslash"  # a trailing '\' would splice lines
    if code == 0xFF:
        return "FF U+00A0 no-break space"
    return "%02X U+%04X %s" % (code, ord(ch), ch)


def ranges(codes):
    out, start, prev = [], None, None
    for c in codes + [None]:
        if c is not None and prev is not None and c == prev + 1:
            prev = c
            continue
        if start is not None:
            out.append("%02X" % start if start == prev
                       else "%02X-%02X" % (start, prev))
        start = prev = c
    return ", ".join(out)


def write_inc(path, height, glyphs):
    primary = FONT_ORDER[height][0]
    by_source = {}
    for code, (_, source) in enumerate(glyphs):
        by_source.setdefault(source, []).append(code)
    fonts = sorted(s for s in by_source
                   if s not in (primary, "empty", "blank", "hand-drawn"))
    lines = [
        "// PC ROM font, 8x%d, the 256 glyphs of code page 437." % height,
        "// One glyph per line, rows top to bottom, bit 7 = leftmost pixel;",
        "// glyph c starts at offset c*%d. Meant to be #included inside an"
        % height,
        "// array initialiser.",
        "//",
        "// The glyphs come from the console fonts of Debian %s" % PACKAGE,
        "// (\"All console fonts are public domain by nature\"), each looked up",
        "// through the font's Unicode table:",
        "//   %s: every code not listed below" % primary,
    ]
    for source in fonts:
        lines.append("//   %s: %s" % (source, ranges(by_source[source])))
    if "hand-drawn" in by_source:
        lines.append("//   drawn by hand in tools/fonts/convert_psf.py,"
                     " public domain as well:")
        lines.append("//     %s" % ranges(by_source["hand-drawn"]))
    lines += [
        "// Code 00 is empty and code FF (no-break space) blank, as on the PC.",
        "//",
        "// Generated, do not edit. To regenerate, from the top of the tree:",
        "//   python3 tools/fonts/convert_psf.py /path/to/consolefonts"
        " src/host/romfont",
        "",
    ]
    for code, (g, source) in enumerate(glyphs):
        data = "".join("0x%02x," % b for b in g)
        note = "" if source in (primary, "empty", "blank") else " [%s]" % source
        lines.append("%s // %s%s" % (data, describe(code), note))
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_png(path, height, glyphs, scale=3):
    """16x16 grid, cells touching, alternate cells on a dark grey ground."""
    width = 16 * 8 * scale
    raw = bytearray()
    for y in range(16 * height * scale):
        cell_y, row = divmod(y // scale, height)
        raw.append(0)
        for x in range(width):
            cell_x, col = divmod(x // scale, 8)
            bits = glyphs[cell_y * 16 + cell_x][0][row]
            if bits >> (7 - col) & 1:
                raw.append(255)
            else:
                raw.append(40 if (cell_x + cell_y) % 2 else 0)

    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)

    header = struct.pack(">IIBBBBB", width, 16 * height * scale, 8, 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def main(argv):
    args = list(argv[1:])
    png_dir = None
    if "--png" in args:
        i = args.index("--png")
        png_dir = args[i + 1]
        del args[i:i + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    font_dir, out_dir = args
    os.makedirs(out_dir, exist_ok=True)
    for height in (8, 16):
        fonts = [PsfFont(os.path.join(font_dir, name + ".psf.gz"))
                 for name in FONT_ORDER[height]]
        for font in fonts:
            if font.height != height:
                sys.exit("%s has %d rows, expected %d"
                         % (font.name, font.height, height))
        glyphs = build(fonts, height)
        write_inc(os.path.join(out_dir, "vga8x%d.inc" % height),
                  height, glyphs)
        if png_dir:
            os.makedirs(png_dir, exist_ok=True)
            write_png(os.path.join(png_dir, "vga8x%d.png" % height),
                      height, glyphs)


if __name__ == "__main__":
    main(sys.argv)
