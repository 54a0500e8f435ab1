#!/usr/bin/env bash
# Installs what tagloom needs to build and test on Debian 12, then configures and builds.
# Usage: scripts/setup.sh [BUILD_DIR] [extra cmake options...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true

packages=(g++ cmake make pkg-config qt6-base-dev libgl-dev libzip-dev libdeflate-dev libpugixml-dev
          libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils python3
          libtomlplusplus-dev clang-format clang-tidy
          # the package and its checks: CPack's .deb, the desktop entry, metainfo, man page
          dpkg-dev file desktop-file-utils appstream mandoc man-db bash-completion
          # the cluster recipe
          parallel)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "installing: ${missing[*]}" >&2
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" >/dev/null
fi

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
