#!/usr/bin/env python3
"""Writes small files crafted to make a reader spend far more than their size: one note
referenced many times, note texts whose ranges repeat, nested links, many links to one long
address, parts full of empty paragraphs or of elements no reader needs (the body, styles,
numbering, relationships), a decompression bomb
(honest and lying directory) and an entity bomb. Standard library only.

Usage: make_hostile_inputs.py OUTDIR [SCALE]   (SCALE multiplies the sizes, default 1)
"""
import os
import struct
import sys
import zipfile
import zlib

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
REL_BASE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


def content_types():
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" '
            'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/></Types>')


def package_rels():
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="' + REL_BASE + 'officeDocument" '
            'Target="word/document.xml"/></Relationships>')


def document_rels(extra=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            + extra + '</Relationships>')


def document_xml(body, prolog=""):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' + prolog +
            '<w:document xmlns:w="' + W + '" xmlns:r="' + R + '"><w:body>' + body +
            '</w:body></w:document>')


def write_docx(path, document, doc_rels="", extra_parts=()):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("[Content_Types].xml", content_types())
        z.writestr("_rels/.rels", package_rels())
        z.writestr("word/_rels/document.xml.rels", document_rels(doc_rels))
        z.writestr("word/document.xml", document)
        for name, data in extra_parts:
            z.writestr(name, data)


def note_many_refs(path, scale):
    """One footnote of 8 KB referenced 100000 times from one paragraph."""
    note_text = ("footnote text " * 600)[:8192]
    footnotes = ('<?xml version="1.0" encoding="UTF-8"?><w:footnotes xmlns:w="' + W + '">'
                 '<w:footnote w:id="1"><w:p><w:r><w:t>' + note_text + '</w:t></w:r></w:p>'
                 '</w:footnote></w:footnotes>')
    refs = '<w:r><w:footnoteReference w:id="1"/></w:r>' * (100000 * scale)
    body = '<w:p><w:r><w:t>text</w:t></w:r>' + refs + '</w:p>'
    rels = ('<Relationship Id="rIdF" Type="' + REL_BASE + 'footnotes" Target="footnotes.xml"/>')
    write_docx(path, document_xml(body), rels, [("word/footnotes.xml", footnotes)])


def nested_links(path, scale):
    """Hyperlinks nested as deep as the reader follows, around 2 MB of text; and nested
    HYPERLINK fields around the same."""
    text = "<w:r><w:t>" + "x" * (2000000 * scale) + "</w:t></w:r>"
    rels = ('<Relationship Id="rIdL" Type="' + REL_BASE + 'hyperlink" '
            'Target="http://example.com/" TargetMode="External"/>')
    depth = 150
    elements = '<w:hyperlink r:id="rIdL">' * depth + text + '</w:hyperlink>' * depth
    begin = ('<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
             '<w:r><w:instrText>HYPERLINK "http://example.com/"</w:instrText></w:r>'
             '<w:r><w:fldChar w:fldCharType="separate"/></w:r>')
    fields = begin * 64 + text + '<w:r><w:fldChar w:fldCharType="end"/></w:r>' * 64
    body = '<w:p>' + elements + '</w:p><w:p>' + fields + '</w:p>'
    write_docx(path, document_xml(body), rels)


def long_address(path, scale):
    """20000 links to one address of 1 MiB."""
    address = "http://example.com/" + "a" * (1 << 20)
    rels = ('<Relationship Id="rIdL" Type="' + REL_BASE + 'hyperlink" Target="' + address +
            '" TargetMode="External"/>')
    link = '<w:hyperlink r:id="rIdL"><w:r><w:t>link</w:t></w:r></w:hyperlink>'
    body = ('<w:p>' + link * 100 + '</w:p>') * (200 * scale)
    write_docx(path, document_xml(body), rels)


def empty_paragraphs(path, scale):
    """Two million empty paragraphs (12 MB)."""
    write_docx(path, document_xml('<w:p/>' * (2000000 * scale)))


def empty_paragraphs_120mb(path, scale):
    """Nearly eighteen million empty paragraphs in the three forms XML allows, with line ends
    between some (a 121 MB part)."""
    forms = '<w:p/>' * 6 + '<w:p />' + '<w:p></w:p>\n'
    write_docx(path, document_xml(forms * (2200000 * scale)))


def ignored_elements(path, scale):
    """Elements no reader needs: in the body, and inside one paragraph."""
    mark = '<w:bookmarkEnd w:id="1"/>'
    body = (mark * (1000000 * scale) + '<w:p>' + mark * (1000000 * scale) +
            '<w:r><w:t>kept</w:t></w:r></w:p>')
    write_docx(path, document_xml(body))


