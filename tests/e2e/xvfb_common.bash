# Shared by the end-to-end scripts (sourced, not run): starts a private Xvfb on a free display.
# Sets DISPLAY and XVFB_PID; the caller's trap stops it. Exits 77 (skipped) without Xvfb.

start_xvfb() {
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "Xvfb is not installed: skipped"
        exit 77
    fi
    # The server picks a free display number itself and writes it to the descriptor, so runs that
    # start at the same moment never share a display, and locks left by dead servers cost nothing.
    local number_file i
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    XVFB_PID=$!
    for i in $(seq 1 100); do
        if [ -s "$number_file" ] && grep -q '^[0-9][0-9]*$' "$number_file"; then
            export DISPLAY=":$(cat "$number_file")"
            rm -f "$number_file"
            return 0
        fi
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then break; fi
        sleep 0.1
    done
    rm -f "$number_file"
    kill "$XVFB_PID" 2>/dev/null || true
    echo "Xvfb did not start"
    exit 1
}

stop_xvfb() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}

# CPU ticks (user + system) of a process, from /proc.
cpu_ticks() {
    awk '{print $14 + $15}' "/proc/$1/stat"
}
