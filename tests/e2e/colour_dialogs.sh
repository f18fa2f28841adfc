#!/bin/bash
# Colour > Palette... and Colour > Non-linear... on a real X screen (Xvfb, under a window manager):
# the walks of tests/app/views/test_colour_dialogs.cpp with pictures into BUILD/colour-shots/ (or
# QUORIX_SCREENSHOTS). The chooser must look different in each model, and the graph before and
# after its point was dragged.
set -u
BUILD=$1
. "$(dirname "$0")/xvfb_common.bash"

command -v import >/dev/null 2>&1 || { echo "ImageMagick is not installed: skipped"; exit 77; }
[ -x "$BUILD/tests/qx_test_app" ] || { echo "qx_test_app not built"; exit 1; }
start_xvfb
WORK=$(mktemp -d)
trap '[ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
start_window_manager "$WORK"
OUT=${QUORIX_SCREENSHOTS:-$BUILD/colour-shots}
mkdir -p "$OUT"
export XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb QX_E2E_SHOTS_DIR="$OUT"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/tests/qx_test_app" --gtest_filter='ColourDialogsUnderX.*' || exit 1

check_shots "$OUT" 150 chooser-rgb chooser-hsv chooser-cmyk nonlinear-line nonlinear-dragged || exit 1
differ() { [ "$(compare -metric AE "$OUT/$1.png" "$OUT/$2.png" null: 2>&1)" != "0" ]; }
differ chooser-rgb chooser-hsv || { echo "FAIL: the chooser looks the same in RGB and HSV"; exit 1; }
differ chooser-rgb chooser-cmyk || { echo "FAIL: the chooser looks the same in RGB and CMYK"; exit 1; }
differ nonlinear-line nonlinear-dragged || { echo "FAIL: the graph looks the same after the drag"; exit 1; }
echo "OK"
