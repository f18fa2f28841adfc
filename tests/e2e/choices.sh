#!/bin/bash
# The Choices dialogue in the real program under Xvfb: Misc > Choices opens "Quorix configuration";
# each button of its File type strip opens that format's options pane (the strip holds the formats
# in the order of their names, BMP and Clear first; those two are tried); the Memory pane's RAM
# figure changes while a large picture loads in another window; a bad number in a field keeps the
# dialogue open with an error and writes nothing; General > Undo steps 5 and Save writes
# "MAIN UndoSteps 5" into config.txt, and a restarted Quorix shows 5 again. Fields are read through
# the clipboard (xclip). QUORIX_SCREENSHOTS names a folder to keep the pictures in.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=${2:-$(dirname "$0")/../..}
. "$(dirname "$0")/xvfb_common.bash"

for tool in xdotool xwininfo xclip import convert compare; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
[ -x "$BUILD/quorix" ] && [ -x "$BUILD/qxinstall" ] || { echo "quorix not built"; exit 1; }

start_xvfb
WORK=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill -9 "$PID" 2>/dev/null; [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
start_window_manager "$WORK"
export XDG_CACHE_HOME="$WORK/cache" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
export QUORIX_REGISTRY="$WORK/registry" XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/qxinstall" --quiet "$SOURCE/resources/data" || { echo "install failed"; exit 1; }
CONFIG="$XDG_DATA_HOME/quorix/config.txt"
# Loads let the desktop run between their steps, so the Choices stay live meanwhile.
printf 'MAIN LongProcess Multitask\r\n' >>"$CONFIG"
SHOTS=${QUORIX_SCREENSHOTS:-$WORK}
mkdir -p "$SHOTS"

fail() { echo "FAIL: $*"; [ -f "$WORK/out.txt" ] && grep -v 'does not support' "$WORK/out.txt"; exit 1; }

start() {
    "$BUILD/quorix" "$@" >"$WORK/out.txt" 2>&1 &
    PID=$!
}

# Waits up to 20 s for a visible window whose title is exactly $1; prints its id.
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

finish() {
    kill -TERM "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    PID=
}

# Misc > Choices from the view VIEW's menu bar; sets CHOICES, and X0, Y0, W, H of its work area.
open_choices() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    xdotool key --window "$1" alt+m
    sleep 0.7
    xdotool key Down Return
    CHOICES=$(wait_window "Quorix configuration") || fail "Misc > Choices opened nothing"
    sleep 0.5
    read -r X0 Y0 W H < <(xwininfo -id "$CHOICES" |
        awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width/ {w=$2} /Height/ {h=$2} END {print x, y, w, h}')
}

# The screen point of dialog units (DX, DY) of the Choices (308 x 244 units).
point() { awk "BEGIN { print int($X0 + $1 * $W / 308), int($Y0 + $2 * $H / 244) }"; }

# A click at dialog units (DX, DY) of the Choices.
click_at() {
    local px py
    read -r px py < <(point "$1" "$2")
    xdotool mousemove "$px" "$py" click 1
    sleep 0.5
}

# The text of the field at dialog units (DX, DY), read through the clipboard.
field_at() {
    click_at "$1" "$2"
    xdotool key ctrl+a ctrl+c
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null
}

# Types TEXT into the field at dialog units (DX, DY) in place of what it held.
type_at() {
    click_at "$1" "$2"
    xdotool key ctrl+a
    xdotool type --delay 20 "$3"
}

# Places in dialog units: the pane buttons, Save, the strip's buttons (100 OS units wide, 120
# apart from 20, in a strip from (28, 173); 96 screen pixels to 180 OS units), and the panes'
# fields (the panes stand at (64, 8)).
MEMORY_BUTTON="32 63"
GENERAL_BUTTON="32 139"
SAVE_BUTTON="275 231"
strip_button() { awk "BEGIN { print 28 + (20 + 120 * $1 + 50) * 96 / 180 * 308 / $W, 192 }"; }
UNDO_FIELD="162 80"
CLEAR_X_RES="129 29"
BMP_X_RES="125 59"
RAM_FIGURE="122 34"

# --- the dialogue and its strip -----------------------------------------------------------------
start
VIEW=$(wait_window "Image0") || fail "no window Image0"
sleep 0.5
open_choices "$VIEW"
import -window root "$SHOTS/choices.png"
click_at $(strip_button 1)
import -window root "$SHOTS/choices-clear-pane.png"
SHOWN=$(field_at $CLEAR_X_RES)
[ "$SHOWN" = "90" ] || fail "the Clear button did not open the Clear options (field shows '$SHOWN')"
click_at $(strip_button 0)
SHOWN=$(field_at $BMP_X_RES)
[ "$SHOWN" = "90" ] || fail "the BMP button did not open the BMP options (field shows '$SHOWN')"
echo "the strip's buttons open the Clear and BMP options"

# --- the Memory pane while a large picture loads ------------------------------------------------
convert -size 2400x2000 gradient:red-blue "BMP3:$WORK/large.bmp" || fail "no large picture made"
click_at $MEMORY_BUTTON
read -r RX RY < <(point $RAM_FIGURE)
RW=$((W * 50 / 308))
RH=$((H * 13 / 244))
# The whole screen is kept with the figure cut from it, so the picture shows what was compared.
figure() {
    import -window root "$WORK/screen-$1.png"
    convert "$WORK/screen-$1.png" -crop "${RW}x${RH}+$((RX))+$((RY))" +repage "$WORK/ram-$1.png"
}
figure before
xdotool windowactivate --sync "$VIEW" 2>/dev/null || xdotool windowfocus --sync "$VIEW"
xdotool key --window "$VIEW" ctrl+o
sleep 1.5
xdotool key ctrl+a
xdotool type --delay 5 "$WORK/large.bmp"
xdotool key Return
# The Choices are brought back to the front for each look at the figure.
CHANGED=no
for i in $(seq 1 80); do
    sleep 0.25
    xdotool windowraise "$CHOICES"
    sleep 0.05
    LOADING=$(xdotool search --onlyvisible --name '^Quorix$' 2>/dev/null | head -1)
    figure now
    if [ "$(compare -metric AE "$WORK/ram-before.png" "$WORK/ram-now.png" null: 2>&1)" != "0" ]; then
        CHANGED=yes
        break
    fi
done
cp "$WORK/screen-now.png" "$SHOTS/choices-memory-loading.png"
[ "$CHANGED" = yes ] || fail "the RAM figure did not change while the picture loaded"
wait_window "large.bmp" >/dev/null || fail "the large picture did not open"
echo "the Memory pane's RAM figure changed ($([ -n "$LOADING" ] && echo "while the picture was loading" || echo "as the picture loaded"))"

# --- a bad number changes nothing; Undo steps 5 is saved ------------------------------------------
xdotool windowactivate --sync "$CHOICES" 2>/dev/null || xdotool windowfocus --sync "$CHOICES"
click_at $GENERAL_BUTTON
type_at $UNDO_FIELD "many"
BEFORE=$(md5sum <"$CONFIG")
click_at $SAVE_BUTTON
BOX=$(wait_window "Quorix") || fail "a bad number gave no error"
import -window root "$SHOTS/choices-bad-number.png"
xdotool windowfocus --sync "$BOX"
xdotool key Return
sleep 0.5
wait_window "Quorix configuration" >/dev/null || fail "the dialogue closed on a bad number"
[ "$(md5sum <"$CONFIG")" = "$BEFORE" ] || fail "a bad number changed the configuration file"
echo "a bad number is reported and the dialogue stays, nothing written"
type_at $UNDO_FIELD "5"
click_at $SAVE_BUTTON
sleep 0.5
[ -z "$(xdotool search --onlyvisible --name '^Quorix configuration$' 2>/dev/null)" ] || fail "Save did not close the dialogue"
grep -q $'^MAIN UndoSteps 5\r$' "$CONFIG" || fail "config.txt does not hold MAIN UndoSteps 5"
echo "Save wrote MAIN UndoSteps 5"
finish

# --- a restarted Quorix reads it back -------------------------------------------------------------
start
VIEW=$(wait_window "Image0") || fail "no window Image0 after the restart"
sleep 0.5
open_choices "$VIEW"
click_at $GENERAL_BUTTON
SHOWN=$(field_at $UNDO_FIELD)
[ "$SHOWN" = "5" ] || fail "after a restart Undo steps shows '$SHOWN'"
echo "a restarted Quorix shows Undo steps 5"
finish
echo "OK"
