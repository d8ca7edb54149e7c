#!/usr/bin/env bash
# What a conversion asks of a user-space (FUSE) file system, which takes no syncfs: through the
# project's pass-through, which logs every request it gets, the data of each output must get an
# fsync request of its own after its last write and before the request that gives the output
# its name, and the folder an fsyncdir after the last name; for one document and for a batch.
# A run whose output folder is mounted again, from tmpfs to the pass-through, between two of
# its files syncs the second one as a FUSE output. A batch killed in the middle of a group leaves
# at most the hidden file of the one output being written: the file system has no unnamed files, so each output takes its name as soon as its
# own data is synced.
# Network file systems take the same per-file sync and no syncfs either. Needs root and
# /dev/fuse, to mount the file system.
# Usage: fuse_sync_test.sh QUILLMARK_CONVERT
set -euo pipefail

converter=$1
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=../support/script_support.sh
source "$here/../support/script_support.sh"
# shellcheck source-path=SCRIPTDIR source=../../scripts/passthrough.sh
source "$here/../../scripts/passthrough.sh"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: needs root, to mount a FUSE file system"
    exit 77
fi
if [ ! -c /dev/fuse ]; then
    echo "SKIPPED: no /dev/fuse on this system, so no FUSE file system can be mounted"
    exit 77
fi
require_tools mountpoint fusermount3 cmp strace pgrep /usr/bin/python3
/usr/bin/python3 -c 'import fusepy' 2>/dev/null ||
    fail "missing: Debian's python3-fusepy for /usr/bin/python3 (./test installs it)"

backing=$work/backing
mount=$work/mount
requests=$work/requests.log
expected=$work/expected
log=$work/converter.log
mkdir "$backing" "$mount" "$expected"
unmount() { unmount_passthrough "$mount"; }
cleanup_hooks+=(unmount)
mount_passthrough "$backing" "$mount" "$requests" || fail "cannot mount the pass-through"

# document PATH: a document of random bytes, and the output it must give, kept off the mount.
document() {
    { printf '{\\pwd'; head -c 3000 /dev/urandom; } >"$mount/$1"
    mkdir -p "$(dirname "$expected/$1")"
    { printf '{\\rtf'; tail -c +6 "$mount/$1"; } >"$expected/$1.rtf"
}
old_output() { echo "the old output of $1" >"$mount/$1.rtf"; }

# convert ARG...: the converter, which must succeed; the requests it sends are those after the
# mark.
convert() {
    mark=$(wc -l <"$requests")
    "$converter" "$@" </dev/null >"$log" 2>&1 || fail "the conversion failed: $(cat "$log")"
}

# synced_faults FOLDER NAME...: what is wrong in the requests since the mark, one line each:
# every FOLDER/NAME took its name (by rename or link) from a file whose data got an fsync
# request after the file was last written, and FOLDER got an fsyncdir after the last name.
synced_faults() {
    local folder=/$1
    shift
    tail -n +"$((mark + 1))" "$requests" | awk -F'\t' -v folder="$folder" -v names="$*" '
        BEGIN {
            count = split(names, list, " ")
            for (i = 1; i <= count; i++) wanted[folder "/" list[i]] = 1
        }
        $1 == "create" || $1 == "write" || $1 == "truncate" { synced[$2] = 0 }
        $1 == "fsync" { synced[$2] = 1 }
        ($1 == "rename" || $1 == "link") && ($3 in wanted) {
            if (!synced[$2])
                print $3 ": its data (" $2 ") got no fsync before the " $1 " that named it"
            named[$3] = 1
            last = NR
        }
        $1 == "fsyncdir" && $2 == folder { folder_synced = NR }
        END {
            for (name in wanted)
                if (!(name in named)) print name ": no rename or link gave it its name"
            if (last && folder_synced < last)
                print folder ": no fsyncdir after the last output took its name"
        }' | LC_ALL=C sort
}
# check_outputs FOLDER NAME...: the requests were right, each output is byte-exact, and nothing
# but the documents and their outputs is left in FOLDER.
check_outputs() {
    local folder=$1 name faults left
    shift
    faults=$(synced_faults "$folder" "$@")
    [ -z "$faults" ] || fail "$folder: the requests sent were wrong:"$'\n'"$faults"
    for name in "$@"; do
        cmp -s "$mount/$folder/$name" "$expected/$folder/$name" ||
            fail "$folder/$name is not the document's conversion"
    done
    left=$(cd "$mount/$folder" && find . -name '.*.rtf.*' | tr '\n' ' ')
    [ -z "$left" ] || fail "$folder: temporaries left behind: $left"
}

