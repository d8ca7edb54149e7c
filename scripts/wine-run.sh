#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's private prefix: CTest's emulator for the
# Windows build. Wine's helper processes inherit standard output and outlive the program, so a
# reader of a pipe from Wine would wait for them; the program writes to files instead, which
# are copied out once it has ended. Exits with the program's status.
#
# Usage: scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#   WINEPREFIX  the prefix to use; scripts/wine-prefix.sh start makes and starts it
set -uo pipefail
: "${WINEPREFIX:?set WINEPREFIX, or run through ctest, whose tests set it}"
# Wine gives a file the Unix name that the locale's character set spells: UTF-8, so that every
# Windows name can be stored, whatever locale the caller has (often none at all, in CI).
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all} LC_ALL=C.UTF-8
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
wine "$@" >"$out" 2>"$err" </dev/null
status=$?
cat "$out"
cat "$err" >&2
exit "$status"
