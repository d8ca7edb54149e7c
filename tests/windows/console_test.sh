#!/usr/bin/env bash
# The converter at a Windows console: its text goes through the console's wide characters (a name
# beyond ASCII arrives whole), a long conversion shows its progress line, and Ctrl+C typed at the
# console stops it the careful way. Wine gives a program
# a console only on a terminal, so the converter runs on a pseudo-terminal made by script(1);
# Wine draws the console there with escape sequences, which are taken out before the text is read.
#
# Usage: console_test.sh CONVERTER.exe WINE-PREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/script_support.sh
source "$here/../support/script_support.sh"
converter=${1:?the converter} prefix=${2:?the Wine prefix}
require_tools script wine truncate
export WINEPREFIX=$prefix WINEDEBUG=-all LC_ALL=C.UTF-8 TERM=xterm

# Runs the converter with its arguments at a console in $work, with what keyboard() types, and
# prints what the console showed, escape sequences and line ends taken out, and its exit status.
keyboard() { while [ ! -e "$work/ended" ]; do sleep 0.1; done; }
at_console() {
    local line
    printf -v line '%q ' wine "$converter" "$@"
    rm -f "$work/ended"
    (cd "$work" && keyboard | timeout 120 script -qec "$line; echo \" exit=\$?\"; touch ended" \
        /dev/null >"$work/console.raw" 2>&1) || true
    touch "$work/ended"
    sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/console.raw" | tr -d '\r\n'
}

step "a message naming a file beyond ASCII"
shown=$(at_console "αβγ missing.pwd")
[[ $shown == *'αβγ'*'missing.pwd'* ]] || fail "the name did not arrive whole: $shown"
[[ $shown == *'Cannot'*'open'*'file'* ]] || fail "no message: $shown"

step "the progress line of a long conversion"
truncate -s 1G "$work/large.pwd"
printf '{\\pwd' | dd of="$work/large.pwd" conv=notrunc status=none
shown=$(at_console large.pwd)
[[ $shown =~ large\.pwd:\ *[0-9]+% ]] || fail "no progress line: $shown"
[ "$(head -c 5 "$work/large.pwd.rtf")" = '{\rtf' ] || fail "not converted"
[ "$(stat -c %s "$work/large.pwd.rtf")" = "$(stat -c %s "$work/large.pwd")" ] ||
    fail "output of the wrong size"
step "Ctrl+C at the console stops the conversion under way, keeping the old output"
echo "old output" >"$work/large.pwd.rtf"
# Typed once the new content has a file of its own, that is once the copy is under way.
keyboard() {
    wait_for 30 compgen -G "$work/.large.pwd.rtf.*" || return 0
    printf '\003'
    while [ ! -e "$work/ended" ]; do sleep 0.1; done
}
shown=$(at_console large.pwd)
[[ $shown == *'exit=130' ]] || fail "not stopped with status 130: $shown"
[ "$(cat "$work/large.pwd.rtf")" = "old output" ] || fail "the old output was not kept"
leftovers=$(compgen -G "$work/.large*" || true)
[ -z "$leftovers" ] || fail "left behind: $leftovers"
echo "PASSED"
