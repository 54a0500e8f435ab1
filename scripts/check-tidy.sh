#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the program's own sources and headers, using
# the compile commands of a configured and built folder (the windows' generated headers must
# exist). Any finding, and any file clang-tidy cannot read, fails.
# Usage: scripts/check-tidy.sh [BUILD_DIR] [FILE...]   (no FILE: every source of the program)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
shift || true
cd "$here"
command -v clang-tidy >/dev/null || { echo "tidy: clang-tidy is not installed" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json" >&2; exit 1; }

if [ $# -eq 0 ]; then
  mapfile -t candidates < <(git ls-files 'base/*.cpp' 'rules/*.cpp' 'source/*.cpp' 'convert/*.cpp' 'app/*.cpp')
else
  candidates=("$@")
fi
# Only what this build compiles (without Qt the windows are not built).
files=()
for f in "${candidates[@]}"; do
  grep -qF "\"file\": \"$here/$f\"" "$build/compile_commands.json" && files+=("$f")
done
[ ${#files[@]} -gt 0 ] || { echo "tidy: no files to check" >&2; exit 1; }

log=$build/tidy.log
started=$(date +%s)
# The headers of the program's folders are checked where they are included; the generated ones
# in the build folder are not.
status=0
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p "$build" --warnings-as-errors='*' \
    --header-filter="^$here/(base|rules|source|convert|app)/" \
    --extra-arg=-Wno-unknown-warning-option > "$log" 2>&1 || status=$?
if [ $status -ne 0 ]; then
  grep -E "(warning|error): " "$log" | sort -u >&2 || cat "$log" >&2
  echo "tidy: findings above (full log: $log)" >&2
  exit 1
fi
echo "tidy: clean, ${#files[@]} files in $(($(date +%s) - started)) s"
