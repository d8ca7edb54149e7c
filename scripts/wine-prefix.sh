#!/usr/bin/env bash
# A private Wine prefix for the Windows tests, with a wineserver of its own kept running, so that
# each program starts in a fraction of a second instead of about three.
#
# Usage: scripts/wine-prefix.sh start|stop PREFIX
set -euo pipefail
action=${1:?start or stop} prefix=${2:?the prefix folder}
export WINEPREFIX=$prefix WINEDEBUG=-all
case $action in
start)
    mkdir -p "$prefix"
    # A first start makes the prefix (about 8 s); its output goes to a file, never a pipe.
    if [ ! -f "$prefix/system.reg" ]; then
        wineboot --init >"$prefix/wineboot.log" 2>&1 </dev/null ||
            { cat "$prefix/wineboot.log" >&2; exit 1; }
    fi
    wineserver --persistent
    ;;
stop)
    [ -d "$prefix" ] && wineserver --kill || true
    ;;
*)
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
    ;;
esac
