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

# Checks the pictures NAME.png in DIR (the names after DIR and MIN_WIDTH): each must be there, at
# least MIN_WIDTH x 80 pixels, and not blank. Prints each picture's size; returns 1 on any fault.
check_shots() {
    local dir=$1 min_width=$2 status=0 name file width height deviation
    shift 2
    for name in "$@"; do
        file="$dir/$name.png"
        if [ ! -s "$file" ]; then
            echo "missing: $file"
            status=1
            continue
        fi
        read -r width height deviation < <(convert "$file" -format '%w %h %[fx:standard_deviation]' info:)
        echo "$name: ${width}x${height}, deviation $deviation"
        if [ "$width" -lt "$min_width" ] || [ "$height" -lt 80 ]; then
            echo "too small: $file"
            status=1
        fi
        if awk "BEGIN { exit !($deviation < 0.02) }"; then
            echo "blank: $file"
            status=1
        fi
    done
    return $status
}

# Starts a window manager on the display when there is one (openbox), so pictures show title bars;
# sets WM_PID (empty without one), which the caller's trap stops. HOME is pointed at DIR.
start_window_manager() {
    WM_PID=
    command -v openbox >/dev/null 2>&1 || return 0
    HOME="$1" openbox >/dev/null 2>&1 &
    WM_PID=$!
    local i
    for i in $(seq 1 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
}

# Gives the program folders of its own below DIR ($1): configuration, data, cache, registry, and a
# private runtime folder for its socket; then installs the data files of source tree $3 with the
# installer of build $2. Exits 1 when the install fails.
use_private_home() {
    export XDG_CACHE_HOME="$1/cache" XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data"
    export QUORIX_REGISTRY="$1/registry" XDG_RUNTIME_DIR="$1/run" QT_QPA_PLATFORM=xcb
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    "$2/qxinstall" --quiet "$3/resources/data" || { echo "install failed"; exit 1; }
}

# Exits 77 (skipped) unless every program named is installed.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
    done
}
