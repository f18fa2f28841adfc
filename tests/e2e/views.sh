#!/bin/bash
# The program as a person meets it, under Xvfb: a RISC OS sprite file named on the command line is
# shown in a window titled with its leaf name, at its size on the screen and in its colours; no
# argument shows a new picture "Image0"; a missing file is reported in a message box titled
# "Quorix" (its text is unit-tested; the screenshot shows it) before "Image0" appears; Shift+Page
# Up and Down step through the sprites of a file, Next Frame greyed on the last; View > New View
# gives two windows titled "<leaf> 2"; F3 saves the picture as a BMP that ImageMagick
# reads back with the same pixels. QUORIX_SCREENSHOTS names a folder to keep the screenshots in.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=${2:-$(dirname "$0")/../..}
. "$(dirname "$0")/xvfb_common.bash"

FIXTURES="$(cd "$SOURCE/.." && pwd)/shared/fixtures/riscos"
PICTURE="$FIXTURES/paint-true256-mode21-pal256,ff9"
EXPECTED="$FIXTURES/expected/paint-true256-mode21-pal256/000.scan_image.png"
FRAMES="$FIXTURES/paint-moddemo-mode13-mode4,ff9"
[ -f "$PICTURE" ] && [ -f "$EXPECTED" ] && [ -f "$FRAMES" ] || { echo "shared fixtures absent: skipped"; exit 77; }
require_tools xdotool xwininfo import convert compare
[ -x "$BUILD/quorix" ] && [ -x "$BUILD/qxinstall" ] || { echo "quorix not built"; exit 1; }

start_xvfb
WORK=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill -9 "$PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
use_private_home "$WORK" "$BUILD" "$SOURCE"
SHOTS=${QUORIX_SCREENSHOTS:-$WORK}
mkdir -p "$SHOTS"

fail() { echo "FAIL: $*"; [ -f "$WORK/out.txt" ] && cat "$WORK/out.txt"; exit 1; }

# Starts quorix with the arguments given, its output to out.txt.
start() {
    "$BUILD/quorix" "$@" >"$WORK/out.txt" 2>&1 &
    PID=$!
}

# Waits up to 20 s for a visible window whose title is exactly $1; prints its id.
wait_window() {
    local i id name
    for i in $(seq 1 100); do
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            name=$(xdotool getwindowname "$id" 2>/dev/null)
            if [ "$name" = "$1" ]; then echo "$id"; return 0; fi
        done
        kill -0 "$PID" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

# Ends the program and waits for it.
finish() {
    kill -TERM "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    PID=
}

# The screen position of a window's top-left corner: "X Y".
origin_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}

# --- a sprite file from the command line ---------------------------------------------------
ln -s "$PICTURE" "$WORK/pic,ff9"
start "$WORK/pic,ff9"
WID=$(wait_window "pic,ff9") || fail "no window titled pic,ff9"
sleep 1
read -r X Y < <(origin_of "$WID")
import -window root "$SHOTS/view-sprite.png"
# 160 x 120 pixels at 90 dpi on a 96 dpi screen: 170 x 128 screen pixels, each showing the
# source pixel it falls in.
convert -size 170x128 xc:black "$EXPECTED" -alpha off -fx "v.p{floor(i*90/96),floor(j*90/96)}" "$WORK/wanted.png"
# The work area starts below the menu bar: the picture's top edge is looked for row by row.
DIFFERENT=none
for TOP in $(seq "$Y" $((Y + 80))); do
    convert "$SHOTS/view-sprite.png" -crop "170x128+$X+$TOP" +repage "$WORK/shown.png"
    DIFFERENT=$(compare -metric AE "$WORK/shown.png" "$WORK/wanted.png" null: 2>&1)
    [ "$DIFFERENT" = "0" ] && break
done
echo "pixels differing from the sprite: $DIFFERENT (top edge $((TOP - Y)) pixels below the window's)"
[ "$DIFFERENT" = "0" ] || fail "the window does not show the sprite at its size and colours"
MENU_BAR=$((TOP - Y))
Y=$TOP
# Beyond the picture the page is white.
AT="p{$((X + 200)),$((Y + 200))}"
PAGE=$(convert "$SHOTS/view-sprite.png" -format "%[fx:round(255*$AT.r)],%[fx:round(255*$AT.g)],%[fx:round(255*$AT.b)]" info:)
echo "page beside the picture: $PAGE"
[ "$PAGE" = "255,255,255" ] || fail "the page is not white"

