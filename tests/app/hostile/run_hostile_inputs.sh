#!/usr/bin/env bash
# Converts each crafted input of make_hostile_inputs.py with the automatic HTML rules under a
# memory limit (address space, per file: the program itself takes about 150 MiB) and a time
# limit. Fails on a crash, a kill, a timeout or an outcome other than the expected one
# (0 written, 3 source refused with a message naming the file).
# Usage: run_hostile_inputs.sh TAGLOOM OUTDIR
set -u
tagloom=$1
dir=$2
here=$(cd "$(dirname "$0")" && pwd)
seconds=${HOSTILE_SECONDS:-120}

rm -rf "$dir"
mkdir -p "$dir"
python3 "$here/make_hostile_inputs.py" "$dir" || { echo "cannot generate the inputs" >&2; exit 1; }

failed=0
while read -r file expected memory_mib; do
  log=$dir/$file.log
  start=$(date +%s%N)
  (
    ulimit -v $((memory_mib * 1024))
    exec timeout "$seconds" "$tagloom" --html "$dir/$file" --target "$dir/$file.html"
  ) >"$log" 2>&1
  got=$?
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ "$got" -ne "$expected" ]; then
    case $got in
      124) why="took more than $seconds s" ;;
      134|137|139) why="crashed or was killed" ;;
      *) why="exit status $got (memory limit $memory_mib MiB)" ;;
    esac
    echo "FAIL $file: $why, expected $expected; output:" >&2
    head -c 2000 "$log" >&2
    echo >&2
    failed=1
  elif [ "$expected" -ne 0 ] && ! grep -q "$file" "$log"; then
    echo "FAIL $file: refused without a message naming the file" >&2
    failed=1
  else
    printf 'ok   %-28s exit %d  %6d ms  %s\n' "$file" "$got" "$took" "$(head -c 160 "$log" | tr '\n' ' ')"
  fi
  rm -f "$dir/$file.html"
done <<'LIST'
note-many-refs.docx    0 400
note-ranges-repeat.doc 0 400
nested-links.docx      0 1024
long-address.docx      0 400
empty-paragraphs.docx  0 768
empty-paragraphs-120mb.docx 0 512
ignored-elements.docx  0 640
ignored-definitions.docx 0 400
zip-bomb.docx          3 400
zip-bomb-lying.docx    3 400
entity-bomb.docx       0 400
LIST
exit $failed
