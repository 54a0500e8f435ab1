#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the program's own sources, using the compile
# commands of a configured build folder. Any finding fails.
# Usage: scripts/check-tidy.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cd "$here"
files=$(git ls-files 'base/*.cpp' 'rules/*.cpp' 'source/*.cpp' 'convert/*.cpp' 'app/*.cpp')
run-clang-tidy -quiet -extra-arg=-Wno-unknown-warning-option -p "$build" -j "$(nproc)" $files > "$build/tidy.log" 2>&1 || true
if grep -E "(warning|error): " "$build/tidy.log"; then
  echo "tidy: findings above (full log: $build/tidy.log)" >&2
  exit 1
fi
echo "tidy: clean"
