#!/bin/bash
# Files and pictures between Quorix and other programs, under Xvfb with real clients: a second
# "quorix FILE" hands its file to the running program and exits 0 at once; a request for a missing
# file is answered as a failure and shown; Copy gives xclip the frame's exact pixels; pictures put
# on the clipboard by xclip (PNG, GIF, a list of files) paste with their pixels; a damaged PNG is
# reported and changes nothing; a frame dragged with Shift from one Quorix to another opens there;
# another user's process gets no answer from the socket. QUORIX_SCREENSHOTS names a folder to keep
# the screenshots in.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=${2:-$(dirname "$0")/../..}
. "$(dirname "$0")/xvfb_common.bash"

require_tools xdotool xclip xwininfo import convert compare identify
[ -x "$BUILD/quorix" ] && [ -x "$BUILD/qxinstall" ] || { echo "quorix not built"; exit 1; }

start_xvfb
WORK=$(mktemp -d)
PID=
OTHER=
WM_PID=
# xclip serves the clipboard until the X server goes.
trap 'for p in $PID $OTHER; do kill -9 "$p" 2>/dev/null; done; [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null;
      stop_xvfb; rm -rf "$WORK"' EXIT
use_private_home "$WORK" "$BUILD" "$SOURCE"
start_window_manager "$WORK"
SHOTS=${QUORIX_SCREENSHOTS:-$WORK/shots}
mkdir -p "$SHOTS"

fail() { echo "FAIL: $*"; for f in "$WORK"/out*.txt; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done; exit 1; }

# Waits up to 20 s for a visible window titled exactly $1 (of process $2 when given); prints its id.
wait_window() {
    local i id name
    for i in $(seq 1 100); do
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            name=$(xdotool getwindowname "$id" 2>/dev/null)
            [ "$name" = "$1" ] || continue
            if [ -n "${2:-}" ] && [ "$(xdotool getwindowpid "$id" 2>/dev/null)" != "$2" ]; then continue; fi
            echo "$id"
            return 0
        done
        sleep 0.2
    done
    return 1
}

focus() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    sleep 0.3
}

# Pixels of two pictures that differ (alpha left out).
differing() {
    convert "$1" -alpha off "$WORK/left.ppm" && convert "$2" -alpha off "$WORK/right.ppm" &&
        compare -metric AE "$WORK/left.ppm" "$WORK/right.ppm" null: 2>&1
}

# Puts file $2 on the clipboard as type $1 (xclip serves it until the clipboard is taken).
clip_in() {
    local i
    xclip -selection clipboard -t "$1" -i "$2"
    for i in $(seq 1 50); do
        xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx "$1" && return 0
        sleep 0.1
    done
    fail "xclip did not take the clipboard"
}
clip_out() { xclip -selection clipboard -t "$1" -o >"$2" 2>/dev/null; }

# Pictures of our own, and one every reader agrees on.
cd "$WORK" || exit 1
convert -size 40x30 gradient:red-blue -type TrueColor BMP3:a.bmp
convert -size 36x20 gradient:green-yellow -type TrueColor BMP3:b.bmp
convert -size 20x20 xc:orange -type TrueColor BMP3:c.bmp
convert -size 30x26 gradient:white-purple -type TrueColor BMP3:d.bmp
convert -size 23x17 -seed 7 plasma:fractal -depth 8 -type TrueColor PNG24:pasted.png
convert -size 19x13 gradient:navy-gold -colors 16 pasted.gif
cp a.bmp 'two words.bmp'

# --- one program, and a second start that hands its file over -------------------------------
"$BUILD/quorix" a.bmp >"$WORK/out-first.txt" 2>&1 &
PID=$!
A=$(wait_window a.bmp "$PID") || fail "no window a.bmp"
BEGIN=$(date +%s%N)
"$BUILD/quorix" b.bmp >"$WORK/out-second.txt" 2>&1
STATUS=$?
MS=$((($(date +%s%N) - BEGIN) / 1000000))
echo "second start: status $STATUS after $MS ms"
[ "$STATUS" = 0 ] || fail "the second start did not exit 0"
[ "$MS" -lt 5000 ] || fail "the second start took $MS ms"
B=$(wait_window b.bmp "$PID") || fail "b.bmp did not open in the first program"
"$BUILD/quorix" 'two words.bmp' >"$WORK/out-odd.txt" 2>&1 || fail "a name with a space was not opened"
wait_window 'two words.bmp' "$PID" >/dev/null || fail "no window for a name with a space"
echo "one program, views a.bmp, b.bmp and 'two words.bmp'"

