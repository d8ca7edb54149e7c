#!/usr/bin/env bash
# Drives the real program on a private X server with a window manager, as a user would: clicks,
# typing into the file dialog, keys on the message boxes, window manager requests, closing.
# Usage: window_e2e.sh QUILLMARK ARTEFACT_DIR
set -euo pipefail

program=$(realpath "$1")
artefacts=$2
mkdir -p "$artefacts"
# shellcheck source=tests/support/script_support.sh
source "$(dirname "$0")/../support/script_support.sh"
require_tools Xvfb openbox xdotool wmctrl xwininfo xprop import identify cmp
private_session_folders

step "without a display it says so and ends with exit code 1"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>"$work/no-display.log" || status=$?
{ [ "$status" -eq 1 ] && grep -q "no display" "$work/no-display.log"; } ||
    fail "without a display: exit code $status, said: $(cat "$work/no-display.log")"

start_xvfb
start_window_manager

docs=$work/docs
mkdir "$docs"
printf '{\\pwd\\ansi body \x00\x01\xff' >"$docs/memo.pwd"
head -c 200000 /dev/urandom >>"$docs/memo.pwd"
{ printf '{\\rtf'; tail -c +6 "$docs/memo.pwd"; } >"$work/memo.expected"
printf '{\\pwd second}' >"$docs/second.pwd"
printf 'plain text' >"$docs/notes.txt"

# Every step waits for what it needs to have happened: a window shown, a dialog gone, the program
# back in its event loop. Input sent while the program is busy may be lost: a click right after
# the file dialog closes, while Qt still saves the dialog's settings (and syncs them to disk),
# lands in the name field's completion list, which still holds the pointer, and is dropped.
idle() { is_idle "$program_pid"; }
wait_until_idle() { wait_for 30 idle || fail "the program stayed busy ($1)"; }

start_program() {
    "$program" 2>"$work/program.log" &
    program_pid=$!
    pids+=("$program_pid")
    main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillmark$' | head -n1) ||
        fail "the window did not appear"
    timeout 30 xdotool windowactivate --sync "$main" || fail "the window did not become active"
    wait_until_idle "start-up"
}

# The program's other managed window, if any: the dialog or box it shows.
dialog_window() { other_window "$program_pid" "$main"; }
shows_dialog() { [ -n "$(dialog_window)" ]; }
# The first file dialog reads the folder and starts Qt's font and file-system machinery cold;
# on a busy disk that alone can take seconds.
wait_for_dialog() {
    wait_for 30 shows_dialog || fail "no dialog appeared ($1)"
    dialog=$(dialog_window)
    wait_for 30 focused "$dialog" || fail "the dialog did not get the focus ($1)"
    # Idle with the focus, it has given it to its first field (the dialog's name field): what is
    # typed from now on goes there.
    wait_until_idle "$1"
}
listed() { wmctrl -l | awk '{print $1}' | while read -r w; do echo "$((w))"; done | grep -qx "$1"; }
gone() { ! listed "$1"; }
wait_for_no_dialog() {
    wait_for 30 gone "$dialog" || fail "the dialog stayed ($1)"
    wait_until_idle "after the dialog for $1"
}

click_open() { xdotool mousemove --window "$main" 96 36 click 1; }
click_convert() { xdotool mousemove --window "$main" 96 100 click 1; }
open_file() {
    click_open
    wait_for_dialog "file dialog for $1"
    xdotool key ctrl+a
    xdotool type --delay 5 "$1"
    xdotool key Return
    wait_for_no_dialog "file dialog for $1"
}
# convert_and_wait DOCUMENT: presses Convert and waits until the conversion has ended.
convert_and_wait() {
    click_convert
    wait_for 30 finished_with "$program_pid" "$1" || fail "Convert did not finish with $1"
}
dismiss_box_with() {
    wait_for_dialog "$2"
    title=$(xdotool getwindowname "$dialog")
    [ "$title" = "quillmark" ] || fail "box caption is \"$title\", not the application title"
    xdotool key "$1"
    wait_for_no_dialog "$2"
}
# Photographs a window once the program, and the window manager that frames it, have drawn it.
photograph() {
    wait_until_idle "before a screenshot"
    wait_for 30 is_idle "$openbox_pid" || fail "the window manager stayed busy"
    import -window "$1" "$2"
}

