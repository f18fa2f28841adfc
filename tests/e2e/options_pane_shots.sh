#!/bin/bash
# Pictures of the GIF, JPEG, PNG, TIFF, PBM, PCX, ICO, CUR, Clear and EPS options as the program fills them, on a real X screen
# (Xvfb), taken with ImageMagick's import into BUILD/options-shots/ (or QUORIX_SCREENSHOTS); each
# must be a window-sized picture that is not blank.
set -u
BUILD=$1
. "$(dirname "$0")/xvfb_common.bash"

command -v import >/dev/null 2>&1 || { echo "ImageMagick is not installed: skipped"; exit 77; }
[ -x "$BUILD/tests/qx_test_app" ] || { echo "qx_test_app not built"; exit 1; }
start_xvfb
WORK=$(mktemp -d)
trap '[ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
start_window_manager "$WORK"
OUT=${QUORIX_SCREENSHOTS:-$BUILD/options-shots}
mkdir -p "$OUT"
export XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb QX_E2E_SHOTS_DIR="$OUT"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/tests/qx_test_app" --gtest_filter='OptionsPaneShotsUnderX.*' || exit 1

check_shots "$OUT" 150 options-gif options-jpeg options-png options-tiff options-pbm options-pcx options-ico options-cur options-clear options-eps
