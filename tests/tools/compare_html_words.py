#!/usr/bin/env python3
"""Word agreement of our --html output with LibreOffice's text export, per file and on average.

usage: compare_html_words.py TAGLOOM CORPUS_DIR LO_TXT_DIR [WORK_DIR]
  TAGLOOM is the program; CORPUS_DIR holds .doc and .docx files; LO_TXT_DIR holds NAME.txt made
  by: soffice --headless --convert-to "txt:Text (encoded):UTF8" NAME.doc
Words are compared in order (difflib over the word sequences: 2 * matched / (ours + theirs)).
List labels LibreOffice writes in front of list items (also bare ones such as "B" in front of an
indented item) and tokens that are only digits (note numbers, list numbers) do not count; a note
number LibreOffice glues to the word before it ("word1", "wordi", "word1).") is taken off where
the bare word is one of ours. Prints one row per file, the mean over the files both
open, and the files only LibreOffice or only we open.
"""
import difflib
import html
import os
import re
import subprocess
import sys

LABEL = re.compile(r"^\s*(?:[\u2022\u25cf\u25e6\u25aa\u25a0\u2013\u2212\-\*o\uf0b7\uf0a7\uf0d8\uf076]|"
                   r"[0-9ivxlcdmIVXLCDMa-zA-Z]{1,4}[.)]|[0-9]+(?:\.[0-9]+)+\.?)\s+")


# A label without punctuation in front of an item that LibreOffice indents as a list item.
BARE_LABEL = re.compile(r"^ {2,}(?:[0-9]{1,3}|[A-Za-z]|[ivxlcdm]{1,4}|[IVXLCDM]{1,4})\s+(?=\S)")
# Note numbers (arabic, roman, symbols), several when notes follow each other.
NOTE_SUFFIX = re.compile(r"^(.+?)((?:[0-9]+|[ivxlcdm]+|[IVXLCDM]+|\*+|\u2020|\u2021)+)"
                         r"([.,;:!?)\]\u201c\u201d\u201e\"']*)$")


def words(text):
    text = re.sub(r"[\x00-\x1f\u00a0\u2011\u200b\ufeff]", " ", text)
    # The conversion writes en and em dashes as "-" by design.
    text = text.replace("\u2013", "-").replace("\u2014", "-")
    return [w for w in text.split() if not w.isdigit()]


def lo_words(path):
    with open(path, encoding="utf-8-sig", errors="replace") as f:
        lines = f.read().split("\n")
    out = []
    for line in lines:
        stripped = LABEL.sub("", line, count=1)
        if stripped == line:
            stripped = BARE_LABEL.sub("", line, count=1)
        out += words(stripped)
    return out


NOTE_LABEL = re.compile(r"^(?:[0-9]+|[ivxlcdm]+|\*+|\u2020|\u2021)+$")


def unglued(word, known):
    """The word without one note number glued into it ("text1", "Blahdeblah11" for the text
    "Blahdeblah1"), when that gives one of our words; None otherwise."""
    for i in range(1, len(word)):
        for j in range(len(word), i, -1):
            if NOTE_LABEL.match(word[i:j]) and word[:i] + word[j:] in known:
                return word[:i] + word[j:]
    return None


def unglue_notes(theirs, ours):
    """LibreOffice's words with the note numbers glued to them taken off, where the bare word is
    one of ours and the glued one is not."""
    known = set(ours)
    out = []
    for w in theirs:
        if w in known:
            out.append(w)
            continue
        bare = unglued(w, known)
        if bare is not None:
            out.append(bare)
            continue
        m = NOTE_SUFFIX.match(w)
        if m and m.group(1) in known:
            # Ours writes the note's place as a blank: the punctuation after it is a word.
            out += [m.group(1), m.group(3)] if m.group(3) else [m.group(1)]
        else:
            out.append(w)
    return out


def our_words(program, path, work):
    target = os.path.join(work, os.path.basename(path) + ".html")
    run = subprocess.run([program, "--html", path, "--target", target], capture_output=True,
                         timeout=300)
    if run.returncode != 0:
        return None, (run.stderr.decode("utf-8", "replace").strip().splitlines() or ["?"])[-1]
    with open(target, encoding="utf-8", errors="replace") as f:
        page = f.read()
    body = page[page.find("<body"):] if "<body" in page else page
    body = re.sub(r"<!--.*?-->", " ", body, flags=re.S)
    body = re.sub(r"<(p|h[1-6]|li|div|tr|td)\b", r"\n<\1", body)
    body = re.sub(r"<br\b", "\n<br", body)
    text = html.unescape(re.sub(r"<[^>]*>", "", body))
    # What looks like a list label at the start of a paragraph is taken off on both sides, so that
    # typed numbers ("1.\tIntroduction") count alike.
    out = []
    for line in text.split("\n"):
        out += words(LABEL.sub("", line, count=1))
    return out, None


def main():
    program, corpus, lodir = sys.argv[1:4]
    work = sys.argv[4] if len(sys.argv) > 4 else "/tmp"
    rows, ratios = [], []
    for folder in ("doc", "docx"):
        for name in sorted(os.listdir(os.path.join(corpus, folder))):
            path = os.path.join(corpus, folder, name)
            stem = os.path.splitext(name)[0]
            lo_path = os.path.join(lodir, folder, stem + ".txt")
            lo = lo_words(lo_path) if os.path.exists(lo_path) else None
            ours, error = our_words(program, path, work)
            if ours is None:
                rows.append((folder + "/" + name, "refused" + (" (LO opens)" if lo is not None else ""), error))
                continue
            if lo is None:
                rows.append((folder + "/" + name, "opens (LO does not)", f"{len(ours)} words"))
                continue
            lo = unglue_notes(lo, ours)
            sm = difflib.SequenceMatcher(None, ours, lo, autojunk=False)
            matched = sum(b.size for b in sm.get_matching_blocks())
            ratio = 2 * matched / (len(ours) + len(lo)) if ours or lo else 1.0
            ratios.append(ratio)
            rows.append((folder + "/" + name, f"{ratio:.1%}", f"ours {len(ours)} LO {len(lo)}"))
    for row in rows:
        print(" | ".join(row))
    if ratios:
        print(f"\nmean word agreement over {len(ratios)} files: {sum(ratios) / len(ratios):.2%}")


if __name__ == "__main__":
    main()
