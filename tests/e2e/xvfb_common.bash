# Shared by the end-to-end scripts (sourced, not run): starts a private Xvfb on a free display.
# Sets DISPLAY and XVFB_PID; the caller's trap stops it. Exits 77 (skipped) without Xvfb.

start_xvfb() {
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "Xvfb is not installed: skipped"
        exit 77
    fi
    local n
    for n in $(seq 91 140); do
        if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
            Xvfb ":${n}" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
            XVFB_PID=$!
            local i
            for i in $(seq 1 50); do
                if [ -e "/tmp/.X11-unix/X${n}" ]; then
                    # Another run may have taken the same number a moment earlier: the socket is
                    # then its server's, and ours has given up. Only a server still alive is ours.
                    sleep 0.3
                    if kill -0 "$XVFB_PID" 2>/dev/null; then
                        export DISPLAY=":${n}"
                        return 0
                    fi
                    break
                fi
                if ! kill -0 "$XVFB_PID" 2>/dev/null; then break; fi
                sleep 0.1
            done
            kill "$XVFB_PID" 2>/dev/null || true
        fi
    done
    echo "no free display for Xvfb"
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
