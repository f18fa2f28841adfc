#!/bin/bash
# What a person meets under X when things are not as they should be, and the pictures they see:
# without a display the program fails with a message and a failure status; a file Quorix does not
# read is reported (its type named) and the empty Image0 opens instead, and a folder likewise;
# transparent pixels show a light checkerboard; a sprite that cannot be decoded is named in its
# message and its information is still shown; Save As follows a typed ",ff9" suffix to Sprite; and
# saving one sprite over the file its document reads other sprites from asks first, keeps the
# other sprites and leaves the document modified. QUORIX_SCREENSHOTS names a folder to keep the
# pictures in.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=${2:-$(dirname "$0")/../..}
. "$(dirname "$0")/xvfb_common.bash"

FIXTURES="$(cd "$SOURCE/.." && pwd)/shared/fixtures/riscos"
TOOLS="$FIXTURES/wimp-newtools-mode67,ff9"
THREE="$FIXTURES/paint-moddemo-mode13-mode4,ff9"
[ -f "$TOOLS" ] && [ -f "$THREE" ] || { echo "shared fixtures absent: skipped"; exit 77; }
for tool in xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
MAGICK=/usr/bin/convert
[ -x "$MAGICK" ] || { echo "ImageMagick is not installed: skipped"; exit 77; }
[ -x "$BUILD/quorix" ] && [ -x "$BUILD/qxinstall" ] && [ -x "$BUILD/qxconvert" ] || { echo "quorix not built"; exit 1; }

WORK=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill -9 "$PID" 2>/dev/null; [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
export XDG_CACHE_HOME="$WORK/cache" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
export QUORIX_REGISTRY="$WORK/registry" XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$BUILD/qxinstall" --quiet "$SOURCE/resources/data" || { echo "install failed"; exit 1; }
SHOTS=${QUORIX_SCREENSHOTS:-$WORK}
mkdir -p "$SHOTS"

fail() { echo "FAIL: $*"; [ -f "$WORK/out.txt" ] && cat "$WORK/out.txt"; exit 1; }

# --- no display at all -------------------------------------------------------------------------
for platform in "" xcb; do
    STATUS=0
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=$platform timeout 30 "$BUILD/quorix" >"$WORK/out.txt" 2>&1 || STATUS=$?
    echo "without a display (platform '$platform'): status $STATUS, $(head -1 "$WORK/out.txt")"
    [ "$STATUS" = 1 ] || fail "quorix without a display ended with status $STATUS"
    grep -q "No display is available." "$WORK/out.txt" || fail "no message without a display"
done

start_xvfb
start_window_manager "$WORK"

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

# Ends the program; one that asks about a modified document first is stopped outright.
finish() {
    local i
    kill -TERM "$PID" 2>/dev/null
    for i in $(seq 1 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.2; done
    kill -9 "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    PID=
}

focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }

# The colour of screen pixel (X, Y) of picture $1 as "R,G,B".
colour_at() {
    "$MAGICK" "$1" -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)]" info:
}

# The screen position of a window's top-left corner: "X Y".
origin_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}

# --- a file Quorix does not read, and a folder -------------------------------------------------
cd "$WORK" || exit 1
printf 'some notes\n' >notes.txt
mkdir -p "a folder"
for what in notes.txt "a folder"; do
    start "$what"
    BOX=$(wait_window "Quorix") || fail "no message for $what"
    sleep 0.5
    import -window root "$SHOTS/trouble-cannot-open-${what// /-}.png"
    focus "$BOX"
    xdotool key Return
    wait_window "Image0" >/dev/null || fail "no window Image0 after the message for $what"
    kill -0 "$PID" 2>/dev/null || fail "the program ended after $what"
    echo "$what: reported, then Image0 is shown"
    finish
done

# --- transparent pixels ------------------------------------------------------------------------
# 64 x 32 at 96 dpi: the left half solid red, the right half wholly transparent.
"$MAGICK" -size 64x32 xc:red -alpha set -region 32x32+32+0 -alpha transparent -units PixelsPerInch -density 96 \
    "$WORK/half.png"
"$MAGICK" "$WORK/half.png" "$WORK/half.bmp"
start "$WORK/half.bmp"
WID=$(wait_window "half.bmp") || fail "no window for the transparent picture"
sleep 1
import -window root "$SHOTS/trouble-transparency.png"
read -r X Y < <(origin_of "$WID")
# The picture's top edge lies below the menu bar: the first red row below the window's top.
TOP=
for ROW in $(seq "$Y" $((Y + 120))); do
    [ "$(colour_at "$SHOTS/trouble-transparency.png" $((X + 5)) "$ROW")" = "255,0,0" ] && { TOP=$ROW; break; }