# A missing file: a failure for the requester, the usual message in the program.
"$BUILD/quorix" missing.bmp >"$WORK/out-missing.txt" 2>&1
STATUS=$?
echo "missing file: status $STATUS: $(cat "$WORK/out-missing.txt")"
[ "$STATUS" != 0 ] || fail "a request for a missing file was answered as done"
grep -q "missing.bmp" "$WORK/out-missing.txt" || fail "the answer does not name the file"
BOX=$(wait_window Quorix "$PID") || fail "the program showed no message for the missing file"
sleep 0.3
import -window root "$SHOTS/exchange-missing.png"
focus "$BOX"
xdotool key Return
sleep 0.5

# --- copy ----------------------------------------------------------------------------------
focus "$A"
xdotool key --window "$A" ctrl+c
sleep 0.5
TARGETS=$(xclip -selection clipboard -t TARGETS -o 2>/dev/null | tr '\n' ' ')
echo "offered: $TARGETS"
case " $TARGETS" in *" image/bmp "*) ;; *) fail "Copy offered no image/bmp" ;; esac
clip_out image/bmp copied.bmp
[ "$(differing copied.bmp a.bmp)" = 0 ] || fail "image/bmp does not hold the frame's pixels"
# PNG first, with the frame's exact pixels.
[ "$(echo "$TARGETS" | awk '{print $1}')" = image/png ] || fail "Copy did not offer image/png first"
clip_out image/png copied.png
[ "$(identify -format %m copied.png 2>/dev/null)" = PNG ] || fail "image/png is not a PNG file"
[ "$(differing copied.png a.bmp)" = 0 ] || fail "image/png does not hold the frame's pixels"
echo "Copy: image/png (first) and image/bmp hold the frame's pixels"

# --- paste -------------------------------------------------------------------------------------
# Reads back the frame of window $1 through Copy.
frame_of() {
    focus "$1"
    xdotool key --window "$1" ctrl+c
    sleep 0.5
    clip_out image/bmp "$2"
}
clip_in image/png pasted.png
focus "$B"
xdotool key --window "$B" ctrl+v
wait_window Clipboard "$PID" >/dev/null || fail "pasting a PNG did not replace b.bmp's frame"
sleep 0.3
import -window root "$SHOTS/exchange-pasted.png"
frame_of "$B" back.bmp
[ "$(differing back.bmp pasted.png)" = 0 ] || fail "the pasted PNG's pixels differ"
echo "a PNG from xclip pastes with its pixels"

# A damaged PNG: an error, and the document as it was.
head -c 120 pasted.png >damaged.png
clip_in image/png damaged.png
focus "$B"
xdotool key --window "$B" ctrl+v
BOX=$(wait_window Quorix "$PID") || fail "a damaged PNG gave no error"
sleep 0.3
import -window root "$SHOTS/exchange-damaged.png"
focus "$BOX"
xdotool key Return
sleep 0.5
wait_window Clipboard "$PID" >/dev/null || fail "the window lost its title after a failed paste"
frame_of "$B" after.bmp
[ "$(differing after.bmp pasted.png)" = 0 ] || fail "a failed paste changed the document"
echo "a damaged PNG is reported and changes nothing"

# Any picture the desktop reads: a GIF.
clip_in image/gif pasted.gif
focus "$B"
xdotool key --window "$B" ctrl+v
# The desktop decodes the picture first: on a busy machine that can take a while.
for attempt in $(seq 1 10); do
    sleep 1
    frame_of "$B" gif.bmp
    [ "$(differing gif.bmp pasted.gif)" = 0 ] && break
done
[ "$(differing gif.bmp pasted.gif)" = 0 ] || fail "the pasted GIF's pixels differ"
echo "a GIF pastes with its pixels"

# A list of files opens them.
printf 'file://%s/c.bmp\r\n' "$WORK" >list.txt
clip_in text/uri-list list.txt
focus "$B"
xdotool key --window "$B" ctrl+v
wait_window c.bmp "$PID" >/dev/null || fail "a pasted list of files did not open c.bmp"
echo "a pasted list of files opens them"

