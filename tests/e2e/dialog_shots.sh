#!/bin/bash
# Pictures of the confirmation dialog of each kind and of other windows on a real X screen (Xvfb),
# taken with ImageMagick's import into BUILD/dialog-shots/; each must be a window-sized picture
# that is not blank. In the File menu, the widest shortcut ("Ctrl+Shift+I") must keep a margin
# before the menu's right edge.
set -u
BUILD=$1
. "$(dirname "$0")/xvfb_common.bash"

command -v import >/dev/null 2>&1 || { echo "ImageMagick is not installed: skipped"; exit 77; }
[ -x "$BUILD/tests/qx_test_toolkit" ] || { echo "qx_test_toolkit not built"; exit 1; }
start_xvfb
WORK=$(mktemp -d)
trap '[ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
# A window manager, when there is one, so the pictures show the title bars too.
start_window_manager "$WORK"
OUT="$BUILD/dialog-shots"
rm -rf "$OUT" && mkdir -p "$OUT"
export XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb QX_E2E_SHOTS_DIR="$OUT"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/tests/qx_test_toolkit" --gtest_filter='DialogShotsUnderX.*' || exit 1

check_shots "$OUT" 200 Confirm0 Confirm1 Confirm2 Info ImInfo Resize Format TIFF main
status=$?
menu="$OUT/main-file-menu.png"
if [ -s "$menu" ]; then
    # The items above Page Size (whose arrow stands in the margin), inside the frame: the right
    # edge of their dark text, against the width.
    read -r width box < <(convert "$menu" -crop 100%x55%+0+0 +repage -shave 3x3 -colorspace gray \
        -threshold 60% -format '%w %@' info:)
    right=$(echo "$box" | awk -F'[x+]' '{ print $1 + $3 }')
    echo "File menu: text ends at $right of $width"
    if [ $((width - right)) -lt 16 ]; then
        echo "the shortcuts run up to the menu's edge: $menu"
        status=1
    fi
else
    echo "missing: $menu"
    status=1
fi
exit $status
