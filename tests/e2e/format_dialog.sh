#!/bin/bash
# Colour > Format on a real X screen (Xvfb, under a window manager): the "Change format" dialog
# opens from the view's Colour menu, OK converts the frame, Edit > Undo gives back the very same
# pixels (the walk of tests/app/views/test_format_dialog.cpp). Its pictures go into
# BUILD/format-shots/ (or QUORIX_SCREENSHOTS): the dialog as it opens and once the format is
# chosen must show different settings, and the view after Undo the same picture as before.
set -u
BUILD=$1
. "$(dirname "$0")/xvfb_common.bash"

command -v import >/dev/null 2>&1 || { echo "ImageMagick is not installed: skipped"; exit 77; }
[ -x "$BUILD/tests/qx_test_app" ] || { echo "qx_test_app not built"; exit 1; }
start_xvfb
WORK=$(mktemp -d)
trap '[ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
start_window_manager "$WORK"
OUT=${QUORIX_SCREENSHOTS:-$BUILD/format-shots}
mkdir -p "$OUT"
export XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb QX_E2E_SHOTS_DIR="$OUT"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/tests/qx_test_app" --gtest_filter='FormatDialogUnderX.*' || exit 1

check_shots "$OUT" 150 format-first format-chosen format-converted format-undone || exit 1
differ() { [ "$(compare -metric AE "$OUT/$1.png" "$OUT/$2.png" null: 2>&1)" != "0" ]; }
differ format-first format-chosen || { echo "FAIL: the dialog shows the same settings after choosing"; exit 1; }
differ format-converted format-undone || { echo "FAIL: the view looks the same converted and undone"; exit 1; }
echo "OK"
