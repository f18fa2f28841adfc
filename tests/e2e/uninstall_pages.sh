#!/bin/bash
# The uninstaller's pages on a real X screen (Xvfb), driven with the keyboard as a person would:
# Cancel asks whether to stop and No stays on the page; Back returns to the first page; the box on
# the first page has the files the user added removed too; the last page lists what happened, and
# does not call a removal with a read-only file complete. A picture of each page goes to
# BUILD/uninstall-shots/.
# Usage: uninstall_pages.sh BUILD_DIR SOURCE_DIR
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
. "$(dirname "$0")/xvfb_common.bash"

for tool in xdotool xwininfo import convert compare; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
[ -x "$BUILD/quorix-uninstall" ] && [ -x "$BUILD/qxinstall" ] && [ -x "$BUILD/quorix" ] || { echo "not built"; exit 77; }

start_xvfb
WORK=$(mktemp -d "${QUORIX_TEST_TMP:-/tmp}/uninstall-pages.XXXXXX")
PID=
trap '[ -n "$PID" ] && kill -9 "$PID" 2>/dev/null; [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; stop_xvfb; chmod -R u+w "$WORK"; rm -rf "$WORK"' EXIT
mkdir -p "$WORK/wm"
start_window_manager "$WORK/wm"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME QUORIX_REGISTRY
export HOME=$WORK/home QUORIX_PREFIX=$WORK/prefix XDG_RUNTIME_DIR=$WORK/run QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS=detect_leaks=0
mkdir -p "$HOME/.local/share" "$HOME/.config" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
DATA=$HOME/.local/share/quorix
LOG=$DATA/install.log
OUT="$BUILD/uninstall-shots"
rm -rf "$OUT" && mkdir -p "$OUT"

fail() { echo "FAIL: $*"; [ -f "$WORK/out.txt" ] && cat "$WORK/out.txt"; exit 1; }

install_quorix() { "$SOURCE/scripts/install.sh" "$BUILD" >/dev/null 2>&1 || fail "install"; }

# Starts the uninstaller with ARGS (the installed one while there is one).
start() {
    local program=$QUORIX_PREFIX/bin/quorix-uninstall
    [ -x "$program" ] || program=$BUILD/quorix-uninstall
    "$program" "$@" >"$WORK/out.txt" 2>&1 &
    PID=$!
}

# The visible windows titled "Uninstall", one id a line.
windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Uninstall$' 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = Uninstall ] && echo "$id"
    done
}

# Waits until COUNT windows titled "Uninstall" are shown; prints the newest.
wait_windows() {
    local i list
    for i in $(seq 1 100); do
        list=$(windows)
        if [ "$(printf '%s' "$list" | grep -c .)" -ge "$1" ]; then
            printf '%s\n' "$list" | tail -n 1
            return 0
        fi
        kill -0 "$PID" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

# A picture of the window WID with its frame, as NAME.png.
shot() {
    sleep 0.8
    import -frame -window "$1" "$OUT/$2.png" || fail "no picture $2"
}

# Presses KEY in the window WID.
key() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key "$2"
    sleep 0.6
}

# Waits for the program to end; its status goes to $status.
finish() {
    local i
    for i in $(seq 1 50); do
        kill -0 "$PID" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$PID" 2>/dev/null && fail "the program did not end"
    wait "$PID"
    status=$?
    PID=
}

# --- the pages, Cancel and No, Back, the box for added files, the removal --------------------
install_quorix
mkdir -p "$DATA/Palettes"
echo 'mine' >"$DATA/Palettes/mine.pal"
start "$LOG"
WID=$(wait_windows 1) || fail "no window Uninstall"
shot "$WID" Prompt1
key "$WID" Escape
BOX=$(wait_windows 2) || fail "Cancel asked nothing"
shot "$BOX" Stop
key "$BOX" Escape  # No
for i in $(seq 1 50); do [ "$(windows | grep -c .)" -eq 1 ] && break; sleep 0.2; done
[ "$(windows | grep -c .)" -eq 1 ] || fail "the question is still there"
kill -0 "$PID" 2>/dev/null || fail "No ended the program"
import -window "$WID" "$WORK/first.png"
key "$WID" Return
shot "$WID" Prompt2
key "$WID" alt+b
same=
for i in $(seq 1 20); do
    import -window "$WID" "$WORK/back.png"
    [ "$(compare -metric AE "$WORK/first.png" "$WORK/back.png" null: 2>&1)" = 0 ] && { same=1; break; }
    sleep 0.5
done
[ -n "$same" ] || fail "Back did not show the first page"
[ -f "$DATA/config.txt" ] || fail "removed before the last Continue"
key "$WID" alt+a
shot "$WID" Prompt1-ticked
key "$WID" Return
key "$WID" Return
# The last page comes once the removal is over, when the prefix is gone.
for i in $(seq 1 50); do [ -e "$QUORIX_PREFIX" ] || break; sleep 0.2; done
shot "$WID" Prompt3
[ ! -e "$DATA" ] || fail "the data folder is still there: $(find "$DATA")"
[ ! -e "$QUORIX_PREFIX" ] || fail "the prefix is still there"
key "$WID" Return
finish
[ "$status" -eq 0 ] || fail "exit status $status after a complete removal"

# --- a read-only file: the last page does not say complete ------------------------------------------
install_quorix
chmod a-w "$DATA/modes.txt"
start "$LOG"
WID=$(wait_windows 1) || fail "no window Uninstall"
key "$WID" Return
key "$WID" Return
for i in $(seq 1 50); do [ -e "$QUORIX_PREFIX" ] || break; sleep 0.2; done
shot "$WID" Prompt3-failed
key "$WID" Return
finish
[ "$status" -eq 1 ] || fail "exit status $status after a failed removal"
[ -f "$DATA/modes.txt" ] || fail "the read-only file went"
chmod -R u+w "$DATA" && rm -r "$DATA"

# --- a missing log: nothing will be removed, and Yes stops at once --------------------------------
start "$WORK/missing.log"
WID=$(wait_windows 1) || fail "no window Uninstall"
shot "$WID" Prompt1-no-log
key "$WID" Escape
BOX=$(wait_windows 2) || fail "Cancel asked nothing"
key "$BOX" Return  # Yes
finish
[ "$status" -eq 0 ] || fail "exit status $status after stopping"

check_shots "$OUT" 200 Prompt1 Stop Prompt2 Prompt1-ticked Prompt3 Prompt3-failed Prompt1-no-log