step "the window appears at its designed size"
start_program
[ "$(size_of "$main")" = "195x136" ] || fail "window is $(size_of "$main")"
frame=$(frame_of "$main")
photograph "$frame" "$artefacts/quillmark-window.png"

step "Open, type a path, Return, Convert gives the RTF file"
open_file "$docs/memo.pwd"
convert_and_wait "$docs/memo.pwd"
cmp -s "$docs/memo.pwd.rtf" "$work/memo.expected" || fail "memo.pwd.rtf is not as expected"
[ -z "$(dialog_window)" ] || fail "a successful conversion showed something"

step "an unrecognised file shows the message, Return closes it, no file is left"
open_file "$docs/notes.txt"
click_convert
dismiss_box_with Return "unrecognised file"
[ ! -e "$docs/notes.txt.rtf" ] || fail "an output was left for an unrecognised file"

step "a missing file shows the error box; the window still works afterwards"
open_file "$docs/missing.pwd"
dismiss_box_with Escape "missing file"

step "the error box for a file under a deep folder keeps within half the 1024-pixel screen"
deep=$docs/$(printf 'd%.0s' {1..150})
mkdir "$deep"
open_file "$deep/missing.pwd"
wait_for_dialog "missing file under a deep folder"
[ "$(size_of "$dialog" | cut -dx -f1)" -le 512 ] ||
    fail "the error box is $(size_of "$dialog") on a 1024-pixel screen"
photograph "$dialog" "$artefacts/quillmark-deep-path-error.png"
xdotool key Escape
wait_for_no_dialog "missing file under a deep folder"
open_file "$docs/second.pwd"
convert_and_wait "$docs/second.pwd"
cmp -s "$docs/second.pwd.rtf" <(printf '{\\rtf second}') || fail "second.pwd.rtf is wrong"

step "maximise and resize requests leave the size as designed; minimising works"
ask_to_grow "$main"
# Idle again, the program has dealt with what the requests led to.
wait_until_idle "after the window manager's requests"
[ "$(size_of "$main")" = "195x136" ] || fail "window became $(size_of "$main")"
wmctrl -i -r "$main" -b remove,above
timeout 30 xdotool windowminimize --sync "$main" || fail "the window did not minimise"
timeout 30 xdotool windowactivate --sync "$main" || fail "the minimised window did not come back"

step "closing the window ends the program with exit code 0"
wmctrl -i -c "$main"
wait_for 30 ended "$program_pid" || fail "the program did not end"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after closing the window"

step "with the font DPI doubled the window doubles as its text does: 390x272"
QT_FONT_DPI=192 start_program
[ "$(size_of "$main")" = "390x272" ] || fail "at 192 DPI the window is $(size_of "$main")"
photograph "$main" "$artefacts/quillmark-window-192dpi.png"
[ "$(identify -format '%wx%h' "$artefacts/quillmark-window-192dpi.png")" = "390x272" ] ||
    fail "the screenshot at 192 DPI is not 390x272"
wmctrl -i -c "$main"
wait_for 30 ended "$program_pid" || fail "the program at 192 DPI did not end"

step "beyond the file-size limit Convert shows a write error, the old output stays, the window goes on"
printf '#!/bin/sh\nulimit -f 50\nexec "%s" "$@"\n' "$program" >"$work/limited"
chmod +x "$work/limited"
printf 'the old complete output' >"$docs/memo.pwd.rtf"
unlimited=$program
program=$work/limited
start_program
program=$unlimited
open_file "$docs/memo.pwd"
click_convert
dismiss_box_with Return "write error beyond the file-size limit"
[ "$(cat "$docs/memo.pwd.rtf")" = "the old complete output" ] || fail "the old output was changed"
[ -z "$(find "$docs" -maxdepth 1 -name '.*' -print -quit)" ] || fail "a hidden file was left behind"
wmctrl -i -c "$main"
wait_for 30 ended "$program_pid" || fail "the program under the file-size limit did not end"

step "the end of the session (SIGTERM, SIGHUP) ends it with exit code 0 too, dialog open or not"
for signal in TERM HUP; do
    start_program
    if [ "$signal" = HUP ]; then
        click_open
        wait_for_dialog "file dialog before SIGHUP"
    fi
    kill -s "$signal" "$program_pid"
    status=0
    wait "$program_pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit code $status after SIG$signal"
done

[ ! -s "$work/program.log" ] || { echo "the program wrote to stderr:"; cat "$work/program.log"; }
echo "passed; screenshot: $artefacts/quillmark-window.png"
