#!/usr/bin/env bash
# Which display the real program uses on X11, on Wayland (weston, headless) and on a desktop that
# offers both, and what it says when it cannot reach one: one line, exit code 1, never an abort.
# Usage: display_e2e.sh QUILLMARK
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=tests/support/script_support.sh
source "$(dirname "$0")/../support/script_support.sh"
require_tools Xvfb weston xdotool
private_session_folders

# refuses WHAT [VARIABLE=VALUE...] [-- OPTION...]: the program, with only the given display
# variables, ends at once with exit code 1 and one line on stderr; prints that line.
refuses() {
    local what=$1 status=0 variables=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        variables+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_SOCKET "${variables[@]}" \
        timeout 30 "$program" "$@" 2>"$work/refusal.log" || status=$?
    [ "$status" -eq 1 ] || fail "$what: exit code $status, said: $(cat "$work/refusal.log")"
    [ "$(wc -l <"$work/refusal.log")" -eq 1 ] || fail "$what: said more than one line: $(cat "$work/refusal.log")"
    cat "$work/refusal.log"
}
says() { grep -qF -- "$2" <<<"$1" || fail "the line does not mention '$2': $1"; }

step "an X server that ends at once, or never answers, is reported with what it said, not left running"
# The start-up that ./run, bench/run and these tests share, given an Xvfb of each kind.
mkdir -p "$work/ends/bin" "$work/hangs/bin"
printf '#!/bin/sh\necho "no screens found" >&2\nexit 3\n' >"$work/ends/bin/Xvfb"
printf '#!/bin/sh\necho "waiting for nothing" >&2\nexec sleep 600\n' >"$work/hangs/bin/Xvfb"
chmod +x "$work/ends/bin/Xvfb" "$work/hangs/bin/Xvfb"
status=0
PATH="$work/ends/bin:$PATH" start_private_xvfb "$work/ends" 2>"$work/ends/said" || status=$?
{ [ "$status" -ne 0 ] && grep -q "Xvfb did not start: it ended with exit status 3" "$work/ends/said" &&
    grep -q "no screens found" "$work/ends/said"; } ||
    fail "an Xvfb that ended: status $status, said: $(cat "$work/ends/said")"
status=0
x_start_seconds=1 PATH="$work/hangs/bin:$PATH" start_private_xvfb "$work/hangs" 2>"$work/hangs/said" ||
    status=$?
{ [ "$status" -ne 0 ] && grep -q "Xvfb did not start within 1 s" "$work/hangs/said" &&
    grep -q "waiting for nothing" "$work/hangs/said"; } ||
    fail "an Xvfb that never answered: status $status, said: $(cat "$work/hangs/said")"
if kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid"
    fail "the Xvfb that never answered was left running"
fi

start_xvfb
x11=$DISPLAY
start_weston
wayland=$WAYLAND_DISPLAY
gone_x11=$(unused_x_display)

step "no display set, an unreachable X display, a missing Wayland socket: one line, exit 1"
line=$(refuses "no display")
says "$line" "neither DISPLAY nor WAYLAND_DISPLAY is set"
line=$(refuses "X display $gone_x11" DISPLAY="$gone_x11")
says "$line" "X display \"$gone_x11\" (DISPLAY) cannot be reached"
line=$(refuses "X display $x11.7, a screen it lacks" DISPLAY="$x11.7")
says "$line" "\"$x11.7\""
line=$(refuses "Wayland socket quillmark-gone" WAYLAND_DISPLAY=quillmark-gone)
says "$line" "Wayland display \"quillmark-gone\" (WAYLAND_DISPLAY) cannot be reached"
line=$(refuses "both gone" DISPLAY="$gone_x11" WAYLAND_DISPLAY=quillmark-gone)
says "$line" "\"$gone_x11\""
says "$line" "\"quillmark-gone\""

step "a platform the user names stands, even where another display would answer"
line=$(refuses "xcb named" QT_QPA_PLATFORM=xcb DISPLAY="$gone_x11" WAYLAND_DISPLAY="$wayland")
says "$line" "\"$gone_x11\""
line=$(refuses "xcb named by -platform" WAYLAND_DISPLAY="$wayland" -- -platform xcb)
says "$line" "no X display is set"

step "a platform Qt cannot start ends with exit code 1 too, after Qt's own reasons"
status=0
env QT_QPA_PLATFORM=quillmark-none DISPLAY="$x11" "$program" 2>"$work/none.log" || status=$?
{ [ "$status" -eq 1 ] && tail -n1 "$work/none.log" | grep -q "cannot show the window"; } ||
    fail "an unknown platform: exit code $status, said: $(cat "$work/none.log")"

# runs ENV...: starts the program with only the given display variables; sets program_pid.
runs() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_SOCKET WAYLAND_DEBUG=client \
        "$@" "$program" 2>"$work/program.log" &
    program_pid=$!
    pids+=("$program_pid")
}
on_x11() { xdotool search --onlyvisible --name '^Quillmark$' >/dev/null 2>&1; }
# Qt names the window to the compositor once it has it up.
on_wayland() { grep -q 'xdg_toplevel@[0-9]*\.set_title("Quillmark")' "$work/program.log"; }
running() { kill -0 "$program_pid" 2>/dev/null; }
idle_or_ended() { is_idle "$program_pid" || ! running; }
# Once the program has started up and waits in its event loop, it is watched for a second, in
# which it must not end by itself (as it would on the server's refusal of what it sent).
stays_up_and_ends_on_sigterm() {
    wait_for 30 idle_or_ended || fail "$1: the program stayed busy"
    sleep 1
    running || fail "$1: the program ended by itself: $(tail "$work/program.log")"
    kill -TERM "$program_pid"
    local status=0
    wait "$program_pid" || status=$?
    [ "$status" -eq 0 ] || fail "$1: exit code $status after SIGTERM"
}

step "Wayland alone: the window runs natively, SIGTERM ends it with 0"
runs WAYLAND_DISPLAY="$wayland"
wait_for 30 on_wayland || fail "no window reached weston: $(tail "$work/program.log")"
stays_up_and_ends_on_sigterm "Wayland"

step "X11 and Wayland both there: X11 is used; QT_QPA_PLATFORM=wayland picks Wayland"
runs DISPLAY="$x11" WAYLAND_DISPLAY="$wayland"
wait_for 30 on_x11 || fail "the window did not appear on X11"
! on_wayland || fail "the window went to Wayland as well"
stays_up_and_ends_on_sigterm "mixed desktop"
runs DISPLAY="$x11" WAYLAND_DISPLAY="$wayland" QT_QPA_PLATFORM=wayland
wait_for 30 on_wayland || fail "QT_QPA_PLATFORM=wayland: no window reached weston"
! on_x11 || fail "QT_QPA_PLATFORM=wayland: the window appeared on X11"
stays_up_and_ends_on_sigterm "mixed desktop, Wayland named"

step "a stale DISPLAY beside a live Wayland display: Wayland is used"
runs DISPLAY="$gone_x11" WAYLAND_DISPLAY="$wayland"
wait_for 30 on_wayland || fail "no window reached weston: $(tail "$work/program.log")"
stays_up_and_ends_on_sigterm "stale DISPLAY"
echo "passed"