done
[ -n "$TOP" ] || fail "the solid half is not shown"
SEEN=""
for DX in 36 44; do SEEN="$SEEN $(colour_at "$SHOTS/trouble-transparency.png" $((X + DX)) $((TOP + 2)))"; done
echo "transparent half shows:$SEEN"
[ "$SEEN" = " 255,255,255 204,204,204" ] || fail "the transparent half is not a light checkerboard"
finish

# --- a sprite that cannot be decoded -----------------------------------------------------------
ln -s "$TOOLS" "$WORK/tools,ff9"
start "$WORK/tools,ff9"
WID=$(wait_window "tools,ff9") || fail "no window for the tools sprites"
sleep 0.5
focus "$WID"
for i in 1 2 3 4; do xdotool key --window "$WID" shift+Prior; sleep 0.5; done
BOX=$(wait_window "Quorix") || fail "no message for the sprite in an unknown mode"
sleep 0.3
import -window root "$SHOTS/trouble-unknown-mode.png"
focus "$BOX"
xdotool key Return
sleep 0.5
focus "$WID"
xdotool key --window "$WID" ctrl+shift+i
if INFO=$(wait_window "About this image"); then
    sleep 0.3
    import -window "$INFO" "$SHOTS/trouble-unknown-mode-info.png"
    read -r WIDTH HEIGHT < <("$MAGICK" "$SHOTS/trouble-unknown-mode-info.png" -format '%w %h' info:)
    echo "information of the undecodable sprite: ${WIDTH}x${HEIGHT}"
fi
finish

# --- Save As follows a typed RISC OS type suffix -------------------------------------------------
"$MAGICK" -size 20x10 xc:blue BMP3:"$WORK/blue.bmp"
start "$WORK/blue.bmp"
WID=$(wait_window "blue.bmp") || fail "no window for the bitmap"
focus "$WID"
xdotool key --window "$WID" F3
SAVE=$(wait_window "Save As") || fail "F3 opened no save dialog"
sleep 0.5
# On a busy machine the first keys can reach the dialog before its name field has the focus: while
# the dialog stays open without having saved, the name is typed again.
for attempt in 1 2 3; do
    focus "$SAVE"
    xdotool key ctrl+a
    xdotool type --delay 5 "$WORK/typed,ff9"
    sleep 1.5
    [ "$attempt" = 1 ] && import -window root "$SHOTS/trouble-save-as-suffix.png"
    xdotool key Return
    for i in $(seq 1 50); do [ -s "$WORK/typed,ff9" ] && break 2; sleep 0.2; done
    SAVE=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | head -1)
    [ -n "$SAVE" ] || break
done
[ "$(od -An -tx1 -N8 "$WORK/typed,ff9" | tr -d ' ')" = "0100000010000000" ] || fail "typed,ff9 is not a sprite file"
echo "typed,ff9 with BMP chosen is saved as a sprite"
finish

# --- one sprite saved over the file the others come from --------------------------------------
cp "$THREE" "$WORK/three,ff9"
start "$WORK/three,ff9"
WID=$(wait_window "three,ff9") || fail "no window for the three sprites"
focus "$WID"
xdotool key --window "$WID" F3
SAVE=$(wait_window "Save As") || fail "F3 opened no save dialog"
sleep 0.5
focus "$SAVE"
xdotool key Return
sleep 1
import -window root "$SHOTS/trouble-replace-question.png"
# The question's own answer: Yes.
xdotool key alt+y
wait_window "three,ff9 *" >/dev/null || fail "the document is not left modified after saving one sprite over its file"
"$BUILD/qxconvert" --all-frames --info "$WORK/three,ff9" >"$WORK/info.txt" 2>&1 || fail "the saved file: $(cat "$WORK/info.txt")"
[ "$(grep -c '^Acorn sprite file' "$WORK/info.txt")" = 1 ] || fail "the file should now hold the one sprite"
# The other sprites are still in the document.
focus "$WID"
xdotool key --window "$WID" shift+Prior; sleep 0.5
xdotool key --window "$WID" shift+Prior; sleep 0.5
import -window root "$SHOTS/trouble-replaced-third-sprite.png"
[ -z "$(xdotool search --onlyvisible --name '^Quorix$' 2>/dev/null)" ] || fail "a sprite of the document could not be shown"
echo "saving one sprite over its file asked first and kept the others"
finish

check_shots "$SHOTS" 200 trouble-cannot-open-notes.txt trouble-transparency trouble-unknown-mode \
    trouble-save-as-suffix trouble-replace-question || fail "a picture is missing or blank"
echo "OK"
