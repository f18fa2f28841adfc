#!/bin/bash
# The program started under Xvfb idles in its poll loop without using the processor, and ends
# with status 0 when the session asks it to quit (SIGTERM), leaving no scrap directory behind.
set -u
BUILD=$1
SOURCE=${2:-$(dirname "$0")/../..}
. "$(dirname "$0")/xvfb_common.bash"

[ -x "$BUILD/quorix" ] || { echo "quorix not built"; exit 1; }
start_xvfb
WORK=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$WORK"' EXIT
export XDG_CACHE_HOME="$WORK/cache" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
export QUORIX_REGISTRY="$WORK/registry" XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Start-up reads the installed configuration file.
[ -x "$BUILD/qxinstall" ] || { echo "qxinstall not built"; exit 1; }
"$BUILD/qxinstall" --quiet "$SOURCE/resources/data" || { echo "install failed"; exit 1; }

"$BUILD/quorix" >"$WORK/out.txt" 2>&1 &
PID=$!
sleep 2
if ! kill -0 "$PID" 2>/dev/null; then
    echo "quorix ended during start-up:"; cat "$WORK/out.txt"; exit 1
fi
HZ=$(getconf CLK_TCK)
BEFORE=$(cpu_ticks "$PID")
sleep 5
AFTER=$(cpu_ticks "$PID")
USED=$((AFTER - BEFORE))
echo "processor time over 5 idle seconds: $USED ticks of 1/$HZ s"
# Under 0.05 s.
if [ $((USED * 100)) -ge $((5 * HZ)) ]; then
    echo "FAIL: the idle program used the processor"; exit 1
fi

kill -TERM "$PID"
wait "$PID"
STATUS=$?
echo "exit status after SIGTERM: $STATUS"
[ "$STATUS" -eq 0 ] || { cat "$WORK/out.txt"; exit 1; }
if [ -d "$XDG_CACHE_HOME/quorix" ] && [ -n "$(ls -A "$XDG_CACHE_HOME/quorix")" ]; then
    echo "FAIL: scrap directory left behind:"; ls -lR "$XDG_CACHE_HOME/quorix"; exit 1
fi
echo "OK"
