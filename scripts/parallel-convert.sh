#!/usr/bin/env bash
# Converts a folder of Word documents through GNU parallel, one tagloom run per document,
# into the same targets as `tagloom --out-dir OUT_DIR` writes.
#
# Usage: scripts/parallel-convert.sh SOURCE_DIR OUT_DIR (RULES.rul | --html) [parallel options...]
#
# Here it spreads the documents over this machine's processors. With
#   --sshloginfile FILE
# (and SOURCE_DIR, OUT_DIR and the rule set on a filesystem every machine sees under the same
# path, and tagloom installed on each) the same command spreads them over several machines.
# TAGLOOM names the program (default: tagloom on PATH). The exit status is parallel's: the
# number of documents that failed (at most 101), 0 when all were written.
set -euo pipefail
if [ $# -lt 3 ]; then
    sed -n '2,12s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi
source_dir=$(cd "$1" && pwd)
mkdir -p "$2"
out_dir=$(cd "$2" && pwd)
rules=$3
shift 3
tagloom=${TAGLOOM:-tagloom}

if [ "$rules" = --html ]; then
    extension=html
    convert=("$tagloom" --html {1} --target {2})
else
    rules=$(cd "$(dirname "$rules")" && pwd)/$(basename "$rules")
    extension=xml
    convert=("$tagloom" --source {1} --rules "$rules" --target {2})
fi

# As folder mode does: a file is a document when its content is a compound file or a zip
# package, whatever its name; its target mirrors its path with the new extension.
is_document() {
    local head
    head=$(head -c 8 -- "$1" | od -An -tx1 | tr -d ' \n')
    [[ $head == d0cf11e0a1b11ae1 || $head == 504b0304* || $head == 504b0506* ]]
}

pairs=$(mktemp)
trap 'rm -f "$pairs"' EXIT
while IFS= read -r -d '' file; do
    is_document "$file" || continue
    relative=${file#"$source_dir"/}
    folder=$(dirname "$relative")
    stem=$(basename "$relative")
    # The extension is the last dot's part, a leading dot not counted (".notes" has none).
    [[ ${stem:1} == *.* ]] && stem=${stem%.*}
    target=$out_dir/$folder/$stem.$extension
    mkdir -p "$(dirname "$target")"
    printf '%s\0%s\0' "$file" "$target" >>"$pairs"
done < <(find "$source_dir" -path "$out_dir" -prune -o -type f -print0 | sort -z)

# Two arguments per job: the document and its target; -q passes paths with blanks whole.
parallel --will-cite -q -0 -N2 --halt never "$@" "${convert[@]}" <"$pairs" >/dev/null
