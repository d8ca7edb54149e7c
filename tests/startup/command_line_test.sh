#!/usr/bin/env bash
# What the window program's command line asks for, as a terminal or a script sees it: --help and
# --version answer with no display and no window, and their text that cannot be written is a
# failure; words after "--" are files, whatever Qt would make of them.
# Usage: command_line_test.sh QUILLMARK VERSION
#        command_line_test.sh --wine QUILLMARK_EXE VERSION   (in WINEPREFIX)
set -euo pipefail

wine=false
if [ "$1" = --wine ]; then
    wine=true
    shift
fi
program=$(realpath "$1")
version=$2
# shellcheck source=tests/support/script_support.sh
source "$(dirname "$0")/../support/script_support.sh"
private_session_folders

# answer ARG...: the program with no display at all, its standard output in answer.txt.
answer() {
    if $wine; then
        WINEDEBUG=-all wine "$program" "$@" >"$work/answer.txt" 2>"$work/errors.txt" </dev/null
        tr -d '\r' <"$work/answer.txt" >"$work/answer.tmp" && mv "$work/answer.tmp" "$work/answer.txt"
    else
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_SOCKET \
            timeout 30 "$program" "$@" >"$work/answer.txt" 2>"$work/errors.txt" </dev/null
    fi
}

step "--version and --help answer without a display"
answer --version || fail "--version: exit code $?, said: $(cat "$work/errors.txt")"
[ "$(cat "$work/answer.txt")" = "quillmark $version" ] || fail "--version printed: $(cat "$work/answer.txt")"
answer --help -- ignored || fail "--help: exit code $?, said: $(cat "$work/errors.txt")"
[ "$(head -n1 "$work/answer.txt")" = "Usage: quillmark [FILE]..." ] ||
    fail "--help printed: $(cat "$work/answer.txt")"
grep -q "^Full documentation: man quillmark$" "$work/answer.txt" || fail "--help names no manual"
if $wine; then
    step "--version loads libraries from the system's folder alone before it answers"
    # Wine traces the calls named in RelayInclude: here the restriction and the write alone.
    debug_key='HKCU\Software\Wine\Debug'
    forget_relay() { WINEDEBUG=-all wine reg delete "$debug_key" /v RelayInclude /f >/dev/null 2>&1 || true; }
    cleanup_hooks+=(forget_relay)
    WINEDEBUG=-all wine reg add "$debug_key" /v RelayInclude \
        /d 'kernel32.SetDefaultDllDirectories;kernel32.WriteFile' /f >/dev/null 2>&1 ||
        fail "could not name the calls for Wine to trace"
    WINEDEBUG=+relay wine "$program" --version >"$work/answer.txt" 2>"$work/relay.txt" </dev/null ||
        fail "--version under the trace: exit code $?"
    forget_relay
    grep -o 'Call KERNEL32\.\(SetDefaultDllDirectories\|WriteFile\)' "$work/relay.txt" |
        uniq >"$work/calls.txt"
    printf 'Call KERNEL32.%s\n' SetDefaultDllDirectories WriteFile | diff -u - "$work/calls.txt" ||
        fail "--version wrote its answer before restricting the library search"
    exit 0
fi

step "text that cannot be written is a failure"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version >/dev/full 2>"$work/errors.txt" || status=$?
[ "$status" -eq 1 ] || fail "--version to a full disk: exit code $status"
[ "$(cat "$work/errors.txt")" = "quillmark: write error: No space left on device" ] ||
    fail "--version to a full disk said: $(cat "$work/errors.txt")"

step "--version after -- names a file, and needs the window"
status=0
answer -- --version || status=$?
[ "$status" -eq 1 ] && grep -q "cannot show the window" "$work/errors.txt" ||
    fail "-- --version: exit code $status, said: $(cat "$work/errors.txt")"

step "words after -- are files, also those Qt would take as its options"
mkdir "$work/docs"
cd "$work/docs"
for name in -session x.pwd y.pwd; do printf '{\\pwd %s' "$name" >"./$name"; done
QT_QPA_PLATFORM=offscreen "$program" -- -session x.pwd y.pwd >"$work/window.log" 2>&1 &
window=$!
pids+=("$window")
converted() {
    local name
    for name in -session x.pwd y.pwd; do
        [ "$(cat "./$name.rtf" 2>/dev/null)" = "{\\rtf $name" ] || return 1
    done
}
wait_for 30 converted || fail "-session, x.pwd and y.pwd were not all converted: $(ls) $(cat "$work/window.log")"
kill -TERM "$window"
status=0
wait "$window" || status=$?
[ "$status" -eq 0 ] || fail "the window ended with exit code $status on SIGTERM"
echo "PASSED"
