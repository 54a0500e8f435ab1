#!/usr/bin/env bash
# Folder-mode throughput: converts a folder of generated documents with --jobs 1 and with
# --jobs 2 and prints documents per second side by side, with the ratio.
# Usage: bench/folder_throughput.sh [TAGLOOM] [COUNT] [PARAGRAPHS]
#   TAGLOOM defaults to build/app/tagloom; COUNT (300) documents of about PARAGRAPHS (300)
#   paragraphs each, converted by data/examples/example.rul. Build Release for figures.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tagloom=${1:-$here/build/app/tagloom}
count=${2:-300}
paragraphs=${3:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$here/bench/make_documents.py" "$work/archive" "$count" "$paragraphs"
rules=$here/data/examples/example.rul

run() {  # jobs -> documents per second
    local jobs=$1 start end
    rm -rf "$work/out"
    start=$(date +%s.%N)
    "$tagloom" --out-dir "$work/out" --rules "$rules" --jobs "$jobs" "$work/archive" 2>"$work/err"
    end=$(date +%s.%N)
    local written
    written=$(find "$work/out" -name '*.xml' | wc -l)
    if [ "$written" -ne "$count" ]; then
        cat "$work/err" >&2
        echo "only $written of $count documents were written" >&2
        exit 1
    fi
    python3 -c "print(f'{$count / ($end - $start):.1f}')"
}

# One run to warm the page cache, then the better of three for each setting.
run 1 >/dev/null
best() {
    local b=0 r
    for _ in 1 2 3; do
        r=$(run "$1")
        b=$(python3 -c "print(max($b, $r))")
    done
    echo "$b"
}
one=$(best 1)
two=$(best 2)
printf '%-8s %12s\n' jobs 'documents/s'
printf '%-8s %12s\n' 1 "$one" 2 "$two"
python3 -c "print(f'speed-up {$two / $one:.2f}x on $(nproc) processors, $count documents of about $paragraphs paragraphs')"
