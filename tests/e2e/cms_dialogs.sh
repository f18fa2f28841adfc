#!/bin/bash
# Colour > Profile... and Misc > Colour Management... on a real X screen (Xvfb, under a window
# manager): the walk of tests/app/views/test_cms_dialogs.cpp, with pictures in BUILD/cms-shots/ (or
# QUORIX_SCREENSHOTS). The dialog before and after converting to CMYK must differ.
set -u
BUILD=$1
. "$(dirname "$0")/xvfb_common.bash"

command -v import >/dev/null 2>&1 || { echo "ImageMagick is not installed: skipped"; exit 77; }
[ -f /usr/share/color/icc/ghostscript/default_cmyk.icc ] || { echo "no CMYK profile (libgs-common): skipped"; exit 77; }
[ -x "$BUILD/tests/qx_test_app" ] || { echo "qx_test_app not built"; exit 1; }
start_xvfb
WORK=$(mktemp -d)
trap '[ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
start_window_manager "$WORK"
OUT=${QUORIX_SCREENSHOTS:-$BUILD/cms-shots}
mkdir -p "$OUT"
export XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb QX_E2E_SHOTS_DIR="$OUT"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/tests/qx_test_app" --gtest_filter='CmsDialogUnderX.*' || exit 1

check_shots "$OUT" 150 profile-first profile-converted view-cmyk cms-dialog || exit 1
[ "$(compare -metric AE "$OUT/profile-first.png" "$OUT/profile-converted.png" null: 2>&1)" != "0" ] ||
    { echo "FAIL: the dialog looks the same before and after converting"; exit 1; }
echo "OK"
