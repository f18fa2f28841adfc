#!/bin/bash
# Pictures of the views' dialogs as the program fills them (the Choices with each of its panes, the
# About box, the image information window) on a real X screen (Xvfb), taken with ImageMagick's
# import into BUILD/view-shots/ (or QUORIX_SCREENSHOTS); each must be a window-sized picture that is not blank.
# Also the walk through Colour > Format (tests/app/views/test_format_dialog.cpp): the dialog must
# look different once the format is chosen, and the view different converted and undone.
set -u
BUILD=$1
. "$(dirname "$0")/xvfb_common.bash"

command -v import >/dev/null 2>&1 || { echo "ImageMagick is not installed: skipped"; exit 77; }
[ -x "$BUILD/tests/qx_test_app" ] || { echo "qx_test_app not built"; exit 1; }
start_xvfb
WORK=$(mktemp -d)
trap '[ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
start_window_manager "$WORK"
OUT=${QUORIX_SCREENSHOTS:-$BUILD/view-shots}
mkdir -p "$OUT"
export XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb QX_E2E_SHOTS_DIR="$OUT"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/tests/qx_test_app" --gtest_filter='ViewShotsUnderX.*:FormatDialogUnderX.*' || exit 1

check_shots "$OUT" 150 choices-page choices-memory choices-windows choices-general choices-bmp choices-sprite about \
    image-info format-first format-chosen format-converted format-undone || exit 1
differ() { [ "$(compare -metric AE "$OUT/$1.png" "$OUT/$2.png" null: 2>&1)" != "0" ]; }
differ format-first format-chosen || { echo "FAIL: the format dialog looks the same after choosing"; exit 1; }
differ format-converted format-undone || { echo "FAIL: the view looks the same converted and undone"; exit 1; }
