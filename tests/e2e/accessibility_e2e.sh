#!/usr/bin/env bash
# A screen reader's view of the real program: on a private D-Bus session with its own
# accessibility bus, under weston's headless compositor (native Wayland, no X at all), the
# window and its buttons are found through AT-SPI by role and name, pressing Open opens the file
# dialog, and a document named there and converted with Convert gives its RTF file.
# Usage: accessibility_e2e.sh QUILLMARK
set -euo pipefail

if [ -z "${QUILLMARK_PRIVATE_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || {
        echo "FAILED: missing tool: dbus-run-session (./test installs it)" >&2
        exit 1
    }
    QUILLMARK_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/support/script_support.sh
source "$here/../support/script_support.sh"
bus_launcher=/usr/libexec/at-spi-bus-launcher
# Debian's own python, which python3-pyatspi is for, whatever python comes first on PATH.
python=/usr/bin/python3
require_tools weston dbus-send "$bus_launcher" "$python"
"$python" -c 'import pyatspi' 2>/dev/null || fail "missing python3-pyatspi (./test installs it)"
private_session_folders
unset DISPLAY
start_weston

"$bus_launcher" --launch-immediately >"$work/bus-launcher.log" 2>&1 &
pids+=($!)
wait_for 30 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress || fail "the accessibility bus did not start"

printf '{\\pwd\\ansi spoken \x00\xff}' >"$work/memo.pwd"

# Qt talks to the accessibility bus only when a screen reader is known to run, or when told to.
# Weston's headless back end has no seat (no keyboard); Qt 6.4's Wayland input method then
# crashes painting the cursor of the file dialog's name field, so the compose one is used.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_IM_MODULE=compose "$program" 2>"$work/program.log" &
program_pid=$!
pids+=("$program_pid")

"$python" "$here/atspi_window.py" "$work/memo.pwd" ||
    fail "driving the window through AT-SPI failed; the program said: $(cat "$work/program.log")"
printf '{\\rtf\\ansi spoken \x00\xff}' >"$work/memo.expected"
wait_for 30 finished_with "$program_pid" "$work/memo.pwd" || fail "Convert did not finish with memo.pwd"
cmp -s "$work/memo.expected" "$work/memo.pwd.rtf" || fail "Convert did not write memo.pwd.rtf as expected"

step "SIGTERM ends it with exit code 0"
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
echo "passed"
