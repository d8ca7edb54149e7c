#!/usr/bin/env bash
# Drags files onto the real program's window from a drag source of our own, as a file manager
# does, on a private X server with a window manager; and starts the program with files named on
# its command line, as a file manager's "Open with" does; and stops it with a signal in the middle
# of many files, with no box up.
# Usage: drop_e2e.sh QUILLMARK DRAG_SOURCE
set -euo pipefail

program=$(realpath "$1")
drag_source=$(realpath "$2")
# shellcheck source=tests/support/script_support.sh
source "$(dirname "$0")/../support/script_support.sh"
require_tools Xvfb openbox xdotool wmctrl cmp strace
private_session_folders
start_xvfb
start_window_manager

docs=$work/docs
mkdir "$docs"
document() { printf '{\\pwd %s \000\001\377}' "$1" >"$docs/$1.pwd"; }
converted() { cmp -s "$docs/$1.pwd.rtf" <(printf '{\\rtf %s \000\001\377}' "$1"); }
for name in one first third named second moved local held waiting ended closed; do document "$name"; done
printf '{\\pwd raw' >"$docs/raw$(printf '\377').pwd"
printf 'plain text' >"$docs/notes.txt"
printf '{\\pwd late}' >"$docs/late.pwd"

idle() { is_idle "$program_pid"; }
wait_until_idle() { wait_for 30 idle || fail "the program stayed busy ($1)"; }
wait_for_window() {
    main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillmark$' | head -n1) ||
        fail "the window did not appear"
    xdotool windowmove --sync "$main" 600 300
}
start_program() {
    "$program" "$@" 2>>"$work/program.log" &
    program_pid=$!
    pids+=("$program_pid")
    wait_for_window
    wait_until_idle "start-up"
}
# start_slowed_program ARGUMENT...: the program under strace, which holds each sync of a file's
# data for a second, so that a signal lands while a file is under way, and logs the files opened
# in $work/opened.log. Sets program_pid to the program, tracer_pid to strace, which ends with
# the program's exit status; does not wait for the program to be idle, since files named may keep
# it busy from the start.
start_slowed_program() {
    strace -f -qq --seccomp-bpf -s 4096 -o "$work/opened.log" -e trace=openat,fdatasync \
        -e inject=fdatasync:delay_enter=1000000 "$program" "$@" 2>>"$work/program.log" &
    tracer_pid=$!
    pids+=("$tracer_pid")
    wait_for 30 pgrep -P "$tracer_pid" || fail "the program did not start under strace"
    program_pid=$(pgrep -P "$tracer_pid")
    # Ended before strace, which waits for the program it traces.
    pids+=("$program_pid")
    wait_for_window
}

# The program's other window, if any: the box it shows.
box_window() { other_window "$program_pid" "$main"; }
shows_box() { [ -n "$(box_window)" ]; }
# dismiss_box KEY WHAT: waits for the box, presses KEY on it and waits until it is gone.
dismiss_box() {
    wait_for 30 shows_box || fail "no box appeared ($2)"
    local box
    box=$(box_window)
    wait_for 30 focused "$box" || fail "the box did not get the focus ($2)"
    wait_until_idle "$2"
    xdotool key "$1"
    wait_for 30 eval '! shows_box' || fail "the box stayed ($2)"
    wait_until_idle "after the box for $2"
}

