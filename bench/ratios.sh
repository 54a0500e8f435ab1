#!/usr/bin/env bash
# The conversion's cost beside tools that only read the same files, in one run (medians):
#   large.doc  -> XHTML        vs  antiword large.doc (plain text, no formats)
#   large.docx -> XHTML        vs  xmllint --stream --noout on its word/document.xml
#   peak memory of both formats, with --html and with a rule conversion (every option on)
#   time per paragraph and peak memory at 30,000 and at 1,000,000 paragraphs (.docx)
#   a small conversion from start to end
# Usage: bench/ratios.sh [TAGLOOM] [DOCS]
#   TAGLOOM defaults to build/app/tagloom (build RelWithDebInfo or Release for figures).
#   DOCS (default $TMPDIR/bench-docs) holds small.docx, large.doc and large.docx of the
#   team's benchmark generator; when they are missing, the generator named by GEN_DOCS
#   (default /work/shared/bench/gen-docs.sh, which needs LibreOffice for the .doc) makes them.
#   The 1,000,000-paragraph document (huge.docx) is made once by the gen_docx.py beside it.
#   RUNS (default 10) runs per measurement; hyperfine, antiword and xmllint must be present.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tagloom=$(realpath "${1:-$here/build/app/tagloom}")
docs=${2:-${TMPDIR:-/tmp}/bench-docs}
gen=${GEN_DOCS:-/work/shared/bench/gen-docs.sh}
runs=${RUNS:-10}
rules=$here/bench/every-option.tagloom.toml

for tool in hyperfine antiword xmllint python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (apt-get install $tool)" >&2; exit 1; }
done
mkdir -p "$docs"
if [ ! -s "$docs/large.doc" ] || [ ! -s "$docs/large.docx" ] || [ ! -s "$docs/small.docx" ]; then
  SIZES="small:200 large:30000" NO_VERIFY=1 bash "$gen" "$docs" >&2
fi
if [ ! -s "$docs/huge.docx" ]; then
  python3 "$(dirname "$gen")/gen_docx.py" "$docs/huge.docx" 1000000 20240601 >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$docs/large.docx" "$work/document.xml" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z, open(sys.argv[2], "wb") as out:
    out.write(z.read("word/document.xml"))
EOF
# Every output goes to standard output, which hyperfine throws away.
html() { echo "$tagloom --html $1 --target -"; }
ruled() { echo "$tagloom --source $1 --rules $rules --target -"; }
for f in "$docs/large.doc" "$docs/large.docx" "$docs/huge.docx"; do
  $tagloom --source "$f" --rules "$rules" --target - >/dev/null ||
    { echo "the rule conversion of $f fails" >&2; exit 1; }
done

hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$work/times.json" \
  "$(html "$docs/large.doc")" "antiword $docs/large.doc" \
  "$(html "$docs/large.docx")" "xmllint --stream --noout $work/document.xml" \
  "$(ruled "$docs/large.doc")" "$(ruled "$docs/large.docx")" \
  "$(html "$docs/small.docx")" >/dev/null
hyperfine -N --style none --warmup 1 --runs 3 --export-json "$work/huge.json" \
  "$(html "$docs/huge.docx")" >/dev/null

peak() {  # command... -> peak resident KiB (best of three: the least the run needed)
  local best=
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null
    local kib
    kib=$(cat "$work/peak")
    [ -z "$best" ] || [ "$kib" -lt "$best" ] && best=$kib
  done
  echo "$best"
}
{
  for f in large.doc large.docx; do
    echo "$f html $(peak "$tagloom" --html "$docs/$f" --target -)"
    echo "$f rules $(peak "$tagloom" --source "$docs/$f" --rules "$rules" --target -)"
  done
  echo "huge.docx html $(peak "$tagloom" --html "$docs/huge.docx" --target -)"
} >"$work/peaks"

python3 - "$work/times.json" "$work/huge.json" "$work/peaks" "$docs" <<'EOF'
import json, os, sys, zipfile
results = json.load(open(sys.argv[1]))["results"]
wall = [r["median"] for r in results]
cpu = [r["user"] + r["system"] for r in results]  # means: what the runs cost the processor
huge = json.load(open(sys.argv[2]))["results"][0]
peaks = {}
for line in open(sys.argv[3]):
    name, mode, kib = line.split()
    peaks[(name, mode)] = int(kib) / 1024
docs = sys.argv[4]
def expanded(name):
    with zipfile.ZipFile(os.path.join(docs, name)) as z:
        return sum(i.file_size for i in z.infolist()) / 2**20
ms = lambda s: "%7.1f ms" % (s * 1000)
print("%-40s %10s %10s %6s %6s  %s" % ("median wall time", "tagloom", "reference", "ratio",
                                       "(CPU)", "target"))
def pair(label, a, b, target):
    print("%-40s %10s %10s %6.2f %6.2f  %s" % (label, ms(wall[a]), ms(wall[b]),
                                              wall[a] / wall[b], cpu[a] / cpu[b], target))
def alone(label, a, target=""):
    print("%-40s %10s %10s %6s %6s  %s" % (label, ms(wall[a]), "", "", "", target))
pair("large.doc -> XHTML vs antiword", 0, 1, "<= 0.5")
pair("large.docx -> XHTML vs xmllint --stream", 2, 3, "<= 1.5")
alone("large.doc, rule conversion", 4)
alone("large.docx, rule conversion", 5)
alone("small.docx -> XHTML (start to end)", 6, "< 20 ms")
per_large, cpu_large = wall[2] / 30000, cpu[2] / 30000
per_huge, cpu_huge = huge["median"] / 1e6, (huge["user"] + huge["system"]) / 1e6
print("%-40s %7.2f us %7.2f us %6.2f %6.2f  %s" % ("per paragraph, 1,000,000 vs 30,000 .docx",
      per_huge * 1e6, per_large * 1e6, per_huge / per_large, cpu_huge / cpu_large, "<= 1.3"))
print()
print("%-40s %10s  %s" % ("peak memory", "MiB", "target"))
for (name, mode), mib in sorted(peaks.items()):
    bound = "<= 64" if name.startswith("large") else \
        "<= %.0f (4 x %.0f MiB expanded + 64)" % (4 * expanded(name) + 64, expanded(name))
    print("%-40s %10.1f  %s" % ("%s, %s" % (name, "--html" if mode == "html" else "rules"),
                                mib, bound))
growth = peaks[("huge.docx", "html")] / peaks[("large.docx", "html")]
size = expanded("huge.docx") / expanded("large.docx")
print("%-40s %10.1f  (the document grows %.1f x)" % ("memory growth, 1,000,000 vs 30,000",
                                                    growth, size))
EOF