step "one document: its data is synced before the output takes its name, then the folder"
mkdir "$mount/one"
document one/memo.pwd
convert -q "$mount/one/memo.pwd"
check_outputs one memo.pwd.rtf

step "one document replacing its old output: the same"
mkdir "$mount/replace"
document replace/memo.pwd
old_output replace/memo.pwd
convert -q "$mount/replace/memo.pwd"
check_outputs replace memo.pwd.rtf

step "a batch of 5 documents, 2 replacing old outputs: each output's data is synced alone"
mkdir "$mount/batch"
names=()
outputs=()
for i in 1 2 3 4 5; do
    document "batch/doc$i.pwd"
    if [ $((i % 2)) -eq 0 ]; then old_output "batch/doc$i.pwd"; fi
    names+=("$mount/batch/doc$i.pwd")
    outputs+=("doc$i.pwd.rtf")
done
convert -q "${names[@]}"
check_outputs batch "${outputs[@]}"

step "a batch of 20 killed in the middle, each file's sync slowed: at most one hidden file is left"
mkdir "$mount/killed"
names=()
for i in $(seq 1 20); do
    document "killed/doc$i.pwd"
    names+=("$mount/killed/doc$i.pwd")
done
strace -f -o /dev/null -e trace=fdatasync -e inject=fdatasync:delay_enter=200000 \
    "$converter" -q "${names[@]}" </dev/null >"$log" 2>&1 &
tracer=$!
# Killed once five outputs have their names, or after 3 s (a run that names none before its
# group's end has 20 syncs of 0.2 s still to go then).
deadline=$((SECONDS + 3))
while [ "$(find "$mount/killed" -name '*.rtf' | wc -l)" -lt 5 ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.02
done
converter_pid=$(pgrep -P "$tracer" || true)
[ -n "$converter_pid" ] || fail "the converter ended before it could be killed: $(cat "$log")"
kill -KILL "$converter_pid"
wait "$tracer" || true
hidden=$(find "$mount/killed" -name '.*' | tr '\n' ' ')
[ "$(find "$mount/killed" -name '.*' | wc -l)" -le 1 ] ||
    fail "more than one hidden file left by the killed batch: $hidden"
while IFS= read -r output; do
    cmp -s "$output" "$expected/killed/$(basename "$output")" ||
        fail "$output is not whole after the kill"
done < <(find "$mount/killed" -name '[!.]*.rtf')
echo "hidden files left: ${hidden:-none}"

step "one run, its output folder mounted again from tmpfs to the pass-through between two files"
remount=$work/remount
remount_backing=$work/remount-backing
remount_requests=$work/remount-requests.log
mkdir -p "$remount" "$remount_backing/out" "$work/sources"
first_server=$passthrough_pid
unmount_remount() {
    umount -l "$remount" 2>/dev/null || true
    unmount_passthrough "$remount"
}
cleanup_hooks+=(unmount_remount)
mount -t tmpfs quillmark-test "$remount"
mkdir "$remount/out"
for name in first second; do
    { printf '{\\pwd'; head -c 3000 /dev/urandom; } >"$work/sources/$name.pwd"
done
# The second document's lock is held for 4 s: the folder is mounted again meanwhile.
strace -f -o /dev/null -e trace=flock -e inject=flock:delay_exit=4000000:when=2 \
    "$converter" -q -d "$remount/out" "$work/sources/first.pwd" "$work/sources/second.pwd" \
    </dev/null >"$log" 2>&1 &
tracer=$!
sleep 1
umount -l "$remount"
mount_passthrough "$remount_backing" "$remount" "$remount_requests" ||
    fail "cannot mount the pass-through again"
wait "$tracer" || fail "the conversion failed: $(cat "$log")"
mark=0
faults=$(requests=$remount_requests synced_faults out second.pwd.rtf)
[ -z "$faults" ] || fail "the output made after the mount changed was not synced as FUSE's:"$'\n'"$faults"
{ printf '{\\rtf'; tail -c +6 "$work/sources/second.pwd"; } | cmp -s - "$remount/out/second.pwd.rtf" ||
    fail "second.pwd.rtf is not the document's conversion"
unmount_passthrough "$remount"
passthrough_pid=$first_server

echo "PASSED: every output's data got an fsync before its name, and its folder an fsyncdir after;"
echo "a killed batch left at most one hidden file"
