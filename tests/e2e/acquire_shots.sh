#!/bin/bash
# Pictures of the scanning windows on a real X screen (Xvfb): Select Source, the test-pattern
# source, the scanner source after a preview and the acquisition dialog, taken into
# BUILD/acquire-shots/; each must be a window-sized picture that is not blank.
set -u
BUILD=$1
. "$(dirname "$0")/xvfb_common.bash"

command -v import >/dev/null 2>&1 || { echo "ImageMagick is not installed: skipped"; exit 77; }
command -v scanimage >/dev/null 2>&1 || { echo "scanimage (sane-utils) is not installed: skipped"; exit 77; }
[ -x "$BUILD/tests/qx_test_app" ] || { echo "qx_test_app not built"; exit 1; }
start_xvfb
WORK=$(mktemp -d)
trap '[ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
start_window_manager "$WORK"
OUT="$BUILD/acquire-shots"
rm -rf "$OUT" && mkdir -p "$OUT"
export XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb QX_E2E_SHOTS_DIR="$OUT"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/tests/qx_test_app" --gtest_filter='AcquireShotsUnderX.*' || exit 1
check_shots "$OUT" 200 SelectSource PatternSource SaneSource AcquireDialog
