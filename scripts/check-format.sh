#!/usr/bin/env bash
# Fails when clang-format (the repository's .clang-format) would change any C++ file.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: clean"
