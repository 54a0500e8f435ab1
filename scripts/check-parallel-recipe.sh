#!/usr/bin/env bash
# Converts one archive twice, through scripts/parallel-convert.sh (GNU parallel, one run per
# document) and through `tagloom --out-dir`, and checks that both wrote the same files, byte
# for byte, with the user's rules and with the automatic HTML rules.
# Usage: scripts/check-parallel-recipe.sh [TAGLOOM]   (default: build/app/tagloom)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tagloom=$(cd "$(dirname "${1:-$here/build/app/tagloom}")" && pwd)/$(basename "${1:-tagloom}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

archive=$work/archive
python3 "$here/bench/make_documents.py" "$archive" 12 40
mkdir -p "$archive/with blanks" "$archive/odd.names"
cp "$here/data/examples/example.doc" "$archive/with blanks/the example.doc"
cp "$here/data/examples/example.doc" "$archive/odd.names/no extension"
cp "$here/data/examples/example.doc" "$archive/odd.names/.hidden.doc"
cp "$here/tests/fixtures/app/batch.doc" "$archive/fails with these rules.doc"
echo "not a document" >"$archive/odd.names/notes.txt"

for rules in "$here/data/examples/example.rul" --html; do
    rm -rf "$work/folder" "$work/parallel"
    mode=(--rules "$rules")
    [ "$rules" = --html ] && mode=(--html)
    # Both runs fail on the same document; what counts is what they wrote.
    "$tagloom" --out-dir "$work/folder" "${mode[@]}" --jobs 2 "$archive" 2>/dev/null || true
    TAGLOOM=$tagloom bash "$here/scripts/parallel-convert.sh" "$archive" "$work/parallel" \
        "$rules" --jobs 2 2>/dev/null || true
    written=$(find "$work/folder" -type f | wc -l)
    [ "$written" -ge 14 ] || { echo "folder mode wrote only $written files" >&2; exit 1; }
    diff -r "$work/folder" "$work/parallel"
    echo "parallel recipe ($rules): the same $written files as --out-dir"
done
