#!/usr/bin/env bash
# Drives Quillmark.exe under Wine on a private X server with a window manager, as a user would:
# clicks, keys, typing into the Open dialog, the message and error boxes, window manager requests,
# the start-up show requests and closing; then the program as its installer puts it on a system,
# started from its Start-menu shortcut.
#
# Usage: windows_window_e2e.sh QUILLMARK.exe START_SHOWN.exe WINE-PREFIX ARTEFACT_DIR SETUP.exe
#                       DESIGNED_CLIENT_SIZE.exe HANDOVER_PROBE.exe
#
# Wine draws on the display its desktop process found when it started; the build's shared prefix
# starts that process without one. The window therefore gets a prefix of its own, whose server
# starts here, with DISPLAY pointing at the private X server.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/script_support.sh
source "$here/../support/script_support.sh"
program=$(realpath "$1") start_shown=$(realpath "$2") prefix=$3 artefacts=$4 setup=$(realpath "$5")
designed_client_size=$(realpath "$6") handover_probe=$(realpath "$7")
require_tools wine wineserver Xvfb openbox xdotool wmctrl xwininfo xprop import convert cmp
mkdir -p "$artefacts" "$prefix"
rm -f "$artefacts/windows-window-failure.png"
private_session_folders
start_xvfb
start_window_manager

export WINEPREFIX WINEDEBUG=-all LC_ALL=C.UTF-8
WINEPREFIX=$(cd "$prefix" && pwd)
# The prefix links the user's folders (Documents, Desktop) into HOME when it is made, and the
# Open dialog shows them: HOME stays with the prefix, not in this run's work folder.
HOME=$WINEPREFIX/home
mkdir -p "$HOME"
"$here/../../scripts/wine-prefix.sh" start "$WINEPREFIX" || fail "the Wine prefix did not start"
# Ends the program too, whatever it was doing, before the X server goes.
stop_wine() { "$here/../../scripts/wine-prefix.sh" stop "$WINEPREFIX"; }
cleanup_hooks+=(stop_wine)

docs=$work/docs
mkdir "$docs"
printf '{\\pwd\\ansi body \x00\x01\xff' >"$docs/memo.pwd"
head -c 100000 /dev/urandom >>"$docs/memo.pwd"
{ printf '{\\rtf'; tail -c +6 "$docs/memo.pwd"; } >"$work/memo.expected"
printf 'plain text' >"$docs/notes.txt"
# Wine shows the Linux file system as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Every step waits for what it needs: a window shown, focused or gone, a file written. Wine's
# windows are X windows of exactly their client area.
visible_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
# The program waits for its next message: its main thread sleeps on the pipe from the Wine server,
# seen twice, 50 ms apart, so that one quick request to the server is not taken for it.
waits_for_messages() {
    local look
    for look in first second; do
        [ "$look" = first ] || sleep 0.05
        grep -q '^anon_pipe_read' "/proc/$window_pid/wchan" 2>/dev/null || return 1
    done
}
# A screenshot of the whole screen beside the others, for a step that failed.
photograph_failure() { import -window root "$artefacts/windows-window-failure.png" || true; }
corner_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
        END {print x, y}'
}
# Red pixels in a screenshot: the error icon is red, the rest of a box is grey, black and white.
red_pixels() {
    convert "$1" -fuzz 30% -fill black +opaque red -fill white -opaque red \
        -format '%[fx:round(mean*w*h)]' info:
}

# start_program [--minimised] COMMAND...: a minimised window is not mapped, so not "visible".
start_program() {
    local started=$SECONDS visible=(--onlyvisible)
    if [ "$1" = --minimised ]; then
        visible=()
        shift
    fi
    "$@" >"$work/program.log" 2>&1 </dev/null &
    program_pid=$!
    pids+=("$program_pid")
    main=$(timeout 30 xdotool search --sync "${visible[@]}" --name '^Quillmark$' | head -n1) ||
        fail "the window did not appear"
    start_seconds=$((SECONDS - started))
    # The process that owns the window: the one started, or the one it started in turn.
    window_pid=$(xdotool getwindowpid "$main" 2>/dev/null) || window_pid=$program_pid
}
start_normally() {
    start_program wine "$program"
    wait_for 30 focused "$main" || fail "the window did not get the focus"
}
end_program() {
    wait_for 30 ended "$program_pid" || fail "the program did not end ($1)"
    local status=0
    wait "$program_pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit code $status ($1)"
}