def ignored_definitions(path, scale):
    """Styles, numbering and relationship parts full of elements no reader needs, around one
    style and one list that a paragraph uses."""
    mark = '<w:latentStyles/>'
    styles = ('<?xml version="1.0" encoding="UTF-8"?><w:styles xmlns:w="' + W + '">' +
              mark * (2000000 * scale) +
              '<w:style w:type="paragraph" w:styleId="Kept"><w:name w:val="Kept"/></w:style>' +
              mark * (2000000 * scale) + '</w:styles>')
    numbering = ('<?xml version="1.0" encoding="UTF-8"?><w:numbering xmlns:w="' + W + '">' +
                 '<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/>'
                 '</w:lvl></w:abstractNum>' + mark * (2000000 * scale) +
                 '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>')
    body = ('<w:p><w:pPr><w:pStyle w:val="Kept"/><w:numPr><w:ilvl w:val="0"/>'
            '<w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>kept</w:t></w:r></w:p>')
    rels = ('<Relationship Id="rIdS" Type="' + REL_BASE + 'styles" Target="styles.xml"/>' +
            '<Extra/>' * (2000000 * scale) +
            '<Relationship Id="rIdN" Type="' + REL_BASE + 'numbering" Target="numbering.xml"/>')
    write_docx(path, document_xml(body), rels,
               [("word/styles.xml", styles), ("word/numbering.xml", numbering)])


