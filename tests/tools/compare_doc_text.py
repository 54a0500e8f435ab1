#!/usr/bin/env python3
"""Compares the paragraph texts our .doc reader gives with LibreOffice's text export.

usage: compare_doc_text.py DUMPER CORPUS_DIR LO_TXT_DIR
  DUMPER prints dumpDocument() of a file (tagloom --dump, or any program that does the same)
  LO_TXT_DIR holds NAME.txt made by: soffice --headless --convert-to txt:Text NAME.doc
Prints one row per file: opened or the error, paragraph counts and the agreement.
"""
import difflib
import os
import re
import subprocess
import sys


def lo_norm(line):
    # LibreOffice writes list labels in front of list items, indented: "    1. text", "    • text".
    return norm(re.sub(r"^\s+\S{1,8}\s+", "", line))


def norm(line):
    # Control characters (breaks, note marks, objects) and runs of blanks do not count.
    line = re.sub(r"[\x00-\x1f\u00a0\u2011]", " ", line)
    return " ".join(line.split())


def ours(dumper, path):
    run = subprocess.run([dumper, path], capture_output=True, timeout=60)
    out = run.stdout.decode("utf-8", "replace")
    if run.returncode != 0 or out.startswith("ERROR"):
        return None, (out.strip() or run.stderr.decode("utf-8", "replace").strip())
    texts = []
    for line in out.splitlines():
        if line.startswith("  text: "):
            t = line[8:]
            t = re.sub(r"\\x([0-9a-fA-F]{2})", lambda m: chr(int(m.group(1), 16)), t)
            texts.append(t)
    return texts, None


def main():
    dumper, corpus, lodir = sys.argv[1:4]
    total_match = total_lo = 0
    print("| file | result | paragraphs | LO lines | equal lines | char agreement |")
    print("|---|---|---|---|---|---|")
    for name in sorted(os.listdir(corpus)):
        if not name.endswith(".doc"):
            continue
        texts, error = ours(dumper, os.path.join(corpus, name))
        if texts is None:
            reason = error.split(": ", 1)[-1]
            print(f"| {name[:40]} | fails: {reason} | | | | |")
            continue
        lo_path = os.path.join(lodir, name[:-4] + ".txt")
        if not os.path.exists(lo_path):
            print(f"| {name[:40]} | opens | {len(texts)} | (no LO text) | | |")
            continue
        with open(lo_path, encoding="utf-8-sig", errors="replace") as f:
            lo = [l for l in (lo_norm(x) for x in f.read().split("\n")) if l]
        # LibreOffice ends a line at each manual line break and page break.
        mine = [l for l in (norm(p) for t in texts for p in re.split(r"[\x0b\x0c]", t)) if l]
        sm = difflib.SequenceMatcher(None, mine, lo, autojunk=False)
        equal = sum(b.size for b in sm.get_matching_blocks())
        chars = difflib.SequenceMatcher(None, "\n".join(mine), "\n".join(lo), autojunk=False)
        ratio = chars.ratio() if len(mine) + len(lo) < 4000 else chars.quick_ratio()
        total_match += equal
        total_lo += len(lo)
        print(f"| {name[:40]} | opens | {len(texts)} | {len(lo)} | {equal} | {ratio:.1%} |")
    if total_lo:
        print(f"\nnon-empty LO lines equal to one of ours, in order: {total_match}/{total_lo} "
              f"({total_match / total_lo:.1%})")


if __name__ == "__main__":
    main()
