#!/bin/bash
# Printing on a real X screen (Xvfb, under a window manager): a view with View > Print Margins on
# shades the printer's margins (its picture must differ from the plain view's), and the real print
# and page set-up dialogs open from the File menu and close with Escape (tests/app/print). The
# pictures go into BUILD/print-shots/ (or QUORIX_SCREENSHOTS).
set -u
BUILD=$1
. "$(dirname "$0")/xvfb_common.bash"

for tool in import xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
[ -x "$BUILD/tests/qx_test_app" ] || { echo "qx_test_app not built"; exit 1; }
start_xvfb
WORK=$(mktemp -d)
trap '[ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
start_window_manager "$WORK"
OUT=${QUORIX_SCREENSHOTS:-$BUILD/print-shots}
mkdir -p "$OUT"
export XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb QX_E2E_SHOTS_DIR="$OUT"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/tests/qx_test_app" --gtest_filter='PrintUnderX.*' || exit 1

check_shots "$OUT" 150 view-plain view-margins print-dialog print-dialog-again print-progress page-setup || exit 1
[ "$(compare -metric AE "$OUT/view-plain.png" "$OUT/view-margins.png" null: 2>&1)" != "0" ] ||
    { echo "FAIL: the view looks the same with and without its print margins"; exit 1; }
echo "OK"