# The box the program shows besides its window: the message and error boxes carry its title.
other_box() { visible_named '^Quillmark$' | grep -vx "$main" | head -n1 || true; }
shows_box() { [ -n "$(other_box)" ]; }
wait_for_box() {
    wait_for 30 shows_box || fail "no box appeared ($1)"
    box=$(other_box)
    wait_for 30 focused "$box" || fail "the box did not get the focus ($1)"
}
listed() { xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"; }
gone() { ! listed "$1"; }
close_box_with() {
    xdotool key "$1"
    wait_for 30 gone "$box" || fail "the box stayed after $1 ($2)"
    wait_for_focus_back "$2"
}
open_dialog() { visible_named '^Open$' | head -n1; }
shows_open_dialog() { [ -n "$(open_dialog)" ]; }
wait_for_open_dialog() {
    wait_for 30 shows_open_dialog || fail "the Open dialog did not appear ($1)"
    dialog=$(open_dialog)
    wait_for 30 focused "$dialog" || fail "the Open dialog did not get the focus ($1)"
    # The first dialog reads the folder and starts the shell's machinery cold; keys typed before
    # it is ready would miss the name field.
    wait_for 30 waits_for_messages || fail "the program stayed busy in the Open dialog ($1)"
}
# Types the name over whatever the name field offers and confirms it.
choose_in_open_dialog() {
    xdotool key End shift+Home
    xdotool type --delay 5 "$(windows_path "$1")"
    xdotool key Return
    wait_for 30 gone "$dialog" || { photograph_failure; fail "the Open dialog stayed for $1"; }
}
wait_for_focus_back() { wait_for 30 focused "$main" || fail "the window did not get the focus back ($1)"; }
click_open() { xdotool mousemove --window "$main" 90 30 click 1; }
click_convert() { xdotool mousemove --window "$main" 90 95 click 1; }

step "the window: caption Quillmark, laid out for the font's line height"
# 195x136 where Tahoma's line at -11 is 13 pixels high, as on Windows; Wine's own Tahoma is a
# pixel shorter, and the layout then scales to 180x126.
wine "$designed_client_size" >"$work/designed.txt" 2>"$work/designed.log" </dev/null ||
    fail "designed_client_size failed: $(cat "$work/designed.log")"
client_size=$(tr -d '\r' <"$work/designed.txt")
echo "the design takes ${client_size} with this system's Tahoma"
start_normally
[ "$(size_of "$main")" = "$client_size" ] || fail "the window is $(size_of "$main"), not $client_size"
xprop -id "$main" WM_NAME | grep -qx 'WM_NAME(STRING) = "Quillmark"' ||
    fail "caption: $(xprop -id "$main" WM_NAME)"
echo "the window appeared $start_seconds s after the start"
frame=$(frame_of "$main")
import -window "$frame" "$artefacts/windows-window.png"

step "Open, a typed path, Return, Convert: the RTF file beside the source"
click_open
wait_for_open_dialog "Open clicked"
read -r dialog_x dialog_y <<<"$(corner_of "$dialog")"
read -r dialog_width dialog_height <<<"$(size_of "$dialog" | tr x ' ')"
# Centred across the 1024x768 screen, a third of the spare height above: the corner of its
# client area sits below that by the height of Wine's caption bar.
[ $((2 * dialog_x + dialog_width - 1024)) -ge -2 ] && [ $((2 * dialog_x + dialog_width - 1024)) -le 2 ] ||
    fail "the Open dialog is not centred across the screen: x $dialog_x, width $dialog_width"
above=$(((768 - dialog_height) / 3))
[ "$dialog_y" -ge "$above" ] && [ "$dialog_y" -le $((above + 40)) ] ||
    fail "the Open dialog's top is at $dialog_y, not a third of the way down ($above)"
choose_in_open_dialog "$docs/memo.pwd"
wait_for_focus_back "after Open"
click_convert
wait_for 30 cmp -s "$docs/memo.pwd.rtf" "$work/memo.expected" || fail "memo.pwd.rtf is not as expected"
[ -z "$(other_box)" ] || fail "a successful conversion showed a box"

step "Tab from Convert round to Open, Space, Tab, Enter on Convert: an unrecognised file's message"
xdotool key Tab space
wait_for_open_dialog "Tab and Space on Open"
choose_in_open_dialog "$docs/notes.txt"
wait_for_focus_back "after Open"
xdotool key Tab Return
wait_for_box "Enter on Convert with a plain text file"
message_box=$(size_of "$box")
import -window "$box" "$work/message.png"
[ "$(red_pixels "$work/message.png")" -eq 0 ] || fail "the message box shows the error icon"
read -r box_x box_y <<<"$(corner_of "$box")"
read -r box_width box_height <<<"$(size_of "$box" | tr x ' ')"
# In the middle of the screen, whatever the window's place (its caption bar above the corner).
[ $((2 * box_x + box_width - 1024)) -ge -2 ] && [ $((2 * box_x + box_width - 1024)) -le 2 ] ||
    fail "the message box is not centred across the screen: x $box_x, width $box_width"
[ $((2 * box_y + box_height - 768)) -ge 0 ] && [ $((2 * box_y + box_height - 768)) -le 40 ] ||
    fail "the message box is not centred down the screen: y $box_y, height $box_height"
close_box_with Return "the unrecognised file's message"
left=$(ls -A "$docs" | tr '\n' ' ')
[ "$left" = "memo.pwd memo.pwd.rtf notes.txt " ] || fail "files after the message: $left"

step "a missing file: the error box, with its icon; the window goes on"
xdotool key shift+Tab space
wait_for_open_dialog "Shift+Tab and Space on Open"
choose_in_open_dialog "$docs/missing.pwd"
wait_for_box "Open of a missing file"
import -window "$box" "$work/error.png"
[ "$(red_pixels "$work/error.png")" -gt 100 ] || fail "the error box shows no error icon"
[ "$(size_of "$box")" != "$message_box" ] || fail "the error box looks like the message box"
close_box_with Escape "the missing file's error"
# The focus went back to Open: Enter on it opens the dialog again, and Escape cancels it.
xdotool key Return
wait_for_open_dialog "Enter on Open after the error box"
xdotool key Escape
wait_for 30 gone "$dialog" || fail "Escape did not cancel the Open dialog"
wait_for_focus_back "after a cancel"

step "Escape on the window does nothing"
xdotool key Escape
# Space on the focused Open shows the dialog: had Escape done anything, it would have come first.
xdotool key space
wait_for_open_dialog "Space after Escape"
xdotool key Escape
wait_for 30 gone "$dialog" || fail "Escape did not cancel the Open dialog"
kill -0 "$program_pid" 2>/dev/null || fail "Escape ended the program"
[ -z "$(other_box)" ] || fail "Escape showed a box"

step "maximise and resize requests leave the size as it was; minimising works"
ask_to_grow "$main"
[ "$(size_of "$main")" = "$client_size" ] || fail "the window became $(size_of "$main")"
wmctrl -i -r "$main" -b remove,above
timeout 30 xdotool windowminimize --sync "$main" || fail "the window did not minimise"
timeout 30 xdotool windowactivate --sync "$main" || fail "the minimised window did not come back"

step "a document dragged from a Linux program onto the window gives its RTF, and no box"
# The drag source is a Qt program for this system, built here; Wine hands its drop to the
# window as the shell's file drop, with the file's Z: name.
read -ra qt_flags <<<"$(pkg-config --cflags --libs Qt6Widgets)"
g++ -std=c++17 -fPIC "$here/DragSource.cpp" -o "$work/drag_source" "${qt_flags[@]}" \
    2>"$work/drag_source.log" ||
    fail "the drag source did not build: $(cat "$work/drag_source.log")"
printf '{\\pwd dropped \000\377}' >"$docs/dropped.pwd"
printf '{\\rtf dropped \000\377}' >"$work/dropped.expected"
"$work/drag_source" "$docs/dropped.pwd" >"$work/drag.out" 2>"$work/drag.log" &
drag_pid=$!
pids+=("$drag_pid")
source_window=$(timeout 30 xdotool search --sync --onlyvisible --name '^drag source$' | head -n1) ||
    fail "the drag source did not appear"
xdotool windowmove --sync "$source_window" 20 500
wait_for 30 is_idle "$drag_pid" || fail "the drag source stayed busy"
read -r main_x main_y <<<"$(corner_of "$main")"
xdotool mousemove --window "$source_window" 80 60 mousedown 1
# Each step is a motion the drag follows; the pauses only space them as a hand would.
for part in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((100 + (main_x + 60 - 100) * part / 10)) \
        $((560 + (main_y + 60 - 560) * part / 10))
    sleep 0.05
done
xdotool mouseup 1
wait_for 30 test -s "$work/drag.out" || fail "the drag did not end: $(cat "$work/drag.log")"
[ "$(cat "$work/drag.out")" = taken ] || fail "the window refused the drop"
wait_for 30 cmp -s "$docs/dropped.pwd.rtf" "$work/dropped.expected" ||
    fail "dropped.pwd.rtf is not the RTF expected"
kill "$drag_pid"
wait_for 30 waits_for_messages || fail "the program stayed busy after the drop"
[ -z "$(other_box)" ] || fail "a successful drop showed a box"
wait_for 30 focused "$main" || timeout 30 xdotool windowactivate --sync "$main" ||
    fail "the window did not take the focus back after the drop"

step "Alt+F4 ends the program with exit code 0"
wait_for_focus_back "after minimising"
xdotool key alt+F4
end_program "Alt+F4"

step "files named on its command line are converted once the window is shown"
printf '{\\pwd named}' >"$docs/named.pwd"
printf '{\\pwd also named}' >"$docs/also.pwd"
printf '{\\rtf also named}' >"$work/also.expected"
start_program wine "$program" "$(windows_path "$docs/named.pwd")" -ignored \
    "$(windows_path "$docs/also.pwd")"
wait_for 30 cmp -s "$docs/also.pwd.rtf" "$work/also.expected" ||
    fail "also.pwd.rtf is not the RTF expected"
cmp -s "$docs/named.pwd.rtf" <(printf '{\\rtf named}') || fail "named.pwd.rtf is not the RTF expected"
[ ! -e "$docs/-ignored.rtf" ] || fail "an option was taken for a file"
wmctrl -i -c "$main"
end_program "closed after the files on its command line"

step "documents opened together from Explorer, a start each, go to the first window as they come"
# Explorer starts the program once for each document of a selection. A message box up in the
# first window holds the documents handed over until it is closed, as a drop would wait.
for name in one two three; do
    printf '{\\pwd %s}' "$name" >"$docs/$name.pwd"
    printf '{\\rtf %s}' "$name" >"$work/$name.expected"
done
start_program wine "$program" "$(windows_path "$docs/notes.txt")"
wait_for_box "a file that is not a document, named on the command line"
handing=()
for name in one two three; do
    wine "$program" "$(windows_path "$docs/$name.pwd")" >"$work/$name.log" 2>&1 </dev/null &
    handing+=("$!")
    pids+=("$!")
done
for pid in "${handing[@]}"; do
    wait_for 60 ended "$pid" || fail "a start that handed its document over did not end"
    wait "$pid" || fail "a start that handed its document over ended with $?"
done
[ "$(visible_named '^Quillmark$' | grep -cvx "$box")" -eq 1 ] ||
    fail "the starts that handed their documents over showed windows of their own"
[ ! -e "$docs/one.pwd.rtf" ] && [ ! -e "$docs/two.pwd.rtf" ] && [ ! -e "$docs/three.pwd.rtf" ] ||
    fail "a document handed over was converted while the message box was up"
close_box_with Return "the message box before the documents handed over"
for name in one two three; do
    wait_for 30 cmp -s "$docs/$name.pwd.rtf" "$work/$name.expected" ||
        fail "$name.pwd.rtf is not the RTF expected"
done
wmctrl -i -c "$main"
end_program "closed after the documents handed over"

step "names given relative to a start's folder are the documents of that folder, not the window's"
# The window runs in folder A; each later start runs in B (or below it) and names a document
# relative to where it runs: down from it, up through ..\, on the drive's current folder (Z:name)
# and by a name of over 260 characters. A holds documents of the same names, which must stay
# untouched.
long_folder=$(printf 'f%.0s' {1..130})/$(printf 'g%.0s' {1..130})
mkdir -p "$work/A" "$work/B/sub" "$work/B/$long_folder" "$work/A/$long_folder"
for name in memo up drive "$long_folder/long"; do
    printf '{\\pwd B %s}' "${name##*/}" >"$work/B/$name.pwd"
    printf '{\\rtf B %s}' "${name##*/}" >"$work/$(basename "$name").expected"
    printf '{\\pwd A %s}' "${name##*/}" >"$work/A/$name.pwd"
done
cd "$work/A"
start_normally
cd "$work"
hand_over_from() {
    local status=0
    (cd "$1" && wine "$program" "$2" >"$work/relative.log" 2>&1 </dev/null) || status=$?
    [ "$status" -eq 0 ] || fail "the start in $1 with $2 ended with $status"
}
hand_over_from "$work/B" memo.pwd
hand_over_from "$work/B/sub" '..\up.pwd'
hand_over_from "$work/B" Z:drive.pwd
long_name="${long_folder//\//\\}\\long.pwd"
[ "${#long_name}" -gt 260 ] || fail "the long name is only ${#long_name} characters"
hand_over_from "$work/B" "$long_name"
for name in memo up drive "$long_folder/long"; do
    wait_for 30 cmp -s "$work/B/$name.pwd.rtf" "$work/$(basename "$name").expected" ||
        fail "B's ${name##*/}.pwd was not converted"
    [ ! -e "$work/A/$name.pwd.rtf" ] || fail "A's ${name##*/}.pwd was converted instead of B's"
done
[ "$(visible_named '^Quillmark$' | wc -l)" -eq 1 ] ||
    fail "the starts in B showed windows of their own instead of handing their documents over"
wmctrl -i -c "$main"
end_program "closed after the documents named relative to other folders"

step "a program that holds the hand-over's name first gets no document; Quillmark's window converts it"
windows_work=$(windows_path "$work")
rm -f "$work/squatting" "$work/squatter.log"
wine "$handover_probe" squat org.quillmark.Quillmark "$windows_work\\squatting" \
    "$windows_work\\squatter.log" >/dev/null 2>&1 </dev/null &
squatter_pid=$!
pids+=("$squatter_pid")
wait_for 30 test -e "$work/squatting" || fail "the squatter did not take the name"
printf '{\\pwd squatted}' >"$docs/squatted.pwd"
printf '{\\rtf squatted}' >"$work/squatted.expected"
started_ms=$(date +%s%3N)
start_program wine "$program" "$(windows_path "$docs/squatted.pwd")"
shown_ms=$(($(date +%s%3N) - started_ms))
wait_for 30 cmp -s "$docs/squatted.pwd.rtf" "$work/squatted.expected" ||
    fail "the start whose hand-over was taken did not convert its document itself"
# The start asked who holds the name, and sent nothing once it was not Quillmark.
[ "$(cat "$work/squatter.log")" = connected ] ||
    fail "the squatter got: $(head -c 300 "$work/squatter.log" | tr '\0' '.')"
echo "the start showed its own window $shown_ms ms after it began"
[ "$shown_ms" -lt 2000 ] || fail "the start took $shown_ms ms to show its window past the squatter"
kill "$squatter_pid"
wmctrl -i -c "$main"
end_program "closed after the squatter"

step "a program that is not Quillmark sends a list to the window: nothing is converted"
printf '{\\pwd probed}' >"$docs/probed.pwd"
printf '{\\rtf probed}' >"$work/probed.expected"
start_normally
wine "$handover_probe" send org.quillmark.Quillmark "$(windows_path "$docs/probed.pwd")" \
    >"$work/probe.out" 2>&1 </dev/null || fail "the probe could not send: $(cat "$work/probe.out")"
[ "$(tr -d '\r' <"$work/probe.out")" = closed ] ||
    fail "the window answered the probe: $(cat "$work/probe.out")"
wait_for 30 waits_for_messages || fail "the program stayed busy after the probe"
[ ! -e "$docs/probed.pwd.rtf" ] || fail "the window converted the probe's document"
[ -z "$(other_box)" ] || fail "the probe's list made the window show a box"
# The window still takes a start's documents.
(cd "$docs" && wine "$program" probed.pwd >"$work/after-probe.log" 2>&1 </dev/null) ||
    fail "the start after the probe ended with $?"
wait_for 30 cmp -s "$docs/probed.pwd.rtf" "$work/probed.expected" ||
    fail "the window no longer takes the documents of a start"
wmctrl -i -c "$main"
end_program "closed after the probe"

step "another process holding the old start-up lock's name: a start still shows its window at once"
rm -f "$work/lock-held"
wine "$handover_probe" hold-mutex 'Local\org.quillmark.Quillmark.Starting' \
    "$windows_work\\lock-held" >/dev/null 2>&1 </dev/null &
pids+=("$!")
locker_pid=$!
wait_for 30 test -e "$work/lock-held" || fail "the probe did not take the lock's name"
printf '{\\pwd locked}' >"$docs/locked.pwd"
started_ms=$(date +%s%3N)
start_program wine "$program" "$(windows_path "$docs/locked.pwd")"
shown_ms=$(($(date +%s%3N) - started_ms))
echo "the start showed its window $shown_ms ms after it began"
[ "$shown_ms" -lt 2000 ] || fail "the start took $shown_ms ms to show its window"
wait_for 30 test -e "$docs/locked.pwd.rtf" || fail "locked.pwd was not converted"
kill "$locker_pid"
wmctrl -i -c "$main"
end_program "closed after the held lock"

step "the end of the session ends it with exit code 0, the Open dialog up"
start_normally
xdotool key space
wait_for_open_dialog "Space before the end of the session"
timeout 60 wineboot --end-session >"$work/wineboot.log" 2>&1 </dev/null ||
    fail "wineboot did not end the session: $(cat "$work/wineboot.log")"
end_program "the end of the session"

step "a start with any other show request (here: minimised and active) shows it normally"
start_program wine "$start_shown" 2 "$(windows_path "$program")"
wait_for 30 focused "$main" || fail "the window did not get the focus: $(xprop -id "$main" WM_STATE)"
[ "$(size_of "$main")" = "$client_size" ] || fail "the window is $(size_of "$main")"
wmctrl -i -c "$main"
end_program "closed after another show request"

step "a start with the request to show maximised maximises it"
start_program wine "$start_shown" 3 "$(windows_path "$program")"
maximised() { xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
wait_for 30 maximised || fail "the window did not start maximised: $(xprop -id "$main" _NET_WM_STATE)"
wmctrl -i -c "$main"
end_program "closed maximised"

step "a start with the request to show minimised without activation: minimised, then restored"
start_program --minimised wine "$start_shown" 7 "$(windows_path "$program")"
minimised() { xprop -id "$main" WM_STATE | grep -q 'window state: Iconic'; }
wait_for 30 minimised || fail "the window did not start minimised: $(xprop -id "$main" WM_STATE)"
focused "$main" && fail "the window started minimised but active"
timeout 30 xdotool windowactivate --sync "$main" || fail "the minimised window did not come back"
wait_for 30 focused "$main" || fail "the restored window did not get the focus"
[ "$(size_of "$main")" = "$client_size" ] || fail "the restored window is $(size_of "$main")"
# Restored, the focus is on Open.
xdotool key space
wait_for_open_dialog "Space on the restored window"
xdotool key Escape
wait_for 30 gone "$dialog" || fail "Escape did not cancel the Open dialog"
wmctrl -i -c "$main"
end_program "closed after the minimised start"

step "installed silently, started from its Start-menu shortcut, Quillmark converts; then uninstalled"
folder=$WINEPREFIX/drive_c/Program\ Files/Quillmark
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmark'
# What an earlier run that failed half way may have left.
rm -rf "$folder"
wine reg delete "$key" /reg:64 /f >/dev/null 2>&1 || true
# Wine would otherwise copy the shortcut into the Linux desktop's menu, outside the prefix.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
timeout 120 wine "$setup" /S >"$work/setup.log" 2>&1 </dev/null ||
    fail "setup.exe /S failed: $(cat "$work/setup.log")"
uninstall_quillmark() {
    wine 'C:\Program Files\Quillmark\Uninstall.exe' /S >/dev/null 2>&1 </dev/null || true
}
cleanup_hooks+=(uninstall_quillmark)
# start /wait: the shell opens the shortcut as a click in the Start menu does, and start waits for
# the program and ends with its exit code.
start_program wine start /wait 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Quillmark.lnk'
wait_for 30 focused "$main" || fail "the installed program's window did not get the focus"
printf '{\\pwd installed\r\n\x00\xff}' >"$docs/installed.pwd"
printf '{\\rtf installed\r\n\x00\xff}' >"$work/installed.expected"
click_open
wait_for_open_dialog "Open in the installed program"
choose_in_open_dialog "$docs/installed.pwd"
wait_for_focus_back "after Open in the installed program"
click_convert
wait_for 30 cmp -s "$docs/installed.pwd.rtf" "$work/installed.expected" ||
    fail "the installed program did not write installed.pwd.rtf as expected"
xdotool key alt+F4
end_program "the installed program closed"
uninstall_quillmark
uninstalled() { [ ! -e "$folder" ]; }
# The uninstaller returns at once and its copy in the temp folder does the work.
wait_for 60 uninstalled || fail "the uninstaller left $(ls -A "$folder")"

echo "passed; screenshot: $artefacts/windows-window.png"
