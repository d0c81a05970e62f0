#!/usr/bin/env bash
# After the real-window tests: none of the X servers, compositors, window managers, session
# buses, panels or games they started is still running. Each of those runs in a folder of the
# build tree (the test's own or its work folder), which tells them from anyone else's.
# nothing_left_test.sh BUILD_DIR
set -euo pipefail
BUILD=$(realpath "$1")
NAMES='^(Xvfb|Xwayland|vostrel.*|openbox|xfwm4|xfconfd|icewm|mutter|kwin.*|kglobalaccel.*|dbus-.*|strut_panel|xdotool|strace|sleep)$'

left() {
    local p cwd comm
    for p in /proc/[0-9]*; do
        cwd=$(readlink "$p/cwd" 2>/dev/null) || continue
        [[ $cwd == "$BUILD" || $cwd == "$BUILD"/* ]] || continue
        comm=$(cat "$p/comm" 2>/dev/null) || continue
        [[ $comm =~ $NAMES ]] || continue
        echo "${p#/proc/} $comm $(tr '\0' ' ' <"$p/cmdline" 2>/dev/null | cut -c1-120) (in $cwd)"
    done
}

# What a test ended a moment ago may take a few seconds to go.
until=$((SECONDS + 8))
while ((SECONDS < until)); do
    [[ -z $(left) ]] && { echo "nothing left running"; exit 0; }
    sleep 0.5
done
echo "FAIL left running after the tests:"
left
exit 1
