#!/usr/bin/env bash
# A private Wine prefix for the Windows tests, with a wineserver of its own kept running, so that
# each program starts in a fraction of a second instead of about three.
#
# Usage: scripts/wine-prefix.sh start|stop PREFIX
#
# Everything Wine starts in the background inherits standard output and error, and a caller
# that reads them through a pipe (CTest) would wait for those processes to end: they write to
# a log in the prefix instead.
set -euo pipefail
action=${1:?start or stop} prefix=${2:?the prefix folder}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
export WINEPREFIX=$prefix WINEDEBUG=-all LC_ALL=C.UTF-8
log=$prefix/quillmark-wine.log
case $action in
start)
    # A server left from an earlier run, or started by a program run by hand, would refuse the
    # persistent one: it is ended first.
    wineserver --kill >>"$log" 2>&1 </dev/null || true
    wineserver --persistent >>"$log" 2>&1 </dev/null || { cat "$log" >&2; exit 1; }
    # A first start makes the prefix (about 8 s).
    if [ ! -f "$prefix/system.reg" ]; then
        wineboot --init >>"$log" 2>&1 </dev/null || { cat "$log" >&2; exit 1; }
    fi
    ;;
stop)
    wineserver --kill >>"$log" 2>&1 </dev/null || true
    ;;
*)
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
    ;;
esac
