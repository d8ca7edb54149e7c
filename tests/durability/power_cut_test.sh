#!/usr/bin/env bash
# A power cut right after a conversion reports success, and in the middle of one, on small ext4
# and XFS file systems of the test's own: outputs that were reported converted are whole, and a
# conversion cut short leaves the old output whole and nothing else behind. An output folder
# swapped for a link to another file system in the middle of a run has both outputs whole after
# the cut. The cut is made as
# file-system test suites make it, with the shutdown request of xfs_io (which ext4 takes too),
# then the file system is mounted again and looked at. Needs root, for the loop devices and the
# mounts.
# Usage: power_cut_test.sh QUILLMARK_CONVERT WINDOW_CONVERT
#        power_cut_test.sh --wine QUILLMARK_CONVERT_EXE   (the Windows converter, in WINEPREFIX)
set -euo pipefail

wine=false
if [ "$1" = --wine ]; then
    wine=true
    shift
fi
converter=$1
window_convert=${2:-}
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=../support/script_support.sh
source "$here/../support/script_support.sh"

# The converter, and its arguments as it takes them: under Wine, Linux paths become Z:\ paths.
runner=("$converter")
if $wine; then
    runner=(wine "$converter")
    export WINEDEBUG=-all
fi
# What the converter says goes to a file: under Wine, the helper processes that the first
# program starts inherit its output and would keep a pipe to the caller open.
log=$work/converter.log
# converting ARG...: sets the arguments of the next run of the converter.
converting() {
    arguments=()
    local argument
    for argument in "$@"; do
        if $wine && [[ $argument == /* ]]; then
            arguments+=("Z:${argument//\//\\}")
        else
            arguments+=("$argument")
        fi
    done
}

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: needs root, to make and mount file systems on loop devices"
    exit 77
fi
if ! losetup -f >/dev/null 2>&1; then
    echo "SKIPPED: no free loop device"
    exit 77
fi
require_tools mkfs.ext4 mkfs.xfs xfs_io losetup mount umount cmp strace

image=$work/disk.img
disk=$work/disk
expected=$work/expected
mkdir "$disk" "$expected"
unmount() {
    if mountpoint -q "$work/other"; then umount "$work/other"; fi
    if mountpoint -q "$disk"; then umount "$disk"; fi
}
cleanup_hooks+=(unmount)

make_file_system() {
    unmount
    rm -f "$image"
    truncate -s 2G "$image"
    if [ "$1" = ext4 ]; then mkfs.ext4 -q -F "$image"; else mkfs.xfs -q -f "$image"; fi
    mount -o loop "$image" "$disk"
}
# Everything written so far reaches the disk, as if it had been there long before the test.
settle() { sync -f "$disk"; }
# remount: unmounts and mounts again. Under Wine the server may hold a folder of the disk open
# for a moment after the program that used it has ended, so a busy unmount is tried again.
remount() {
    wait_for 30 umount "$disk" || fail "$fs: cannot unmount: $(umount "$disk" 2>&1)"
    mount -o loop "$image" "$disk"
}
# cut journal|nothing: the power cut, then the disk as the next start finds it. With "journal"
# the journal is written out first but no file data: the worst moment, when every name already
# given survives and any data not yet synced is lost. With "nothing", nothing more is written:
# what a run said was done must already be on the disk, names and folders included (a written
# journal would hide a folder that was never synced).
cut() {
    if [ "$1" = journal ]; then
        xfs_io -x -c "shutdown -f" "$disk"
    else
        xfs_io -x -c shutdown "$disk"
    fi
    remount
}

# document PATH SIZE: a document of SIZE random bytes after its signature, and the output that
# it must give, kept off the disk under test.
document() {
    { printf '{\\pwd'; head -c "$2" /dev/urandom; } >"$disk/$1"
    mkdir -p "$(dirname "$expected/$1")"
    { printf '{\\rtf'; tail -c +6 "$disk/$1"; } >"$expected/$1.rtf"
}
whole() { cmp -s "$disk/$1.rtf" "$expected/$1.rtf"; }
# old_output PATH: an existing output, recorded to check that it survives as it was.
old_output() {
    echo "the old output of $1" >"$disk/$1.rtf"
    mkdir -p "$(dirname "$expected/$1")"
    cp "$disk/$1.rtf" "$expected/$1.rtf.old"
}
kept_old() { cmp -s "$disk/$1.rtf" "$expected/$1.rtf.old"; }
# small_documents PREFIX COUNT: COUNT small documents PREFIX1.pwd..., every second one with an
# old output, added to the names to convert.
small_documents() {
    local i
    for i in $(seq 1 "$2"); do
        document "$1$i.pwd" 2000
        if [ $((i % 2)) -eq 0 ]; then old_output "$1$i.pwd"; fi
        names+=("$disk/$1$i.pwd")
    done
}
# large_document PATH: a 1 GiB document (sparse, so quickly made) with an old output.
large_document() {
    truncate -s 1G "$disk/$1"
    printf '{\\pwd' | dd of="$disk/$1" conv=notrunc status=none
    old_output "$1"
    names+=("$disk/$1")
}
# convert ARG...: the converter, which must succeed.
convert() {
    converting "$@"
    "${runner[@]}" "${arguments[@]}" </dev/null >>"$log" 2>&1 || fail "the conversion failed: $(cat "$log")"
}
# convert_until_written BYTES ARG...: the converter, until it has written BYTES.
convert_until_written() {
    local bytes=$1
    shift
    converting "$@"
    "${runner[@]}" "${arguments[@]}" </dev/null >>"$log" 2>&1 &
    converter_pid=$!
    wait_for 60 has_written "$converter_pid" "$bytes" || fail "$fs: the conversion never got under way: $(cat "$log")"
}
written_by() { awk '/^wchar:/ {print $2}' "/proc/$1/io" 2>/dev/null || echo 0; }
has_written() { [ "$(written_by "$1")" -ge "$2" ]; }
# left_nothing FOLDER LISTING: a copy cut short left nothing in FOLDER beside LISTING. Windows
# has no files without a name: there the system deletes the temporary of the copy under way when
# the program ends, however it ends, but a power cut or a system crash comes first, and then the
# temporary may stay; nothing else may.
left_nothing() {
    local temporary='^$'
    if $wine; then temporary='^\./\.[^/]*\.rtf\.[A-Za-z0-9]{6}$'; fi
    local left
    left=$(cd "$disk/$1" && find . ! -name . | grep -Ev "$temporary" | LC_ALL=C sort | tr '\n' ' ')
    [ "$left" = "$2" ] || fail "$fs: left behind in $1: $left (expected: $2)"
}

for fs in ext4 xfs; do
    make_file_system "$fs"

    step "$fs: replacing an output, cut right after the converter exits 0"
    mkdir "$disk/replace"
    document replace/memo.pwd $((20 << 20)) # several chunks of write-behind, and a part one
    old_output replace/memo.pwd
    settle
    convert -q "$disk/replace/memo.pwd"
    cut nothing
    whole replace/memo.pwd || fail "$fs: the replaced output is not whole after the cut"
    left_nothing replace "./memo.pwd ./memo.pwd.rtf "

    step "$fs: a new output, cut right after the converter exits 0"
    mkdir "$disk/new"
    document new/memo.pwd $((1 << 20))
    settle
    convert -q "$disk/new/memo.pwd"
    cut nothing
    whole new/memo.pwd || fail "$fs: the new output is not whole after the cut"

    step "$fs: a new output in another folder (-d), cut right after the converter exits 0"
    mkdir "$disk/from" "$disk/to"
    document from/memo.pwd 3000
    cp "$expected/from/memo.pwd.rtf" "$expected/memo.pwd.rtf"
    settle
    convert -q -d "$disk/to" "$disk/from/memo.pwd"
    cut nothing
    cmp -s "$disk/to/memo.pwd.rtf" "$expected/memo.pwd.rtf" ||
        fail "$fs: the output in the other folder is not whole after the cut"

    step "$fs: 200 small documents, half replacing outputs, cut right after the converter exits 0"
    mkdir "$disk/batch"
    names=()
    small_documents batch/doc 200
    settle
    convert -q "${names[@]}"
    cut nothing
    for i in $(seq 1 200); do
        whole "batch/doc$i.pwd" || fail "$fs: batch/doc$i.pwd.rtf is not whole after the cut"
    done

    if ! $wine; then
        step "$fs: -d's folder swapped for a link to another file system between two files, cut after exit 0"
        # The second file system: a small ext4 of its own, cut with the first.
        truncate -s 64M "$work/other.img"
        mkfs.ext4 -q -F "$work/other.img"
        mkdir -p "$work/other"
        mount -o loop "$work/other.img" "$work/other"
        mkdir "$disk/out" "$disk/sources" "$work/other/elsewhere"
        document sources/a.pwd 3000
        document sources/b.pwd 3000
        settle
        sync -f "$work/other"
        # The second document's lock is held for 3 s, while the folder is swapped.
        strace -f -qq -o /dev/null -e trace=flock -e inject=flock:delay_exit=3000000:when=2 \
            "$converter" -q -d "$disk/out" "$disk/sources/a.pwd" "$disk/sources/b.pwd" \
            </dev/null >>"$log" 2>&1 &
        converter_pid=$!
        sleep 1
        mv "$disk/out" "$disk/out.first"
        ln -s "$work/other/elsewhere" "$disk/out"
        wait "$converter_pid" || fail "$fs: the conversion failed: $(cat "$log")"
        xfs_io -x -c shutdown "$work/other"
        umount "$work/other"
        cut nothing
        mount -o loop "$work/other.img" "$work/other"
        cmp -s "$disk/out.first/a.pwd.rtf" "$expected/sources/a.pwd.rtf" ||
            fail "$fs: the output written before the swap is not whole after the cut"
        cmp -s "$work/other/elsewhere/b.pwd.rtf" "$expected/sources/b.pwd.rtf" ||
            fail "$fs: the output written through the swapped folder is not whole after the cut"
        umount "$work/other"
        rm "$work/other.img"

        step "$fs: a batch where the sync of the whole file system is refused, cut right after exit 0"
        mkdir "$disk/refused"
        names=()
        small_documents refused/doc 3
        settle
        converting -q "${names[@]}"
        strace -f -qq -o /dev/null -e trace=syncfs -e inject=syncfs:error=ENOSYS \
            "$converter" "${arguments[@]}" </dev/null >>"$log" 2>&1 ||
            fail "$fs: the conversion failed: $(cat "$log")"
        cut nothing
        for i in 1 2 3; do
            whole "refused/doc$i.pwd" || fail "$fs: refused/doc$i.pwd.rtf is not whole after the cut"
        done
    fi

    step "$fs: a large document replacing an output, cut while it is copied"
    mkdir "$disk/large"
    names=()
    large_document large/big.pwd
    settle
    convert_until_written $((64 << 20)) -q "${names[@]}"
    cut nothing
    wait "$converter_pid" && fail "$fs: the conversion succeeded on a file system that was cut off: $(cat "$log")"
    kept_old large/big.pwd || fail "$fs: the old output is not whole after a cut during the copy"
    left_nothing large "./big.pwd ./big.pwd.rtf "

    step "$fs: a batch cut in the middle, at the worst moment"
    mkdir "$disk/middle"
    names=()
    small_documents middle/a 100
    large_document middle/big.pwd
    small_documents middle/b 100
    settle
    convert_until_written $((64 << 20)) -q "${names[@]}"
    cut journal
    wait "$converter_pid" && fail "$fs: the batch succeeded on a file system that was cut off"
    kept_old middle/big.pwd || fail "$fs: the old output of the document being copied is not whole"
    for name in "$expected"/middle/*.pwd.rtf; do
        document=middle/$(basename "${name%.rtf}")
        if [ -f "$expected/$document.rtf.old" ]; then
            whole "$document" || kept_old "$document" ||
                fail "$fs: $document.rtf is neither the old output nor the whole new one"
        elif [ -e "$disk/$document.rtf" ]; then
            whole "$document" || fail "$fs: $document.rtf is there but not whole"
        fi
    done
    left_nothing middle "$(cd "$disk/middle" && find . ! -name . ! -name '.*' | LC_ALL=C sort | tr '\n' ' ')"

    if $wine; then
        continue
    fi
    step "$fs: the window's Convert, cut right after it returns"
    mkdir "$disk/window"
    document window/memo.pwd $((3 << 20))
    old_output window/memo.pwd
    settle
    said=$(XDG_RUNTIME_DIR=$work "$window_convert" "$disk/window/memo.pwd") ||
        fail "$fs: the window's Convert failed"
    cut nothing
    [ "$said" = converted ] || fail "$fs: the window's Convert did not return"
    whole window/memo.pwd || fail "$fs: the window's output is not whole after the cut"
done
echo "PASSED: every output reported converted survived the cuts, and no cut cost an old output"
