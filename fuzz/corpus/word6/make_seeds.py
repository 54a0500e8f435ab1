#!/usr/bin/env python3
"""Writes the seeds of word6_fuzzer: small Word 6.0 WordDocument streams (FIB, text, one CHPX and
one PAPX page, stylesheet, fonts, bin tables, notes, sections, piece table), each exercising
other structures; and one whole Word for Windows 2.0 file (its FIB, then its text). usage:
make_seeds.py (writes *.stream beside itself)"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
TEXT_START = 768


def p16(b, pos, v):
    b[pos:pos + 2] = struct.pack("<H", v & 0xFFFF)


def p32(b, pos, v):
    b[pos:pos + 4] = struct.pack("<I", v & 0xFFFFFFFF)


def build(text, ccp_text=None, ccp_ftn=0, ccp_edn=0, lid=0x0409, styles=(), fonts=(), runs=(),
          paragraphs=(), footnotes=None, endnotes=None, sections=(), pieces=None, prcs=()):
    s = bytearray(TEXT_START)
    p16(s, 0, 0xA5DC); p16(s, 2, 101); p16(s, 6, lid); p16(s, 10, 4 if pieces else 0)
    ccp_text = len(text) if ccp_text is None else ccp_text
    p32(s, 52, ccp_text); p32(s, 56, ccp_ftn); p32(s, 72, ccp_edn)
    fcs = []
    if pieces:
        starts = [sum(l for l, _ in pieces[:i]) for i in range(len(pieces))]
        fcs = [0] * len(pieces)
        for i in reversed(range(len(pieces))):
            fcs[i] = len(s)
            s += text[starts[i]:starts[i] + pieces[i][0]]
    else:
        s += text
    fc_mac = len(s)
    p32(s, 24, TEXT_START); p32(s, 28, fc_mac)
    s += bytes(-len(s) % 512)
    chp_page = len(s) // 512
    page = bytearray(512)
    entries = []
    for start, end, g in runs:
        if entries and entries[-1][1] < TEXT_START + start:
            entries.append((entries[-1][1], TEXT_START + start, None))
        entries.append((TEXT_START + start, TEXT_START + end, g))
    top = 511
    for i, (a, _, g) in enumerate(entries):
        p32(page, 4 * i, a)
        if g is None:
            continue
        top = (top - (len(g) + 1)) & ~1
        page[top] = len(g); page[top + 1:top + 1 + len(g)] = g
        page[4 * (len(entries) + 1) + i] = top // 2
    if entries:
        p32(page, 4 * len(entries), entries[-1][1])
    page[511] = len(entries)
    s += page
    pap_page = len(s) // 512
    page = bytearray(512)
    top = 511
    prev = TEXT_START
    for i, (mark, istd, g) in enumerate(paragraphs):
        p32(page, 4 * i, prev)
        prev = TEXT_START + mark + 1
        papx = struct.pack("<H", istd) + g
        if len(papx) % 2:
            papx += b"\0"
        top = (top - (len(papx) + 1)) & ~1
        page[top] = len(papx) // 2; page[top + 1:top + 1 + len(papx)] = papx
        page[4 * (len(paragraphs) + 1) + 7 * i] = top // 2
    if paragraphs:
        p32(page, 4 * len(paragraphs), prev)
    page[511] = len(paragraphs)
    s += page

    def pair(at, data):
        if data:
            p32(s, at, len(s)); p32(s, at + 4, len(data)); s.extend(data)

    if runs:
        pair(184, struct.pack("<IIH", TEXT_START, fc_mac, chp_page)); p16(s, 398, 1)
    if paragraphs:
        pair(192, struct.pack("<IIH", TEXT_START, fc_mac, pap_page)); p16(s, 400, 1)
    if styles:
        cstd = max(st[0] for st in styles) + 1
        st_bytes = bytearray(struct.pack("<HHH", 14, cstd, 8) + bytes(10))
        by = {st[0]: st for st in styles}
        for istd in range(cstd):
            if istd not in by:
                st_bytes += b"\0\0"
                continue
            _, name, sgc, base, sti, papx, chpx = by[istd]
            std = bytearray(struct.pack("<HHHH", sti, sgc | (base << 4), (2 if sgc == 1 else 1) | (istd << 4), 0))
            std += bytes([len(name)]) + name + b"\0"
            for upx in ([struct.pack("<H", istd) + papx] if sgc == 1 else []) + [chpx]:
                if len(std) % 2:
                    std += b"\0"
                std += struct.pack("<H", len(upx)) + upx
            if len(std) % 2:
                std += b"\0"
            st_bytes += struct.pack("<H", len(std)) + std
        pair(96, bytes(st_bytes))
    if fonts:
        ffn = bytearray(2)
        for name, chs in fonts:
            body = bytes([0x16]) + struct.pack("<H", 400) + bytes([chs, 0]) + name + b"\0"
            ffn += bytes([len(body)]) + body
        p16(ffn, 0, len(ffn))
        pair(208, bytes(ffn))
    for notes, ref_at, txt_at in ((footnotes, 104, 112), (endnotes, 466, 474)):
        if notes:
            refs, txts = notes
            pair(ref_at, b"".join(struct.pack("<I", c) for c in refs + [ccp_text + 1]) + b"\1\0" * len(refs))
            pair(txt_at, b"".join(struct.pack("<I", c) for c in txts))
    if sections:
        pair(136, b"".join(struct.pack("<I", c) for c in [0] + list(sections)) +
             b"".join(struct.pack("<HIHI", 0, 0xFFFFFFFF, 0, 0) for _ in sections))
    if pieces:
        clx = bytearray()
        for g in prcs:
            clx += b"\1" + struct.pack("<H", len(g)) + g
        n = len(pieces)
        clx += b"\2" + struct.pack("<I", 4 * (n + 1) + 8 * n)
        at = 0
        clx += struct.pack("<I", 0)
        for length, _ in pieces:
            at += length
            clx += struct.pack("<I", at)
        for i, (_, prm) in enumerate(pieces):
            clx += struct.pack("<HIH", 0, fcs[i], prm)
        pair(352, bytes(clx))
    return bytes(s)


STYLES = [(0, b"Normal", 1, 0xFFF, 0, b"", b"\x5d\x00\x00"),
          (1, b"heading 1", 1, 0, 1, b"\x0d\x01", b"\x55\x01"),
          (2, b"List Bullet", 1, 0, 48, b"\x0d\x0b\x0c\x05\x17\x01\x00\x00\x00", b""),
          (10, b"Default Paragraph Font", 2, 0xFFF, 65, b"", b""),
          (11, b"Emphasis", 2, 0xFFF, 0xFFE, b"", b"\x56\x01")]
MAIN = (b"Title\r\x13 HYPERLINK \"http://example.org/\" \x14link\x15 and \x02 note\r"
        b"A\x07B\x07\x07item\rnext\x0c")
seeds = {
    "styled": build(MAIN + b"\x02 Foot\r", ccp_text=len(MAIN), ccp_ftn=7, styles=STYLES,
                    fonts=[(b"Times New Roman", 0), (b"Symbol", 2)],
                    runs=[(0, 5, b"\x55\x81\x5e\x03"), (6, 20, b"\x50\x0b\x00\x5a\x01"),
                          (40, 46, b"\x53\x5c\x01")],
                    paragraphs=[(5, 1, b""), (53, 0, b"\x0d\x0a"), (55, 0, b"\x18\x01"),
                                (57, 0, b"\x18\x01"),
                                (58, 0, b"\x18\x01\x19\x01\xbe\x08\x00\x02\x00\x00\x10\x00\x20\x00"),
                                (63, 2, b"")],
                    footnotes=([MAIN.index(b"\x02")], [0, 7]), sections=[len(MAIN)]),
    "fast-saved": build(b"first second third\rlast\r", pieces=[(6, 0), (7, (85 << 1) | (1 << 8)),
                                                                (6, 1), (5, 3)],
                        prcs=[b"\x56\x01\x18\x01", b"\x0d\x0a"]),
    "cyrillic": build(b"\xcc\xe8\xf0 \x8a\x9a\r", lid=0x0419, fonts=[(b"Arial Cyr", 204), (b"Arial CE", 238)],
                      styles=[(0, b"\xce\xe1\xfb\xf7\xed\xfb\xe9", 1, 0xFFF, 0, b"", b"\x5d\x00\x00")],
                      runs=[(4, 6, b"\x5d\x01\x00")]),
}


def word2(text, lid=0x0409):
    """A Word for Windows 2.0 file saved in full: the FIB (0x180 bytes), then the text."""
    f = bytearray(0x180)
    p16(f, 0, 0xA5DB); p16(f, 2, 45); p16(f, 6, lid)
    p32(f, 24, 0x180); p32(f, 28, 0x180 + len(text)); p32(f, 52, len(text))
    return bytes(f) + text


seeds["word2"] = word2(b"Word 2 \x13 HYPERLINK \"http://example.org/\" \x14link\x15\r\nna\xefve\r\n")


def word2_formatted():
    """Word 2.0 with a stylesheet (heading 1, Normal, a bold user style), a CHPX page (one word
    italic in small caps), a PAPX page and a footnote."""
    main, note = b"Title\r\nBody with word\x02.\r\n", b"\x02 A note.\r\n"
    f = bytearray(word2(main + note))
    p32(f, 52, len(main)); p32(f, 56, len(note))
    f.extend(bytes(0x700 - len(f)))
    t, body = 0x180, 0x187
    word, end = body + 10, t + len(main)
    chp = 0x200  # page 1
    for i, fc in enumerate((t, word, word + 4, end)):
        p32(f, chp + 4 * i, fc)
    f[chp + 17] = 0x80; f[chp + 0x100] = 1; f[chp + 0x101] = 0x23; f[chp + 511] = 3
    pap = 0x400  # page 2
    for i, fc in enumerate((t, body, end)):
        p32(f, pap + 4 * i, fc)
    f[pap + 12] = 0x80; f[pap + 13] = 0x88
    f[pap + 0x100] = 4; f[pap + 0x101] = 254; f[pap + 0x110] = 4; f[pap + 0x111] = 1; f[pap + 511] = 2
    stsh = bytes([2, 0, 11, 0, 0, 0xFF, 0, 5]) + b"Quote" + bytes(
        [7, 0, 0xFF, 0xFF, 0xFF, 1, 0x01, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0])
    f[0x600:0x600 + len(stsh)] = stsh
    p32(f, 0x5E, 0x600); p16(f, 0x62, len(stsh))
    p32(f, 0x640, t); p32(f, 0x644, end); p16(f, 0x648, 1)
    p32(f, 0x650, t); p32(f, 0x654, end); p16(f, 0x658, 2)
    p32(f, 0xA0, 0x640); p16(f, 0xA4, 10); p32(f, 0xA6, 0x650); p16(f, 0xAA, 10)
    p32(f, 0x660, 7 + 14); p32(f, 0x664, len(main)); p16(f, 0x668, 1)  # footnote reference
    p32(f, 0x64, 0x660); p16(f, 0x68, 10)
    p32(f, 0x670, 0); p32(f, 0x674, len(note)); p32(f, 0x678, len(note))
    p32(f, 0x6A, 0x670); p16(f, 0x6E, 12)
    return bytes(f)


seeds["word2-formatted"] = word2_formatted()
for name, data in seeds.items():
    with open(os.path.join(HERE, name + ".stream"), "wb") as f:
        f.write(data)
    print("wrote", name + ".stream", len(data))
