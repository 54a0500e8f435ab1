#!/usr/bin/env bash
# The program and its window module, run as a user runs them:
#   - a conversion from the command line maps no Qt library;
#   - with a display (offscreen here) the program loads the module and the window opens;
#   - a program whose module is missing says so, naming the module, and ends with status 6.
# Usage: check_window_module.sh TAGLOOM
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_window_module: $*" >&2; exit 1; }
export XDG_CONFIG_HOME=$work/config  # the window's remembered settings stay in here

loaded=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LD_DEBUG=files "$program" --version 2>&1 >/dev/null |
    grep -o 'file=[^ ]*' | sort -u)
[ -n "$loaded" ] || fail "LD_DEBUG shows no library at all"
if grep -qi 'qt' <<<"$loaded"; then fail "the command line maps Qt:" $(grep -i qt <<<"$loaded"); fi

QT_QPA_PLATFORM=offscreen TAGLOOM_SCREENSHOT=$work/window.png "$program" 2>"$work/err" ||
    fail "the window did not open: $(cat "$work/err")"
[ -s "$work/window.png" ] || fail "no picture of the window was taken"

mkdir "$work/bin"
cp "$program" "$work/bin/tagloom"
status=0
QT_QPA_PLATFORM=offscreen "$work/bin/tagloom" 2>"$work/err" || status=$?
[ "$status" = 6 ] || fail "without its module the program ended with $status: $(cat "$work/err")"
grep -qF "cannot load their module \"$work/lib/tagloom/windows.so\": " "$work/err" ||
    fail "the message does not name the module: $(cat "$work/err")"
echo "check_window_module: the batch mode maps no Qt; the module opens the window"
