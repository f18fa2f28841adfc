#!/bin/bash
# Colour > Format in the real program under Xvfb, driven with the mouse and keys by xdotool: the
# Colour menu's "Format..." opens "Change format"; three clicks on the depth's down arrow and OK
# make the picture 4 bits (saved with F3, ImageMagick counts at most 16 colours); Edit > Undo
# (UndoSteps 3) gives back the very pixels of the file (saved again, ImageMagick finds no pixel
# changed). QUORIX_SCREENSHOTS names a folder to keep the screenshots in.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=${2:-$(dirname "$0")/../..}
. "$(dirname "$0")/xvfb_common.bash"
for tool in xdotool import convert compare identify; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
[ -x "$BUILD/quorix" ] && [ -x "$BUILD/qxinstall" ] || { echo "quorix not built"; exit 1; }

start_xvfb
WORK=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill -9 "$PID" 2>/dev/null; [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
start_window_manager "$WORK"
export XDG_CACHE_HOME="$WORK/cache" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
export QUORIX_REGISTRY="$WORK/registry" XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/qxinstall" --quiet "$SOURCE/resources/data" || { echo "install failed"; exit 1; }
printf 'MAIN UndoSteps 3\r\n' >>"$XDG_DATA_HOME/quorix/config.txt"
SHOTS=${QUORIX_SCREENSHOTS:-$WORK}
mkdir -p "$SHOTS"

fail() { echo "FAIL: $*"; [ -f "$WORK/out.txt" ] && cat "$WORK/out.txt"; exit 1; }

# Waits up to 20 s for a visible window titled exactly $1; prints its id.
wait_window() {
    local i id
    for i in $(seq 1 100); do
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
        done
        kill -0 "$PID" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}
# F3 in the view, then the name typed into the save dialog: the picture saved as $1.
save_as() {
    xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus --sync "$WID"
    xdotool key --window "$WID" F3
    local save
    save=$(wait_window "Save As") || fail "F3 opened no save dialog"
    sleep 0.5
    xdotool windowfocus --sync "$save"
    xdotool key ctrl+a
    xdotool type --delay 5 "$1"
    xdotool key Return
    local i
    for i in $(seq 1 50); do [ -s "$1" ] && break; sleep 0.2; done
    [ -s "$1" ] || fail "nothing was saved as $1"
    wait_window "$(basename "$1")" >/dev/null || fail "the window was not retitled after saving $1"
    WID=$(wait_window "$(basename "$1")")
}

convert rose: -resize 200% BMP3:"$WORK/rose.bmp"
"$BUILD/quorix" "$WORK/rose.bmp" >"$WORK/out.txt" 2>&1 &
PID=$!
WID=$(wait_window "rose.bmp") || fail "no window titled rose.bmp"
sleep 1

# The Colour menu from the menu bar, then its item "Format..." (the fourth row, below Swop, a
# separator and Grey Scale).
xdotool mousemove --window "$WID" 190 8 click 1
sleep 1
import -window root "$SHOTS/format-colour-menu.png"
xdotool mousemove --window "$WID" 220 75 click 1
DIALOG=$(wait_window "Change format") || fail "Colour > Format... opened no dialog titled Change format"
sleep 0.5
import -window root "$SHOTS/format-window-dialog.png"

# The depth's down arrow three times: 24, 16, 8, 4 bits; then OK (Return), Escape to close.
read -r W H < <(xdotool getwindowgeometry "$DIALOG" | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
# The arrow sits at 91..101 of the template's 244 dialog units across, 31..44 of 132 down.
AX=$((W * 96 / 244))
AY=$((H * 37 / 132))
for i in 1 2 3; do
    xdotool mousemove --window "$DIALOG" "$AX" "$AY" click 1
    sleep 0.3
done
import -window root "$SHOTS/format-window-chosen.png"
xdotool windowfocus --sync "$DIALOG"
xdotool key Return
sleep 2
import -window root "$SHOTS/format-window-after-return.png"
xdotool key Escape
sleep 0.5
[ -z "$(xdotool search --onlyvisible --name '^Change format$' 2>/dev/null)" ] || fail "Escape left the dialog open"
import -window root "$SHOTS/format-window-converted.png"
wait_window "rose.bmp *" >/dev/null || fail "the converted document is not marked modified"
WID=$(wait_window "rose.bmp *")
save_as "$WORK/converted.bmp"
COLOURS=$(identify -format %k "$WORK/converted.bmp")
DEPTH=$(identify -format %z "$WORK/converted.bmp")
echo "after OK: $COLOURS colours, $DEPTH bits a channel as ImageMagick reads the saved file"
[ "$COLOURS" -le 16 ] || fail "the frame was not made 4 bits ($COLOURS colours)"

# Edit > Undo (Ctrl+Z) restores the very pixels of the file.
xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus --sync "$WID"
xdotool key --window "$WID" ctrl+z
sleep 1
import -window root "$SHOTS/format-window-undone.png"
save_as "$WORK/undone.bmp"
DIFFERENT=$(compare -metric AE "$WORK/rose.bmp" "$WORK/undone.bmp" null: 2>&1)
echo "pixels differing from the file after Undo: $DIFFERENT"
[ "$DIFFERENT" = "0" ] || fail "Undo did not restore the pixels"
kill -TERM "$PID" 2>/dev/null
wait "$PID" 2>/dev/null
PID=
echo "OK"
