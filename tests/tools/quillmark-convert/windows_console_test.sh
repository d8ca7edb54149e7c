#!/usr/bin/env bash
# The converter at a Windows console: its text goes through the console's wide characters (a name
# beyond ASCII arrives whole), a long conversion shows its progress line, and Ctrl+C typed at the
# console stops it the careful way. Wine gives a program
# a console only on a terminal, so the converter runs on a pseudo-terminal made by script(1);
# Wine draws the console there with escape sequences, which are taken out before the text is read.
#
# Usage: windows_console_test.sh CONVERTER.exe WINE-PREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../../support/script_support.sh
source "$here/../../support/script_support.sh"
converter=${1:?the converter} prefix=${2:?the Wine prefix}
require_tools script wine truncate
export WINEPREFIX=$prefix WINEDEBUG=-all LC_ALL=C.UTF-8 TERM=xterm

# Runs the converter with its arguments at a console in $work while keyboard() types (it keeps
# typing nothing until it is ended), and prints what the console showed, escape sequences and line
# ends taken out, then " exit=<status>". The keys reach script(1) through a FIFO, so that whatever
# the typist does, it is ended when the converter has ended.
keyboard() { exec sleep 300; }
at_console() {
    local line status=0 typist
    printf -v line '%q ' wine "$converter" "$@"
    rm -f "$work/keys"
    mkfifo "$work/keys"
    keyboard >"$work/keys" 2>/dev/null &
    typist=$!
    # exec all the way down: Ctrl+C reaches the converter and no shell that could die of it.
    (cd "$work" && exec timeout 120 script -qec "exec $line" /dev/null <"$work/keys" \
        >"$work/console.raw" 2>&1) || status=$?
    kill "$typist" 2>/dev/null || true
    wait "$typist" 2>/dev/null || true
    sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/console.raw" | tr -d '\r\n'
    echo " exit=$status"
}

step "a message naming a file beyond ASCII"
shown=$(at_console "αβγ missing.pwd")
[[ $shown == *'αβγ'*'missing.pwd'* ]] || fail "the name did not arrive whole: $shown"
[[ $shown == *'Cannot'*'open'*'file'* ]] || fail "no message: $shown"

step "a long conversion shows its progress line; Ctrl+C stops it and keeps the old output"
# Large enough to take more than the second after which the progress line shows, on any disk;
# the copy is stopped as soon as the line is there.
truncate -s 8G "$work/large.pwd"
printf '{\\pwd' | dd of="$work/large.pwd" conv=notrunc status=none
echo "old output" >"$work/large.pwd.rtf"
keyboard() {
    # Typed even when no line came, so that the copy never runs to its end.
    wait_for 60 grep -aq '%' "$work/console.raw" || true
    printf '\003'
    exec sleep 300
}
shown=$(at_console large.pwd)
[[ $shown =~ large\.pwd:\ *[0-9]+% ]] || fail "no progress line: $shown"
[[ $shown == *'exit=130' ]] || fail "not stopped with status 130: $shown"
[ "$(cat "$work/large.pwd.rtf")" = "old output" ] || fail "the old output was not kept"
leftovers=$(compgen -G "$work/.large*" || true)
[ -z "$leftovers" ] || fail "left behind: $leftovers"
echo "PASSED"
