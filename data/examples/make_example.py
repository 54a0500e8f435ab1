#!/usr/bin/python3
"""Makes example.doc (through python-docx and LibreOffice) and example.rul, the rule set for it.

Run from anywhere:  /usr/bin/python3 data/examples/make_example.py
Needs python3-docx and soffice. The rule set is written in the rule-set file's exact layout:
357 lines, CR LF, Windows-1252.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from docx import Document
from docx.enum.style import WD_STYLE_TYPE

HERE = os.path.dirname(os.path.abspath(__file__))

NOTE_STYLE = "Weaver Note"


def make_docx(path):
    doc = Document()
    note = doc.styles.add_style(NOTE_STYLE, WD_STYLE_TYPE.PARAGRAPH)
    note.base_style = doc.styles["Normal"]
    note.font.italic = False

    doc.add_paragraph("Weaving Bands on a Card Loom", style="Title")
    doc.add_paragraph("Before you start", style="Heading 1")
    p = doc.add_paragraph("A card loom needs nothing but ")
    p.add_run("square cards").bold = True
    p.add_run(" with a hole in each corner, some yarn and a little ")
    p.add_run("patience").italic = True
    p.add_run(".")
    doc.add_paragraph("Cut the cards from a cereal box; forty will do for a first band.")
    doc.add_paragraph("Keep the cards in a deck while threading: a dropped deck is a lost hour.",
                      style=NOTE_STYLE)
    doc.add_paragraph("Threading", style="Heading 1")
    doc.add_paragraph("Two colours", style="Heading 2")
    p = doc.add_paragraph("Thread holes A and B dark, holes C and D light.")
    p.add_run().add_break()
    p.add_run("Turn all cards forward four times, then back four times.")
    doc.add_paragraph("Tension matters more than the pattern \u2013 a slack warp gives a "
                      "crooked band.")
    doc.add_paragraph("Tie the far end to a door handle, the near end to your belt.",
                      style=NOTE_STYLE)
    doc.save(path)


def rule_lines():
    num = lambda n: (" " if n >= 0 else "") + str(n) + " "
    head = ["article", "", num(1), "br", "i", "b", "", num(0), "", "", "n", num(0)]
    # (style, tag, level, child, attributes)
    rows = [
        ("Title", "title", 1, "", []),
        ("Heading 1", "section", 1, "head", []),
        ("Normal", "p", 2, "", []),
        (NOTE_STYLE, "note", 2, "", [("type", "tip")]),
        ("Heading 2", "subsection", 2, "head", []),
    ]
    lines = list(head)
    for r in range(16):
        style, tag, level, child, attributes = rows[r] if r < len(rows) else ("", "", 1, "", [])
        lines += [child, style, tag, num(level), num(0)]
        for s in range(5):
            name, value = attributes[s] if s < len(attributes) else ("", "")
            lines += [name, value, num(0)]
    lines += [num(-1), num(0), num(0), "a", "href", ".html", num(0), 'ol type="A"', "li",
              num(0), "h1", "a", "name", "id", num(1), "anchor"]
    lines += [str(n) for n in range(17, 26)]
    assert len(lines) == 357
    return lines


def main():
    with tempfile.TemporaryDirectory() as work:
        docx_path = os.path.join(work, "example.docx")
        make_docx(docx_path)
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + work + "/profile",
                        "--convert-to", "doc:MS Word 97", "--outdir", work, docx_path],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(work, "example.doc"), os.path.join(HERE, "example.doc"))
    with open(os.path.join(HERE, "example.rul"), "wb") as out:
        out.write("".join(line + "\r\n" for line in rule_lines()).encode("cp1252"))
    print("wrote example.doc and example.rul in", HERE, file=sys.stderr)


if __name__ == "__main__":
    main()
