# shellcheck shell=bash
# Sourced by the shell tests: a private work folder, background processes ended on exit, private
# X and Wayland servers, and waits for events, each with a ceiling generous enough for a machine
# whose disk is busy (which can hold a program for seconds), however quickly they come.

# shellcheck source=scripts/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

work=$(mktemp -d)
pids=()
cleanup_hooks=()
cleanup() {
    local hook
    for hook in "${cleanup_hooks[@]}"; do "$hook" || true; done
    stop_newest_first "${pids[@]}"
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
step() { echo "-- $*"; }

require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "missing tool: $tool (./test installs it)"
    done
}

# Starts Xvfb with a 1024x768 screen on a free display number and points DISPLAY at it.
start_xvfb() {
    start_private_xvfb "$work" -screen 0 1024x768x24 -noreset || fail "no X server to test on"
    pids+=("$xvfb_pid")
}

# Starts the openbox window manager on DISPLAY and waits until it manages the screen.
start_window_manager() {
    start_openbox "$work" || fail "no window manager to test with"
    pids+=("$openbox_pid")
}

# The windows on the X server, as the window tests look at them.
size_of() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
focused() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]; }
# other_window PID MAIN: a managed window of process PID besides MAIN, if any: the dialog or box
# it shows.
other_window() {
    wmctrl -lp | awk -v pid="$1" '$3 == pid {print $1}' |
        while read -r window; do
            if [ "$((window))" != "$2" ]; then echo "$((window))"; fi
        done | head -n1
}
ended() { ! kill -0 "$1" 2>/dev/null; }

# ask_to_grow WINDOW: asks the window manager to maximise WINDOW and to make it 600x500, and waits
# until it has dealt with both. It handles requests in order: once it has made the window "above",
# it has dealt with the two before. The caller takes "above" back when it has looked at the size.
ask_to_grow() {
    wmctrl -i -r "$1" -b add,maximized_vert,maximized_horz
    xdotool windowsize "$1" 600 500
    wmctrl -i -r "$1" -b add,above
    wait_for 30 made_above "$1" || fail "the window manager did not handle the requests"
}
made_above() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }

# holds PID FILE: the process has FILE open.
holds() {
    local file descriptor
    file=$(realpath "$2")
    for descriptor in "/proc/$1/fd/"*; do
        if [ "$(readlink "$descriptor")" = "$file" ]; then
            return 0
        fi
    done
    return 1
}

# finished_with PID DOCUMENT: the program has finished converting DOCUMENT, whether it wrote the
# output or failed: it holds a document from Open until its conversion ends, writes the output
# under a name of its own and names it only once complete, then goes back to its event loop.
finished_with() { ! holds "$1" "$2" && is_idle "$1"; }

# Starts weston's headless compositor (no screen, no seat) on a socket of its own and points
# WAYLAND_DISPLAY at it. Needs XDG_RUNTIME_DIR.
start_weston() {
    local socket=quillmark-test-$$ weston deadline=$((SECONDS + 30))
    weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config \
        >"$work/weston.log" 2>&1 &
    weston=$!
    pids+=("$weston")
    until [ -S "$XDG_RUNTIME_DIR/$socket" ]; do
        if ! kill -0 "$weston" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            fail "weston did not start: $(cat "$work/weston.log")"
        fi
        sleep 0.05
    done
    export WAYLAND_DISPLAY=$socket
}

# Gives the tests a runtime folder, settings and home of their own.
private_session_folders() {
    export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config HOME=$work/home
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    mkdir -p "$XDG_CONFIG_HOME" "$HOME"
}

# An X display number with no server behind it.
unused_x_display() {
    local number=97
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
        number=$((number + 1))
    done
    echo ":$number"
}
