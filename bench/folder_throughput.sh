#!/usr/bin/env bash
# Folder-mode throughput: converts a folder of generated documents with --jobs 1 and with
# --jobs 2 and prints documents per second side by side, with the ratio.
# Usage: bench/folder_throughput.sh [TAGLOOM] [COUNT] [PARAGRAPHS]
#   TAGLOOM defaults to build/app/tagloom; COUNT (300) documents of about PARAGRAPHS (300)
#   paragraphs each, converted by data/examples/example.rul. Build Release for figures.
#   The documents and targets go to TMPDIR (default /tmp): every target is flushed to disk
#   before it replaces the old one, so on a slow disk the flushes weigh in; TMPDIR=/dev/shm
#   shows the conversion alone.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tagloom=${1:-$here/build/app/tagloom}
count=${2:-300}
paragraphs=${3:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$here/bench/make_documents.py" "$work/archive" "$count" "$paragraphs"
rules=$here/data/examples/example.rul

run() {  # jobs -> "documents/s CPU-ms/document"
    local jobs=$1
    rm -rf "$work/out"
    local TIMEFORMAT='%R %U %S'
    { time "$tagloom" --out-dir "$work/out" --rules "$rules" --jobs "$jobs" "$work/archive" \
        2>"$work/err"; } 2>"$work/time"
    local written
    written=$(find "$work/out" -name '*.xml' | wc -l)
    if [ "$written" -ne "$count" ]; then
        cat "$work/err" >&2
        echo "only $written of $count documents were written" >&2
        exit 1
    fi
    read -r real user system <"$work/time"
    python3 -c "print(f'{$count / $real:.1f} {($user + $system) * 1000 / $count:.1f}')"
}

# One run to warm the page cache, then the best of three for each setting. The processor
# time per document shows the cost apart from what else the machine is doing.
run 1 >/dev/null
best() {
    local b="0 0" r
    for _ in 1 2 3; do
        r=$(run "$1")
        b=$(python3 -c "a, b = '$b'.split(), '$r'.split(); print(' '.join(a if float(a[0]) >= float(b[0]) else b))")
    done
    echo "$b"
}
read -r one one_cpu < <(best 1)
read -r two two_cpu < <(best 2)
printf '%-6s %12s %18s\n' jobs documents/s 'CPU ms/document'
printf '%-6s %12s %18s\n' 1 "$one" "$one_cpu" 2 "$two" "$two_cpu"
python3 -c "print(f'speed-up {$two / $one:.2f}x with 2 jobs; $(nproc) processors, load $(cut -d' ' -f1 /proc/loadavg); $count documents of about $paragraphs paragraphs')"