def deflate_repeated(chunk, count):
    """A raw deflate stream of chunk repeated count times, made without compressing it all:
    after a full flush the compressor's state is the same, so each chunk deflates alike."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    first = c.compress(chunk) + c.flush(zlib.Z_FULL_FLUSH)
    second = c.compress(chunk) + c.flush(zlib.Z_FULL_FLUSH)
    assert first == second
    data = first * count + c.flush()
    crc = 0
    for _ in range(count):
        crc = zlib.crc32(chunk, crc)
    return data, crc


def raw_zip(path, entries):
    """entries: (name, method, crc, compressed bytes, declared size) as they should appear,
    however false."""
    out = bytearray()
    central = bytearray()
    for name, method, crc, data, size in entries:
        name_bytes = name.encode()
        offset = len(out)
        header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0x21, crc,
                             len(data), size, len(name_bytes), 0)
        out += header + name_bytes + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0x21,
                               crc, len(data), size, len(name_bytes), 0, 0, 0, 0, 0,
                               offset) + name_bytes
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                      len(out), 0)
    with open(path, "wb") as f:
        f.write(out + central + end)


def stored(name, text):
    data = text.encode()
    return (name, 0, zlib.crc32(data), data, len(data))


def zip_bombs(folder, scale):
    """document.xml of 1.1 GiB of blanks inside the root element: once with its true size in
    the directory, once with a directory that claims 2 KiB."""
    chunk = b" " * (1 << 20)
    data, crc = deflate_repeated(chunk, 1100 * scale)
    size = 1100 * scale * len(chunk)
    # The part is no valid XML (no root element around the blanks): it must never get that far.
    common = [stored("[Content_Types].xml", content_types()),
              stored("_rels/.rels", package_rels()),
              stored("word/_rels/document.xml.rels", document_rels())]
    raw_zip(os.path.join(folder, "zip-bomb.docx"),
            common + [("word/document.xml", 8, crc, data, size)])
    raw_zip(os.path.join(folder, "zip-bomb-lying.docx"),
            common + [("word/document.xml", 8, crc, data, 2048)])


def entity_bomb(path, scale):
    """Entities defined in terms of each other, used in the text."""
    lines = ['<!ENTITY e0 "laugh laugh laugh laugh laugh">']
    for i in range(1, 12):
        lines.append('<!ENTITY e%d "%s">' % (i, ("&e%d;" % (i - 1)) * 10))
    prolog = '<!DOCTYPE w:document [' + "".join(lines) + ']>'
    body = '<w:p><w:r><w:t>&e11;</w:t></w:r></w:p>' * (10 * scale)
    write_docx(path, document_xml(body, prolog))


# --- .doc: a compound file with a WordDocument and a 1Table stream -------------------------

def compound_file(streams):
    """[MS-CFB] version 3 with every stream in ordinary 512-byte sectors (each padded to at
    least 4096 bytes, so no mini stream)."""
    sector = 512
    blobs = []
    for name, data in streams:
        data = bytes(data)
        if len(data) < 4096:
            data = data + b"\0" * (4096 - len(data))
        blobs.append((name, data))
    stream_sectors = [(len(d) + sector - 1) // sector for _, d in blobs]
    dir_sectors = 1  # root + up to 3 entries
    body_sectors = dir_sectors + sum(stream_sectors)
    fat_sectors = 1
    while fat_sectors * (sector // 4) < body_sectors + fat_sectors:
        fat_sectors += 1
    assert fat_sectors <= 109
    fat = []
    fat += [0xFFFFFFFD] * fat_sectors
    dir_start = len(fat)
    fat += [0xFFFFFFFE]
    starts = []
    for count in stream_sectors:
        start = len(fat)
        starts.append(start)
        fat += [start + i + 1 for i in range(count - 1)] + [0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (fat_sectors * (sector // 4) - len(fat))

    header = bytearray(512)
    header[0:8] = bytes([0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1])
    struct.pack_into("<HHHHH", header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<I", header, 44, fat_sectors)
    struct.pack_into("<I", header, 48, dir_start)
    struct.pack_into("<I", header, 56, 4096)
    struct.pack_into("<IIII", header, 60, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
    for i in range(109):
        struct.pack_into("<I", header, 76 + 4 * i, i if i < fat_sectors else 0xFFFFFFFF)

    def entry(name, kind, start, size, left=0xFFFFFFFF, right=0xFFFFFFFF,
              child=0xFFFFFFFF):
        e = bytearray(128)
        encoded = name.encode("utf-16-le") + b"\0\0"
        e[0:len(encoded)] = encoded
        struct.pack_into("<HBB", e, 64, len(encoded), kind, 1)
        struct.pack_into("<III", e, 68, left, right, child)
        struct.pack_into("<II", e, 116, start, size)
        return e

    directory = bytearray()
    # Root's child is the first stream; streams chained as right siblings (names differ in
    # length, so any order the tree checks holds for short-then-long names).
    ordered = sorted(range(len(blobs)), key=lambda i: (len(blobs[i][0]), blobs[i][0].upper()))
    child = ordered[0] + 1
    directory += entry("Root Entry", 5, 0xFFFFFFFE, 0, child=child)
    for i, (name, data) in enumerate(blobs):
        at = ordered.index(i)
        right = ordered[at + 1] + 1 if at + 1 < len(ordered) else 0xFFFFFFFF
        directory += entry(name, 2, starts[i], len(data), right=right)
    directory += b"\0" * (sector - len(directory))
    fat_bytes = b"".join(struct.pack("<I", v) for v in fat)
    out = bytes(header) + fat_bytes + bytes(directory)
    for _, data in blobs:
        out += data + b"\0" * (-len(data) % sector)
    return out


def word97(main_text, note_text, ref_cps, text_cps):
    """A Word 97 document: one piece of 16-bit text (main text, then the footnotes), the
    footnote reference and text tables."""
    wd = bytearray(1024)
    struct.pack_into("<H", wd, 0, 0xA5EC)
    struct.pack_into("<H", wd, 2, 0x00C1)
    struct.pack_into("<H", wd, 10, 0x0200)  # the table stream is 1Table
    struct.pack_into("<H", wd, 32, 14)
    struct.pack_into("<H", wd, 62, 22)
    struct.pack_into("<H", wd, 152, 93)
    text = main_text + note_text
    fc = len(wd)
    wd += text.encode("utf-16-le")
    struct.pack_into("<I", wd, 64 + 3 * 4, len(main_text))  # ccpText
    struct.pack_into("<I", wd, 64 + 4 * 4, len(note_text))  # ccpFtn
    table = bytearray(16)

    def set_pair(index, fc_, lcb):
        struct.pack_into("<II", wd, 154 + index * 8, fc_, lcb)

    fc_ref = len(table)
    for cp in ref_cps:
        table += struct.pack("<I", cp)
    table += struct.pack("<I", len(main_text))
    for i in range(len(ref_cps)):
        table += struct.pack("<H", (i + 1) & 0xFFFF)
    set_pair(2, fc_ref, len(table) - fc_ref)
    fc_txt = len(table)
    for cp in text_cps:
        table += struct.pack("<I", cp)
    set_pair(3, fc_txt, len(table) - fc_txt)
    fc_clx = len(table)
    table += b"\x02" + struct.pack("<I", 2 * 4 + 8)
    table += struct.pack("<II", 0, len(text))
    table += b"\0\0" + struct.pack("<I", fc) + b"\0\0"
    set_pair(33, fc_clx, len(table) - fc_clx)
    return compound_file([("WordDocument", wd), ("1Table", table)])


def doc_note_overlap(path, scale):
    """40000 footnote references whose text ranges in the note table all start at 0 and end
    at the end of a 50000-character note text (every other range runs backwards)."""
    refs = 40000 * scale
    main = ("\x02" * 100 + "\r") * (refs // 100)
    note_length = 50000
    note = ("note text " * (note_length // 10))[:note_length - 1] + "\r"
    text_cps = []
    for i in range(refs):
        text_cps.append(0 if i % 2 == 0 else note_length)
    text_cps.append(note_length)
    ref_cps = [i for i, c in enumerate(main) if c == "\x02"]
    with open(path, "wb") as f:
        f.write(word97(main, note, ref_cps, text_cps))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    scale = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    os.makedirs(folder, exist_ok=True)
    note_many_refs(os.path.join(folder, "note-many-refs.docx"), scale)
    doc_note_overlap(os.path.join(folder, "note-ranges-repeat.doc"), scale)
    nested_links(os.path.join(folder, "nested-links.docx"), scale)
    long_address(os.path.join(folder, "long-address.docx"), scale)
    empty_paragraphs(os.path.join(folder, "empty-paragraphs.docx"), scale)
    empty_paragraphs_120mb(os.path.join(folder, "empty-paragraphs-120mb.docx"), scale)
    ignored_elements(os.path.join(folder, "ignored-elements.docx"), scale)
    ignored_definitions(os.path.join(folder, "ignored-definitions.docx"), scale)
    zip_bombs(folder, scale)
    entity_bomb(os.path.join(folder, "entity-bomb.docx"), scale)


if __name__ == "__main__":
    main()
