#!/bin/bash
# Edit > Resize on a real X screen (Xvfb, under a window manager): the "Resize" dialog opens from
# the view's Edit menu, Percent and 50 both ways, OK halves the frame, Edit > Undo gives back the
# very same pixels (the walk of tests/app/views/test_resize_dialog.cpp). Its pictures go into
# BUILD/resize-shots/ (or QUORIX_SCREENSHOTS): the dialog as it opens and with 50 % typed must
# differ, and so must the view resized and undone.
set -u
BUILD=$1
. "$(dirname "$0")/xvfb_common.bash"

command -v import >/dev/null 2>&1 || { echo "ImageMagick is not installed: skipped"; exit 77; }
[ -x "$BUILD/tests/qx_test_app" ] || { echo "qx_test_app not built"; exit 1; }
start_xvfb
WORK=$(mktemp -d)
trap '[ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
start_window_manager "$WORK"
OUT=${QUORIX_SCREENSHOTS:-$BUILD/resize-shots}
mkdir -p "$OUT"
export XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb QX_E2E_SHOTS_DIR="$OUT"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/tests/qx_test_app" --gtest_filter='ResizeDialogUnderX.*' || exit 1

check_shots "$OUT" 150 resize-first resize-percent resized resize-undone || exit 1
differ() { [ "$(compare -metric AE "$OUT/$1.png" "$OUT/$2.png" null: 2>&1)" != "0" ]; }
differ resize-first resize-percent || { echo "FAIL: the dialog looks the same before and after choosing 50 %"; exit 1; }
differ resized resize-undone || { echo "FAIL: the view looks the same resized and undone"; exit 1; }
echo "OK"
