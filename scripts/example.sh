#!/usr/bin/env bash
# Builds tagloom and converts the bundled example document with the bundled example rules.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"
out="$here/out/example.xml"
mkdir -p "$here/out"
"$here/build/app/tagloom" "/source:$here/data/examples/example.doc /target:$out /rules:$here/data/examples/example.rul"
echo "converted: $out"
