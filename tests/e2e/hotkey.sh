#!/bin/bash
# A global hotkey registered through the toolkit fires its EV_HOTKEY handler when a real X client
# (xdotool) presses the key under Xvfb, with Num Lock off and on.
set -u
BUILD=$1
. "$(dirname "$0")/xvfb_common.bash"

command -v xdotool >/dev/null 2>&1 || { echo "xdotool is not installed: skipped"; exit 77; }
[ -x "$BUILD/tests/qx_test_toolkit" ] || { echo "qx_test_toolkit not built"; exit 1; }
start_xvfb
WORK=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb QX_E2E_HOTKEY=1
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Not exec: the shell stays to stop the X server when the test is over.
"$BUILD/tests/qx_test_toolkit" --gtest_filter='HotkeyUnderX.*'
