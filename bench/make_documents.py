#!/usr/bin/python3
"""Writes a folder of generated .docx documents for the throughput benchmark.

Usage: bench/make_documents.py OUT_DIR [COUNT] [PARAGRAPHS]

COUNT documents (default 300) in ten subfolders, each with about PARAGRAPHS paragraphs
(default 300, varied by a third either way) in the styles of data/examples/example.rul:
Title, Heading 1, Heading 2, Normal and "Weaver Note", with bold and italic runs and line
breaks. The same arguments always give the same files. Only the standard library is used.
"""
import os
import random
import sys
import zipfile
from xml.sax.saxutils import escape

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>
</Types>"""

PACKAGE_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>"""

DOCUMENT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>"""

# (style id, name)
STYLES = [("Normal", "Normal"), ("Title", "Title"), ("Heading1", "heading 1"),
          ("Heading2", "heading 2"), ("WeaverNote", "Weaver Note")]

WORDS = ("warp weft shuttle heddle reed card band thread yarn pattern colour tension loom "
         "bobbin selvedge twill tablet draft border motif wool linen silk cotton turn hole "
         "forward back deck knot fringe beam").split()


def styles_xml():
    parts = [f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles xmlns:w="{W}">']
    for style_id, name in STYLES:
        default = ' w:default="1"' if style_id == "Normal" else ""
        based = "" if style_id == "Normal" else '<w:basedOn w:val="Normal"/>'
        parts.append(f'<w:style w:type="paragraph"{default} w:styleId="{style_id}">'
                     f'<w:name w:val="{name}"/>{based}</w:style>')
    parts.append("</w:styles>")
    return "".join(parts)


def sentence(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(6, 18))]
    words[0] = words[0].capitalize()
    return " ".join(words) + rng.choice([".", ".", ".", "?", " \u2013 again."])


def run(text, bold=False, italic=False):
    props = ("<w:b/>" if bold else "") + ("<w:i/>" if italic else "")
    props = f"<w:rPr>{props}</w:rPr>" if props else ""
    return f'<w:r>{props}<w:t xml:space="preserve">{escape(text)}</w:t></w:r>'


def paragraph(style, runs):
    props = f'<w:pPr><w:pStyle w:val="{style}"/></w:pPr>' if style != "Normal" else ""
    return f"<w:p>{props}{''.join(runs)}</w:p>"


def document_xml(rng, paragraphs):
    body = [paragraph("Title", [run(sentence(rng).rstrip(".?"))])]
    count = 1
    while count < paragraphs:
        body.append(paragraph("Heading1", [run(sentence(rng))]))
        count += 1
        for _ in range(rng.randint(1, 3)):
            body.append(paragraph("Heading2", [run(sentence(rng))]))
            count += 1
            for _ in range(rng.randint(3, 12)):
                style = "WeaverNote" if rng.random() < 0.15 else "Normal"
                runs = []
                for _ in range(rng.randint(1, 5)):
                    kind = rng.random()
                    runs.append(run(sentence(rng) + " ", bold=kind < 0.2,
                                    italic=0.2 <= kind < 0.35))
                    if rng.random() < 0.05:
                        runs.append("<w:r><w:br/></w:r>")
                body.append(paragraph(style, runs))
                count += 1
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            f'<w:document xmlns:w="{W}"><w:body>{"".join(body)}</w:body></w:document>')


def write_docx(path, rng, paragraphs):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in (("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", PACKAGE_RELS),
                           ("word/_rels/document.xml.rels", DOCUMENT_RELS),
                           ("word/styles.xml", styles_xml()),
                           ("word/document.xml", document_xml(rng, paragraphs))):
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    paragraphs = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    rng = random.Random(20261213)
    for i in range(count):
        folder = os.path.join(out, f"shelf{i % 10:02d}")
        os.makedirs(folder, exist_ok=True)
        size = rng.randint(paragraphs * 2 // 3, paragraphs * 4 // 3)
        write_docx(os.path.join(folder, f"band{i:04d}.docx"), rng, size)


if __name__ == "__main__":
    main()
