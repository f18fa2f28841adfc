#!/bin/bash
# A new user of the build tree's program, under Xvfb with a home of their own and no registry:
# `quorix FILE` sets up their data folder quietly and opens FILE; Help > Help Topics hands the
# browser (a stand-in xdg-open that records its arguments) the address of the installed manual's
# first page, which exists.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=${2:-$(dirname "$0")/../..}
. "$(dirname "$0")/xvfb_common.bash"
require_tools xdotool convert
[ -x "$BUILD/quorix" ] || { echo "quorix not built"; exit 1; }

start_xvfb
WORK=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill -9 "$PID" 2>/dev/null; stop_xvfb; rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; [ -f "$WORK/out.txt" ] && cat "$WORK/out.txt"; exit 1; }

HOME_DIR=$WORK/home
mkdir -p "$HOME_DIR" "$WORK/bin" "$WORK/run" && chmod 700 "$WORK/run"
cat >"$WORK/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$#" "\$@" >"$WORK/browser.txt"
SCRIPT
chmod +x "$WORK/bin/xdg-open"
convert -size 40x30 xc:teal "$WORK/pic.bmp"

env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u QUORIX_REGISTRY \
    HOME="$HOME_DIR" XDG_RUNTIME_DIR="$WORK/run" PATH="$WORK/bin:$PATH" QT_QPA_PLATFORM=xcb \
    "$BUILD/quorix" "$WORK/pic.bmp" >"$WORK/out.txt" 2>&1 &
PID=$!
WID=
for i in $(seq 1 100); do
    WID=$(xdotool search --onlyvisible --name '^pic\.bmp$' 2>/dev/null | head -1)
    [ -n "$WID" ] && break
    kill -0 "$PID" 2>/dev/null || fail "quorix ended"
    sleep 0.2
done
[ -n "$WID" ] || fail "no window titled pic.bmp"
DATA=$HOME_DIR/.local/share/quorix
[ -f "$DATA/config.txt" ] && [ -f "$DATA/install.log" ] || fail "no data folder set up in $DATA"
[ -f "$HOME_DIR/.config/quorix/registry" ] || fail "no registry store"

sleep 0.5
xdotool key --window "$WID" alt+h
sleep 0.7
# The menu's first item, clicked where it is shown.
MENU=$(for id in $(xdotool search --onlyvisible --class quorix); do
    [ "$(xdotool getwindowname "$id")" = quorix ] && echo "$id"; done | tail -1)
[ -n "$MENU" ] || fail "the Help menu did not open"
xdotool mousemove --window "$MENU" 30 10 click 1
for i in $(seq 1 50); do
    [ -s "$WORK/browser.txt" ] && break
    sleep 0.2
done
[ -s "$WORK/browser.txt" ] || { import -window root "${QUORIX_SCREENSHOTS:-$WORK}/help.png" 2>/dev/null; fail "the browser was not started"; }
COUNT=$(sed -n 1p "$WORK/browser.txt")
ADDRESS=$(sed -n 2p "$WORK/browser.txt")
[ "$COUNT" = 1 ] || fail "the browser got $COUNT arguments"
[ "$ADDRESS" = "file://$DATA/Manual/index.html" ] || fail "the browser got $ADDRESS"
[ -f "${ADDRESS#file://}" ] || fail "$ADDRESS does not exist"
grep -q '<h1>' "${ADDRESS#file://}" || fail "the first page is not the manual's"
echo "help topics: OK ($ADDRESS)"
