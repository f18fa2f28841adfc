#!/bin/bash
# The rulers, the toolbox and the info palette of the real program under Xvfb, driven with xdotool:
# Ctrl+R, Ctrl+T and Ctrl+I bring them up; the frame tool drags a selection over the picture and
# Edit > Crop cuts the picture to it (saved with F3 and measured with ImageMagick); the magnify
# pane's 200% doubles the zoom and the rulers change with it; a zoom of 10000% typed for a 1 dpi
# picture is held at 100:1 and the program still answers. QUORIX_SCREENSHOTS keeps the pictures.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=${2:-$(dirname "$0")/../..}
. "$(dirname "$0")/xvfb_common.bash"

require_tools xdotool xwininfo import convert compare identify
[ -x "$BUILD/quorix" ] && [ -x "$BUILD/qxinstall" ] || { echo "quorix not built"; exit 1; }

start_xvfb
WORK=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill -9 "$PID" 2>/dev/null; [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
start_window_manager "$WORK"
use_private_home "$WORK" "$BUILD" "$SOURCE"
SHOTS=${QUORIX_SCREENSHOTS:-$WORK}
mkdir -p "$SHOTS"

fail() { echo "FAIL: $*"; [ -f "$WORK/out.txt" ] && cat "$WORK/out.txt"; exit 1; }
start() { "$BUILD/quorix" "$@" >"$WORK/out.txt" 2>&1 & PID=$!; }
finish() { kill -TERM "$PID" 2>/dev/null; wait "$PID" 2>/dev/null; PID=; }
wait_window() {
    local i id
    for i in $(seq 1 ${2:-100}); do
        for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do echo "$id"; return 0; done
        kill -0 "$PID" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}
geometry_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'; }
# Clicks the point at dialog units (DX, DY) of a window whose template is DW x DH dialog units.
click_units() {
    local x y w h
    read -r x y w h < <(geometry_of "$1")
    xdotool mousemove $((x + $2 * w / $4)) $((y + $3 * h / $5)) click 1
    sleep 0.5
}
focus_view() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }

# --- the frame tool and Crop --------------------------------------------------------------------
convert -size 200x150 gradient:red-blue -density 96 -units PixelsPerInch BMP3:"$WORK/pic.bmp"
start "$WORK/pic.bmp"
VIEW=$(wait_window "pic.bmp") || fail "no view of pic.bmp"
sleep 0.5
focus_view "$VIEW"
xdotool key --window "$VIEW" ctrl+r; sleep 0.4
xdotool key --window "$VIEW" ctrl+t; sleep 0.4
xdotool key --window "$VIEW" ctrl+i; sleep 0.4
TOOLS=$(wait_window "Tools" 25) || fail "Ctrl+T showed no toolbox"
INFO=$(wait_window "Info" 25) || fail "Ctrl+I showed no info palette"
import -window root "$SHOTS/satellites-shown.png"
# The frame tool: the third button of the toolbox (22 dialog units wide, buttons 18 apart).
click_units "$TOOLS" 11 46 22 76
INFO=$(wait_window "Info" 25) || fail "the info palette went with the frame tool"
read -r VX VY VW VH < <(geometry_of "$VIEW")
# A drag of 100 x 60 screen pixels well inside the picture (below the menu bar and the rulers).
xdotool mousemove $((VX + 70)) $((VY + 100)) mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove $((VX + 70 + step * 20)) $((VY + 100 + step * 12)); sleep 0.1; done
xdotool mouseup 1
sleep 0.7
import -window root "$SHOTS/satellites-selection.png"
# Edit > Crop from the keyboard: the sixth item of the Edit menu.
focus_view "$VIEW"
xdotool key --window "$VIEW" alt+e; sleep 0.5
xdotool key Down Down Down Down Down Down Return; sleep 1
import -window root "$SHOTS/satellites-cropped.png"
focus_view "$VIEW"
xdotool key --window "$VIEW" F3
SAVE=$(wait_window "Save As" 50) || fail "F3 opened no save dialog"
sleep 0.5
xdotool windowfocus --sync "$SAVE"
xdotool key ctrl+a
xdotool type --delay 5 "$WORK/cropped.bmp"
xdotool key Return
for i in $(seq 1 50); do [ -s "$WORK/cropped.bmp" ] && break; sleep 0.2; done
[ -s "$WORK/cropped.bmp" ] || fail "the cropped picture was not saved"
SIZE=$(identify -format "%w %h" "$WORK/cropped.bmp")
echo "cropped to $SIZE (dragged 100 x 60)"
read -r CW CH <<<"$SIZE"
[ "$CW" -ge 99 ] && [ "$CW" -le 101 ] && [ "$CH" -ge 59 ] && [ "$CH" -le 61 ] || fail "Crop did not cut to the selection"

# --- magnify: 200% doubles the zoom and the rulers follow ---------------------------------------
VIEW=$(wait_window "cropped.bmp") || fail "the view was not retitled"
focus_view "$VIEW"
click_units "$TOOLS" 11 64 22 76
INFO=$(wait_window "Info" 25) || fail "no magnify pane"
read -r VX VY VW VH < <(geometry_of "$VIEW")
import -window root "$WORK/before.png"
convert "$WORK/before.png" -crop "$((VW - 40))x16+$((VX + 30))+$((VY + 24))" +repage "$WORK/ruler-before.png"
click_units "$INFO" 57 41 116 130
import -window root "$SHOTS/satellites-zoom-200.png"
convert "$SHOTS/satellites-zoom-200.png" -crop "$((VW - 40))x16+$((VX + 30))+$((VY + 24))" +repage "$WORK/ruler-after.png"
[ "$(compare -metric AE "$WORK/ruler-before.png" "$WORK/ruler-after.png" null: 2>&1)" != "0" ] ||
    fail "the ruler looks the same at 200%"
echo "200%: the ruler changed with the zoom"
finish

# --- 10000% on a 1 dpi picture ------------------------------------------------------------------
convert -size 40x30 gradient:green-yellow -density 1 -units PixelsPerInch BMP3:"$WORK/coarse.bmp"
start "$WORK/coarse.bmp"
VIEW=$(wait_window "coarse.bmp") || fail "no view of coarse.bmp"
sleep 0.5
focus_view "$VIEW"
xdotool key --window "$VIEW" ctrl+r; sleep 0.3
xdotool key --window "$VIEW" ctrl+t; sleep 0.3
xdotool key --window "$VIEW" ctrl+i; sleep 0.3
TOOLS=$(wait_window "Tools" 25) || fail "no toolbox"
click_units "$TOOLS" 11 64 22 76
INFO=$(wait_window "Info" 25) || fail "no magnify pane"
click_units "$INFO" 50 10 116 130
xdotool key ctrl+a
xdotool type --delay 5 "10000"
xdotool key Return
sleep 1
import -window root "$SHOTS/satellites-zoom-max.png"
# Still answering: Ctrl+T takes the toolbox away within seconds.
focus_view "$VIEW"
xdotool key --window "$VIEW" ctrl+t
for i in $(seq 1 50); do [ -z "$(xdotool search --onlyvisible --name '^Tools$' 2>/dev/null)" ] && break; sleep 0.2; done
[ -z "$(xdotool search --onlyvisible --name '^Tools$' 2>/dev/null)" ] || fail "the program stopped answering at 100:1"
echo "100:1 on a 1 dpi picture: still answering"
finish
echo "OK"