# --- a second program of its own, and a real drag between the two --------------------------
"$BUILD/quorix" --new-instance d.bmp >"$WORK/out-other.txt" 2>&1 &
OTHER=$!
D=$(wait_window d.bmp "$OTHER") || fail "--new-instance opened no program of its own"
# Requests still go to the first program.
"$BUILD/quorix" c.bmp >"$WORK/out-third.txt" 2>&1 || fail "the third start failed"
sleep 1
[ "$(xdotool search --onlyvisible --name '^c\.bmp$' 2>/dev/null | while read -r w; do xdotool getwindowpid "$w"; done | sort -u)" = "$PID" ] ||
    fail "a request went to the program started with --new-instance"
# Side by side, neither covering the other.
xdotool windowsize "$A" 440 340 windowmove "$A" 20 60
xdotool windowsize "$D" 440 340 windowmove "$D" 540 60
sleep 0.5
focus "$A"
eval "$(xdotool getwindowgeometry --shell "$A")"
FROM_X=$((X + 60)) FROM_Y=$((Y + 80))
eval "$(xdotool getwindowgeometry --shell "$D")"
TO_X=$((X + 80)) TO_Y=$((Y + 100))
xdotool mousemove "$FROM_X" "$FROM_Y"
sleep 0.3
xdotool keydown shift mousedown 1
sleep 0.3
for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((FROM_X + (TO_X - FROM_X) * step / 10)) $((FROM_Y + (TO_Y - FROM_Y) * step / 10))
    sleep 0.15
done
sleep 0.5
xdotool mouseup 1 keyup shift
if wait_window a.bmp "$OTHER" >/dev/null; then
    import -window root "$SHOTS/exchange-dragged.png"
    frame_of "$(wait_window a.bmp "$OTHER")" dragged.bmp
    [ "$(differing dragged.bmp a.bmp)" = 0 ] || fail "the dragged frame's pixels differ"
    echo "a frame dragged from one program to the other opens there"
else
    import -window root "$SHOTS/exchange-drag-failed.png"
    fail "the dragged frame did not open in the other program"
fi

# --- another user ------------------------------------------------------------------------------
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1 && [ -x /usr/bin/python3 ]; then
    SOCKET="$XDG_RUNTIME_DIR/quorix-$(id -u)"
    [ -S "$SOCKET" ] || fail "no socket at $SOCKET"
    # Only the credentials stand in the way: the folders and the socket are opened to everyone.
    chmod 711 "$WORK" "$XDG_RUNTIME_DIR"
    chmod 666 "$SOCKET"
    CLIENT=/tmp/qx-other-user-$$.py
    cat >"$CLIENT" <<'EOF'
import socket, struct, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
try:
    s.connect(sys.argv[1])
except OSError:
    sys.exit(2)
text = ('[open("%s")]' % sys.argv[2]).encode()
s.settimeout(5)
try:
    s.sendall(struct.pack('<I', len(text)) + text)
    reply = s.recv(4)
except OSError:
    reply = b''
sys.exit(0 if reply else 1)
EOF
    convert -size 10x10 xc:pink -type TrueColor BMP3:/tmp/qx-other-user-$$.bmp
    chmod 644 /tmp/qx-other-user-$$.bmp "$CLIENT"
    setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/python3 "$CLIENT" "$SOCKET" /tmp/qx-other-user-$$.bmp
    STATUS=$?
    sleep 1
    rm -f /tmp/qx-other-user-$$.bmp "$CLIENT"
    chmod 700 "$WORK" "$XDG_RUNTIME_DIR"
    [ "$STATUS" = 1 ] || fail "another user's request was not sent away unanswered (status $STATUS: 0 answered, 2 no connection)"
    [ -z "$(xdotool search --onlyvisible --name "qx-other-user" 2>/dev/null)" ] || fail "another user's file was opened"
    echo "another user's process is sent away unanswered"
else
    echo "another user: not root, or no setpriv or /usr/bin/python3 here (the unit test checks the credentials)"
fi
# Both programs end as the session's end asks them to.
kill -TERM "$PID" "$OTHER"
wait "$PID" "$OTHER" 2>/dev/null
PID= OTHER=
echo "OK"
