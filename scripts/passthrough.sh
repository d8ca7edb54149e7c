# shellcheck shell=bash
# Sourced by bench/run and the FUSE test: mounts a folder through the project's logging
# pass-through file system (tests/durability/fuse_passthrough.py, on Debian's python3-fusepy)
# and unmounts it.

passthrough_server=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../tests/durability/fuse_passthrough.py")

# mount_passthrough FOLDER MOUNT_POINT LOG: mounts FOLDER at MOUNT_POINT, with every request
# logged to LOG, and sets passthrough_pid once the mount is there. The server's own messages go
# to stderr. Returns 1, with nothing left behind, when it ends or is not mounted within 30 s.
mount_passthrough() {
    local deadline=$((SECONDS + 30))
    # Debian's own Python: the module is Debian's, and another python3 may come first on PATH.
    /usr/bin/python3 "$passthrough_server" "$1" "$2" "$3" &
    passthrough_pid=$!
    until mountpoint -q "$2"; do
        if ! kill -0 "$passthrough_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            echo "the pass-through file system was not mounted at $2" >&2
            kill "$passthrough_pid" 2>/dev/null || true
            unmount_passthrough "$2"
            return 1
        fi
        sleep 0.05
    done
}

# unmount_passthrough MOUNT_POINT: unmounts it, at once even if it is still in use, and waits
# for the server, which ends when its mount is no longer used; after 10 s it is ended.
unmount_passthrough() {
    local deadline=$((SECONDS + 10))
    if mountpoint -q "$1"; then
        fusermount3 -u -z "$1" || umount -l "$1"
    fi
    [ -n "${passthrough_pid:-}" ] || return 0
    while kill -0 "$passthrough_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.05
    done
    kill "$passthrough_pid" 2>/dev/null || true
    wait "$passthrough_pid" 2>/dev/null || true
    passthrough_pid=
}
