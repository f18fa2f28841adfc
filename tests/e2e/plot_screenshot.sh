#!/bin/bash
# Sprites and shapes plotted into a toolkit window reach a real X screen exactly as they are drawn
# headless: a screenshot taken by an X client (ImageMagick's import) of the window shown under
# Xvfb matches, pixel for pixel, the same drawing made on the offscreen platform.
set -u
BUILD=$1
. "$(dirname "$0")/xvfb_common.bash"

for tool in import compare; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool (ImageMagick) is not installed: skipped"; exit 77; }
done
DEMO="$BUILD/tests/qx_plot_demo"
[ -x "$DEMO" ] || { echo "qx_plot_demo not built"; exit 1; }
WORK=$(mktemp -d)
start_xvfb
trap 'stop_xvfb; rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

QT_QPA_PLATFORM=offscreen "$DEMO" --save "$WORK/offscreen.ppm" || { echo "FAIL: offscreen drawing"; exit 1; }

QT_QPA_PLATFORM=xcb "$DEMO" --show "$WORK/ready" "$WORK/quit" >"$WORK/demo.txt" 2>&1 &
PID=$!
for _ in $(seq 1 100); do
    [ -s "$WORK/ready" ] && break
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$WORK/ready" ]; then
    echo "FAIL: the window never said it was drawn"; cat "$WORK/demo.txt"; exit 1
fi
read -r X Y W H <"$WORK/ready"
import -window root "$WORK/screen.png"
touch "$WORK/quit"
wait "$PID"
STATUS=$?
[ "$STATUS" -eq 0 ] || { echo "FAIL: the demo ended with $STATUS"; cat "$WORK/demo.txt"; exit 1; }

convert "$WORK/screen.png" -crop "${W}x${H}+${X}+${Y}" +repage "$WORK/shown.png"
DIFFERENT=$(compare -metric AE "$WORK/offscreen.ppm" "$WORK/shown.png" null: 2>&1)
echo "window at ${X},${Y} ${W}x${H}; pixels that differ from the offscreen drawing: $DIFFERENT"
if [ "$DIFFERENT" != "0" ]; then
    mkdir -p "${QUORIX_TEST_TMP:-/tmp}"
    cp "$WORK/offscreen.ppm" "$WORK/shown.png" "${QUORIX_TEST_TMP:-/tmp}/" 2>/dev/null
    echo "FAIL: the screen shows something else (pictures kept in ${QUORIX_TEST_TMP:-/tmp})"; exit 1
fi
# The drawing is not empty: the window shows more than its background.
COLOURS=$(convert "$WORK/shown.png" -format %k info:)
echo "colours on show: $COLOURS"
[ "$COLOURS" -gt 50 ] || { echo "FAIL: hardly anything drawn"; exit 1; }
echo "OK"
