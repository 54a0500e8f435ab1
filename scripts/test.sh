#!/usr/bin/env bash
# The checks CI runs: the format, a build with warnings as errors, clang-tidy over the program's
# sources, every test, the package, then the build and the tests again with AddressSanitizer
# and UBSan.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen

"$here/scripts/check-format.sh"

"$here/scripts/setup.sh" "$here/build"
"$here/scripts/check-tidy.sh" "$here/build"
ctest --test-dir "$here/build" --output-on-failure -j"$(nproc)"

# The .deb as a system receives it; on CI installed into the machine, elsewhere into a
# clean root (TAGLOOM_INSTALL_DEB=1 installs it here too).
if [ "${CI:-}" = true ]; then export TAGLOOM_INSTALL_DEB=${TAGLOOM_INSTALL_DEB:-1}; fi
bash "$here/scripts/check-install.sh" "$here/build"

"$here/scripts/setup.sh" "$here/build-sanitize" -DTAGLOOM_SANITIZE=ON
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$here/build-sanitize" --output-on-failure -j"$(nproc)"
