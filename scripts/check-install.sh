#!/usr/bin/env bash
# Checks tagloom as a Linux system receives it: the desktop entry, the AppStream metainfo and
# the manual page validate; CPack builds the .deb; its dependencies cover every library the
# program links; installed, the program runs, finds its data files and converts the example.
#
# Usage: scripts/check-install.sh [BUILD_DIR]
#   By default the package is unpacked into a clean root. With TAGLOOM_INSTALL_DEB=1 (CI) it
#   is installed into this machine with apt-get, which also proves its dependencies resolve,
#   and removed again afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

echo "== validating the desktop entry, the metainfo and the manual page"
desktop-file-validate "$here/packaging/org.tagloom.tagloom.desktop"
appstreamcli validate --no-net --pedantic "$here/packaging/org.tagloom.tagloom.metainfo.xml"
mandoc -T lint -W warning "$here/docs/tagloom.1"
# groff is what man(1) renders with; it has its own complaints.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$here/docs/tagloom.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man -l: $warnings"

echo "== building the package"
cmake --build "$build" --target tagloom tagloom_man >/dev/null
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log") || {
    cat "$work/cpack.log"
    fail "cpack failed"
}
deb=$(ls "$work"/package/tagloom_*.deb)
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
depends=$(dpkg-deb -f "$deb" Depends)

echo "== every library the program and its window module link comes from a package it depends on"
dpkg-deb -x "$deb" "$work/root"
module=usr/lib/tagloom/windows.so
# The command line starts without Qt: only the window module links it.
if objdump -p "$work/root/usr/bin/tagloom" | awk '$1 == "NEEDED" { print $2 }' | grep -q Qt; then
    fail "/usr/bin/tagloom links Qt itself; only /$module should"
fi
for soname in $(objdump -p "$work/root/usr/bin/tagloom" "$work/root/$module" |
    awk '$1 == "NEEDED" { print $2 }' | sort -u); do
    library=$(ldconfig -p | awk -v s="$soname" '$1 == s && !found { print $NF; found = 1 }')
    [ -n "$library" ] || fail "$soname is not on this machine"
    owner=$(dpkg -S "$(readlink -f "$library")" 2>/dev/null || dpkg -S "$library") ||
        fail "no package owns $library"
    owner=${owner%%:*}
    [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
        fail "$soname comes from $owner, which the package does not depend on ($depends)"
done

for file in usr/bin/tagloom "$module" usr/share/tagloom/html_template.txt \
    usr/share/tagloom/char_conversion_table.txt usr/share/tagloom/Tutorial/index.html \
    usr/share/tagloom/examples/example.doc usr/share/tagloom/examples/example.rul \
    usr/share/applications/org.tagloom.tagloom.desktop \
    usr/share/icons/hicolor/scalable/apps/org.tagloom.tagloom.svg \
    usr/share/metainfo/org.tagloom.tagloom.metainfo.xml usr/share/man/man1/tagloom.1.gz \
    usr/share/bash-completion/completions/tagloom; do
    [ -f "$work/root/$file" ] || fail "the package lacks /$file"
done

if [ "${TAGLOOM_INSTALL_DEB:-0}" = 1 ]; then
    echo "== installing the package into this machine"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        "$deb" >"$work/apt.log" 2>&1 || {
        cat "$work/apt.log"
        fail "apt-get could not install the package"
    }
    trap 'DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 remove -y -qq tagloom >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
    prefix=/usr
    [ "$(command -v tagloom)" = /usr/bin/tagloom ] || fail "tagloom is not on PATH"
else
    echo "== running the program from a clean root"
    prefix=$work/root/usr
fi
program=$prefix/bin/tagloom
examples=$prefix/share/tagloom/examples

"$program" --version | grep -q "^tagloom v[0-9]" || fail "tagloom --version says: $("$program" --version)"
# Outside the build tree: the data files must come from the installation.
cd "$work"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    "$program" --source "$examples/example.doc" --rules "$examples/example.rul" --target "$work/example.xml"
xmllint --noout "$work/example.xml"
"$build/app/tagloom" --source "$here/data/examples/example.doc" \
    --rules "$here/data/examples/example.rul" --target "$work/expected.xml"
cmp "$work/expected.xml" "$work/example.xml" || fail "the installed program converts the example differently"
"$program" --html "$examples/example.doc" --target "$work/example.html" >/dev/null
cmp <(head -n 3 "$prefix/share/tagloom/html_template.txt") <(head -n 3 "$work/example.html") ||
    fail "the HTML output does not begin with the installed template"
"$program" --out-dir "$work/folder" --rules "$examples/example.rul" --jobs 2 "$examples" 2>/dev/null
cmp "$work/expected.xml" "$work/folder/example.xml" || fail "folder mode converts the example differently"
# The window opens from the installed module (offscreen: no display needed).
XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen TAGLOOM_SCREENSHOT=$work/window.png \
    "$program" --source "$examples/example.doc" 2>/dev/null || fail "the installed window does not open"
[ -s "$work/window.png" ] || fail "the installed window took no picture"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/tagloom.1.gz" | grep -q -- "--out-dir" ||
    fail "the installed manual page does not render"
if [ -f /usr/share/bash-completion/bash_completion ]; then
    completions=$(bash -c 'source /usr/share/bash-completion/bash_completion
        source "$1"
        COMP_WORDS=(tagloom --out); COMP_CWORD=1; COMP_LINE="tagloom --out"; COMP_POINT=13
        _tagloom; printf "%s\n" "${COMPREPLY[@]}"' _ "$prefix/share/bash-completion/completions/tagloom")
    [ "$completions" = "--out-dir" ] || fail "bash completion of --out gives: $completions"
fi
echo "check-install: the package installs and works"
