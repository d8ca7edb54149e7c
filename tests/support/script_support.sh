# Sourced by the shell tests: a private work folder, background processes ended on exit, and a
# private X server.

work=$(mktemp -d)
pids=()
cleanup_hooks=()
cleanup() {
    local hook pid
    for hook in "${cleanup_hooks[@]}"; do "$hook" || true; done
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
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

# wait_for SECONDS COMMAND...: retries the command until it succeeds.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# Starts Xvfb on a free display number and points DISPLAY at it.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
        2>"$work/xvfb.log" &
    pids+=($!)
    wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=:$(cat "$work/display")
}

# Starts weston's headless compositor (no screen, no seat) on a socket of its own and points
# WAYLAND_DISPLAY at it. Needs XDG_RUNTIME_DIR.
start_weston() {
    local socket=quillmark-test-$$
    weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config \
        >"$work/weston.log" 2>&1 &
    pids+=($!)
    wait_for 10 test -S "$XDG_RUNTIME_DIR/$socket" || fail "weston did not start: $(cat "$work/weston.log")"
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