# drag ARGUMENT...: presses on a new drag source made with ARGUMENT... and carries what it drags
# onto the window in steps, as a hand does, then lets go, and waits until the window is idle
# again. Sets $dragged to what the source saw: "taken" or "refused".
drag() {
    "$drag_source" "$@" >"$work/drag.out" 2>"$work/drag.log" &
    local source_pid=$! source x y step
    pids+=("$source_pid")
    source=$(timeout 30 xdotool search --sync --onlyvisible --name '^drag source$' | head -n1) ||
        fail "the drag source did not appear"
    xdotool windowmove --sync "$source" 50 50
    wait_for 30 is_idle "$source_pid" || fail "the drag source stayed busy"
    eval "$(xdotool getwindowgeometry --shell "$main" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    x=$((X + WIDTH / 2)) y=$((Y + HEIGHT / 2))
    xdotool mousemove --window "$source" 80 60 mousedown 1
    # Each step is a motion the drag follows; the pauses only space them as a hand would.
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((130 + (x - 130) * step / 10)) $((110 + (y - 110) * step / 10))
        sleep 0.05
    done
    wait_for 30 is_idle "$source_pid" || fail "the drag source stayed busy over the window"
    xdotool mouseup 1
    wait_for 30 test -s "$work/drag.out" || fail "the drag did not end: $(cat "$work/drag.log")"
    dragged=$(cat "$work/drag.out")
    # Only once the window has fetched what was dropped: a drag's data stays with its source.
    "${after_drop:-wait_until_idle}" "after the drop"
    kill "$source_pid"
    wait "$source_pid" 2>/dev/null || true
}

start_program

step "a document dropped on the window gives its RTF, and nothing is shown"
drag "$docs/one.pwd"
[ "$dragged" = taken ] || fail "the drop was $dragged"
wait_for 30 converted one || fail "one.pwd.rtf is not the RTF expected"
wait_until_idle "after the drop"
shows_box && fail "a successful drop showed a box"

step "three documents with an unrecognised one between: its message once, then the third"
drag "$docs/first.pwd" "$docs/notes.txt" "$docs/third.pwd"
dismiss_box Return "the unrecognised file"
wait_for 30 converted third || fail "third.pwd.rtf is not the RTF expected"
converted first || fail "first.pwd.rtf is not the RTF expected"
[ ! -e "$docs/notes.txt.rtf" ] || fail "an output was left for the unrecognised file"
wait_until_idle "after the second drop"
shows_box && fail "a second box appeared"

step "a missing file among them shows the error box, and the files after it are left alone"
drag "$docs/missing.pwd" "$docs/late.pwd"
[ "$dragged" = taken ] || fail "the drop with a missing file was $dragged"
dismiss_box Escape "the missing file"
[ ! -e "$docs/late.pwd.rtf" ] || fail "the file after the error was converted"

step "dragged text is refused, and nothing happens"
drag --text "not a file"
[ "$dragged" = refused ] || fail "the text drag was $dragged"
wait_until_idle "after the text drag"
shows_box && fail "the text drag showed a box"

step "a drag proposed as a move (Shift) is taken as a copy, and the document stays"
drag --move "$docs/moved.pwd"
[ "$dragged" = taken ] || fail "the move was $dragged, not taken as a copy"
wait_for 30 converted moved || fail "moved.pwd.rtf is not the RTF expected"
[ -e "$docs/moved.pwd" ] || fail "the document is gone"

step "only addresses of this machine's files are taken, by the bytes they encode"
drag --urls "file://otherhost$docs/one.pwd"
[ "$dragged" = refused ] || fail "a file on another host was $dragged"
drag --urls "file://localhost$docs/local.pwd" "file://$docs/raw%FF.pwd"
[ "$dragged" = taken ] || fail "file://localhost and a name that is not UTF-8 were $dragged"
wait_for 30 converted local || fail "local.pwd.rtf is not the RTF expected"
[ "$(cat "$docs/raw$(printf '\377').pwd.rtf" 2>/dev/null)" = '{\rtf raw' ] ||
    fail "the file whose name is not UTF-8 was not converted"
wait_until_idle "after the addresses"
shows_box && fail "the addresses showed a box"

step "a second drop while a box is up is refused, and the first goes on"
drag "$docs/notes.txt" "$docs/held.pwd"
wait_for 30 shows_box || fail "no box appeared for notes.txt"
drag "$docs/waiting.pwd"
[ "$dragged" = refused ] || fail "a drop while the box was up was $dragged"
dismiss_box Return "the unrecognised file"
wait_for 30 converted held || fail "held.pwd.rtf is not the RTF expected"
[ ! -e "$docs/waiting.pwd.rtf" ] || fail "the refused drop was converted"

