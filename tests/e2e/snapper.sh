#!/bin/bash
# The screen snapper on a real X screen (Xvfb with openbox): xdotool presses the hotkey, import
# (ImageMagick) reads the same rectangles, xclip fetches the clipboard. Pictures go to
# BUILD/snapper-shots/.
set -u
BUILD=$1
. "$(dirname "$0")/xvfb_common.bash"

require_tools xdotool import convert xclip
[ -x "$BUILD/tests/qx_test_app" ] || { echo "qx_test_app not built"; exit 1; }
start_xvfb
WORK=$(mktemp -d)
trap '[ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
start_window_manager "$WORK"
OUT="$BUILD/snapper-shots"
rm -rf "$OUT" && mkdir -p "$OUT"
export XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb QX_E2E_SNAPPER=1 QX_E2E_SHOTS_DIR="$OUT"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/tests/qx_test_app" --gtest_filter='SnapperUnderX.*'
