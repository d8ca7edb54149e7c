# shellcheck shell=bash
# Sourced by ./run, bench/run and the tests: a private virtual X server, a window manager on it,
# a way to tell when a program on it has caught up, and the frame around a window. Each start
# fails with a message naming the server and what it said when it does not come up, rather than
# leaving the caller to time out on a display that is not there.

# How long a server is given to come up; generous, since a loaded disk can hold it for seconds.
x_start_seconds=30

# give_up_start NAME PID LOG WHY: ends a server that did not come up and says why, with its log.
give_up_start() {
    kill "$2" 2>/dev/null || true
    wait "$2" 2>/dev/null || true
    echo "$1 did not start$4; it said:" >&2
    sed 's/^/    /' "$3" >&2
}

# start_private_xvfb FOLDER [XVFB OPTION...]: starts Xvfb on a display number it picks itself,
# with its log in FOLDER/xvfb.log; exports DISPLAY and sets xvfb_pid. Returns 1, with a message
# on stderr and no server left behind, when Xvfb ends or is not ready within the time allowed.
start_private_xvfb() {
    local folder=$1 deadline=$((SECONDS + x_start_seconds)) status=0
    shift
    # Xvfb writes its display number to fd 3 once it accepts clients.
    Xvfb -displayfd 3 -nolisten tcp "$@" 3>"$folder/xvfb.display" 2>"$folder/xvfb.log" &
    xvfb_pid=$!
    until [ -s "$folder/xvfb.display" ]; do
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then
            wait "$xvfb_pid" || status=$?
            give_up_start Xvfb "$xvfb_pid" "$folder/xvfb.log" ": it ended with exit status $status"
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            give_up_start Xvfb "$xvfb_pid" "$folder/xvfb.log" " within $x_start_seconds s"
            return 1
        fi
        sleep 0.05
    done
    DISPLAY=:$(cat "$folder/xvfb.display")
    export DISPLAY
}

# start_openbox FOLDER: starts the openbox window manager on DISPLAY, with its log in
# FOLDER/openbox.log, and sets openbox_pid once it manages the screen (wmctrl sees it). Returns
# 1, with a message on stderr and no window manager left behind, when it ends or does not.
start_openbox() {
    local folder=$1 deadline=$((SECONDS + x_start_seconds))
    openbox --sm-disable >"$folder/openbox.log" 2>&1 &
    openbox_pid=$!
    until wmctrl -m >/dev/null 2>&1; do
        if ! kill -0 "$openbox_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            give_up_start openbox "$openbox_pid" "$folder/openbox.log" \
                " on $DISPLAY within $x_start_seconds s"
            return 1
        fi
        sleep 0.05
    done
}

# is_idle PID: the process's main thread sleeps in poll() or epoll, as an event loop does
# between events: it has handled what it was sent, drawn what it had to and sent its requests
# (a toolkit flushes them before it sleeps). Seen twice, 50 ms apart, so that the brief wait for
# the display server's reply inside a handler, which sleeps in poll() too, is not taken for it.
is_idle() {
    local look
    for look in first second; do
        [ "$look" = first ] || sleep 0.05
        grep -Eq '^(poll_schedule_timeout|do_sys_poll|do_select|do_epoll_wait|ep_poll)' \
            "/proc/$1/wchan" 2>/dev/null || return 1
    done
}

# wait_for SECONDS COMMAND...: retries the command until it succeeds; fails after SECONDS.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# The window manager's frame around a window: what a screenshot with its caption takes.
frame_of() { xwininfo -id "$1" -children | awk '/Parent window id/ {print $4}'; }

# stop_newest_first PID...: ends the processes last started first, a program before the servers
# it is connected to, so that none of them reports the loss of another.
stop_newest_first() {
    local i pids=("$@")
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
}