step "closing the window while a drop's box is up ends the program, and the drop with it"
drag "$docs/notes.txt" "$docs/closed.pwd"
wait_for 30 shows_box || fail "no box appeared for notes.txt"
wait_until_idle "with the box up"
wmctrl -i -c "$main"
wait_for 30 ended "$program_pid" || fail "the program did not end when its window was closed"
[ ! -e "$docs/closed.pwd.rtf" ] || fail "a file after the box was converted once the window was closed"

step "SIGTERM while a box is up ends the program, and the files after it are left alone"
start_program "$docs/notes.txt" "$docs/ended.pwd"
wait_for 30 shows_box || fail "no box appeared for notes.txt"
wait_until_idle "with the box up"
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with exit code $status on SIGTERM"
[ ! -e "$docs/ended.pwd.rtf" ] || fail "a file after the box was converted after SIGTERM"

step "files named on the command line are converted once the window is shown"
start_program "$docs/named.pwd" -ignored "$docs/second.pwd"
wait_for 30 converted second || fail "second.pwd.rtf is not the RTF expected"
converted named || fail "named.pwd.rtf is not the RTF expected"
wait_until_idle "after the files on the command line"
shows_box && fail "the files on the command line showed a box"
wmctrl -i -c "$main"
wait_for 30 ended "$program_pid" || fail "the program did not end"

# busy_drag FILE...: drag, onto the program under strace, files that keep it busy: waits only
# until it has opened the first, by when it has fetched them all from the source.
busy_drag() {
    first_dropped=$1
    after_drop=opened_first_dropped drag "$@"
}
opened_first_dropped() {
    wait_for 30 grep -qF "\"$first_dropped\"" "$work/opened.log" ||
        fail "the program opened none of the files dropped"
}

# stopped_with SIGNAL FOLDER: sends SIGNAL once the third of the ten documents in FOLDER is
# converted, while the fourth is under way (or about to be); the program then ends with exit
# status 0, a file it opened converted whole, and the files after the fourth never opened.
stopped_with() {
    local status=0 name
    wait_for 30 test -e "$2/03.pwd.rtf" || fail "the third output did not appear"
    kill -"$1" "$program_pid"
    wait "$tracer_pid" || status=$?
    [ "$status" -eq 0 ] || fail "the program ended with exit code $status on $1"
    for name in 01 02 03 04; do
        [ "$name" != 04 ] || grep -qF "\"$2/04.pwd\"" "$work/opened.log" || continue
        cmp -s "$2/$name.pwd.rtf" <(printf '{\\rtf %s}' "$name") ||
            fail "$name.pwd was opened but its output is not whole"
    done
    for name in 05 06 07 08 09 10; do
        [ ! -e "$2/$name.pwd.rtf" ] || fail "$name.pwd was converted after $1"
        ! grep -qF "\"$2/$name.pwd\"" "$work/opened.log" || fail "$name.pwd was opened after $1"
    done
    grep -qF "\"$2/01.pwd\"" "$work/opened.log" || fail "strace did not log the files opened"
}
# ten_documents FOLDER: makes FOLDER with 01.pwd to 10.pwd in it, whose paths it puts in
# $documents.
ten_documents() {
    local name
    mkdir "$1"
    documents=()
    for name in 01 02 03 04 05 06 07 08 09 10; do
        printf '{\\pwd %s}' "$name" >"$1/$name.pwd"
        documents+=("$1/$name.pwd")
    done
}

step "SIGTERM with no box up, ten files named: the one under way ends, no further one is opened"
ten_documents "$work/named"
start_slowed_program "${documents[@]}"
stopped_with TERM "$work/named"

step "SIGHUP with no box up, ten files dropped: the one under way ends, no further one is opened"
ten_documents "$work/dropped"
start_slowed_program
wait_until_idle "start-up"
busy_drag "${documents[@]}"
[ "$dragged" = taken ] || fail "the drop of ten files was $dragged"
stopped_with HUP "$work/dropped"

[ ! -s "$work/program.log" ] || { echo "the program wrote to stderr:"; cat "$work/program.log"; }
echo "passed"