# F3: the save dialog; the name typed there with Return saves a BMP.
xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus --sync "$WID"
xdotool key --window "$WID" F3
SAVE=$(wait_window "Save As") || fail "F3 opened no save dialog"
sleep 0.5
import -window root "$SHOTS/save-as.png"
xdotool windowfocus --sync "$SAVE"
xdotool key ctrl+a
xdotool type --delay 5 "$WORK/saved.bmp"
xdotool key Return
for i in $(seq 1 50); do [ -s "$WORK/saved.bmp" ] && break; sleep 0.2; done
[ -s "$WORK/saved.bmp" ] || fail "nothing was saved"
wait_window "saved.bmp" >/dev/null || fail "the window was not retitled after saving"
convert "$WORK/saved.bmp" -alpha off "$WORK/saved.png"
DIFFERENT=$(compare -metric AE "$WORK/saved.png" "$EXPECTED" null: 2>&1)
echo "pixels of the saved BMP differing from the sprite: $DIFFERENT"
[ "$DIFFERENT" = "0" ] || fail "the saved BMP does not hold the sprite's pixels"
finish

# --- the frames of a sprite file ------------------------------------------------------------
ln -s "$FRAMES" "$WORK/three,ff9"
start "$WORK/three,ff9"
WID=$(wait_window "three,ff9") || fail "no window for the three sprites"
sleep 0.5
read -r X Y < <(origin_of "$WID")
Y=$((Y + MENU_BAR))
crop() {
    import -window root "$WORK/frame.png"
    convert "$WORK/frame.png" -crop "60x40+$X+$Y" +repage "$WORK/$1.png"
}
same() { [ "$(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1)" = "0" ]; }
# Opens the View menu from the menu bar and prints how light its last two items (Next Frame,
# Previous Frame) are: a greyed item's text is lighter.
view_menu_rows() {
    local menu height off
    xdotool mousemove --window "$WID" 59 8 click 1
    sleep 0.7
    menu=$(for id in $(xdotool search --onlyvisible --class quorix); do
        [ "$(xdotool getwindowname "$id")" = quorix ] && echo "$id"; done | tail -1)
    [ -n "$menu" ] || { echo "none none"; return; }
    import -window "$menu" "$WORK/menu.png"
    height=$(identify -format %h "$WORK/menu.png")
    for off in 33 11; do
        convert "$WORK/menu.png" -crop "200x16+20+$((height - off - 8))" +repage -colorspace gray -format "%[fx:mean] " info:
    done
    echo
}
lighter() { awk "BEGIN { exit !($1 > $2 + 0.01) }"; }
crop first
read -r NEXT PREVIOUS < <(view_menu_rows)
echo "View menu on the first sprite: Next $NEXT, Previous $PREVIOUS"
lighter "$PREVIOUS" "$NEXT" || fail "on the first sprite Previous Frame is not greyed or Next Frame is"
xdotool key Escape
sleep 0.3
# A click on the page gives the keyboard back to the view.
xdotool mousemove --window "$WID" 400 300 click 1
sleep 0.3
xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus --sync "$WID"
xdotool key --window "$WID" shift+Prior; sleep 0.7; crop second
xdotool key --window "$WID" shift+Prior; sleep 0.7; crop third
xdotool key --window "$WID" shift+Prior; sleep 0.7; crop still_third
xdotool key --window "$WID" shift+Next; sleep 0.7; crop back
same first second && fail "Shift+Page Up did not move to the next sprite"
same second third && fail "Shift+Page Up did not move to the third sprite"
same third still_third || fail "Shift+Page Up moved past the last sprite"
same back second || fail "Shift+Page Down did not go back to the second sprite"
echo "Shift+Page Up and Down step through the sprites"

# On the last sprite Next Frame is greyed; View > New View opens a second view, and both are
# titled with the leaf name and the number of views.
xdotool key --window "$WID" shift+Prior; sleep 0.7
read -r NEXT PREVIOUS < <(view_menu_rows)
cp "$WORK/menu.png" "$SHOTS/view-menu-last-frame.png"
echo "View menu on the last sprite: Next $NEXT, Previous $PREVIOUS"
lighter "$NEXT" "$PREVIOUS" || fail "Next Frame is not greyed on the last sprite"
xdotool mousemove --window "$WID" 98 29 click 1
sleep 1
TITLED=$(for id in $(xdotool search --onlyvisible --name 'three,ff9'); do xdotool getwindowname "$id"; done | grep -cx 'three,ff9 2')
[ "$TITLED" = "2" ] || fail "New View did not give two windows titled 'three,ff9 2' ($TITLED)"
echo "New View: two windows titled 'three,ff9 2'"
import -window root "$SHOTS/view-new-view.png"
finish

# --- no argument, and a missing file ----------------------------------------------------------
start
wait_window "Image0" >/dev/null || fail "no window Image0 without arguments"
sleep 0.3
import -window root "$SHOTS/view-new.png"
finish

cd "$WORK" || exit 1
start missing.png
BOX=$(wait_window "Quorix") || fail "no message for the missing file"
sleep 0.5
import -window root "$SHOTS/message-missing.png"
# The message is the only window until it is answered.
[ -z "$(xdotool search --onlyvisible --name '^Image0$' 2>/dev/null)" ] || fail "Image0 appeared before the message"
xdotool windowfocus --sync "$BOX"
xdotool key Return
wait_window "Image0" >/dev/null || fail "no window Image0 after the message"
echo "a missing file is reported, then Image0 is shown"
finish
echo "OK"
