#!/bin/bash
# The Filter menu's dialogs on a real X screen (Xvfb, under a window manager): Filter > Histogram
# with its graph, Expand as an undo step, Save data and closing with its view, Filter > Add Noise
# and Filter > User > Edit... (the walks of tests/app/views/test_filter_menu.cpp). Its pictures go into
# BUILD/filter-shots/ (or QUORIX_SCREENSHOTS): the graph with all channels ticked and with red
# alone must differ.
set -u
BUILD=$1
. "$(dirname "$0")/xvfb_common.bash"

command -v import >/dev/null 2>&1 || { echo "ImageMagick is not installed: skipped"; exit 77; }
[ -x "$BUILD/tests/qx_test_app" ] || { echo "qx_test_app not built"; exit 1; }
start_xvfb
WORK=$(mktemp -d)
trap '[ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
start_window_manager "$WORK"
OUT=${QUORIX_SCREENSHOTS:-$BUILD/filter-shots}
mkdir -p "$OUT"
export XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb QX_E2E_SHOTS_DIR="$OUT"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/tests/qx_test_app" --gtest_filter='FilterDialogsUnderX.*' || exit 1

check_shots "$OUT" 150 histogram-open histogram-red noise user-filter || exit 1
[ "$(compare -metric AE "$OUT/histogram-open.png" "$OUT/histogram-red.png" null: 2>&1)" != "0" ] ||
    { echo "FAIL: the graph looks the same with every channel and with red alone"; exit 1; }
echo "OK"
