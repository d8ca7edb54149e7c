#!/usr/bin/env bash
# The icons built into Quillmark.exe, as Explorer finds them: the program's own first (icon 0, for
# the program file, its shortcut and Apps & features), the window's, then the documents' icon,
# resource 2, which the installer names for Pocket PC Word documents: six sizes from 16 to 256
# pixels, each 32-bit with its own alpha channel.
# Usage: windows_icons_test.sh QUILLMARK.exe DOCUMENT-ICON.ico
set -euo pipefail
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=../support/script_support.sh
source "$here/../support/script_support.sh"
program=$1 document_icon=$2
require_tools icotool wrestool cmp

step "the documents' icon has 16, 24, 32, 48, 64 and 256-pixel images, each 32-bit"
icotool --list "$document_icon" >"$work/listed"
index=0
for size in 16 24 32 48 64 256; do
    echo "--icon --index=$((++index)) --width=$size --height=$size --bit-depth=32 --palette-size=0"
done | diff -u - "$work/listed" || fail "$document_icon holds other images than these"

step "Quillmark.exe's icon groups: the program's first, then the window's, then the documents'"
wrestool --list --type=14 "$program" | sed -n "s/^--type=14 --name=\([^ ]*\) .*/\1/p" >"$work/groups"
printf '%s\n' "'MAINICON'" "'TFORM1ICON'" 2 | diff -u - "$work/groups" ||
    fail "Quillmark.exe's icon groups are not in this order"

step "resource 2 holds the documents' icon, image for image"
wrestool --extract --type=14 --name=2 "$program" >"$work/extracted.ico"
icotool --list "$work/extracted.ico" | diff -u "$work/listed" - ||
    fail "resource 2 is not the documents' icon"
mkdir "$work/built" "$work/drawn"
icotool --extract --output="$work/built" "$work/extracted.ico"
icotool --extract --output="$work/drawn" "$document_icon"
for image in "$work/drawn"/*; do
    cmp -s "$image" "$work/built/$(basename "$image" | sed 's/^quillmark-document/extracted/')" ||
        fail "resource 2 differs from $document_icon in $(basename "$image")"
done
echo "Windows icons: all checks passed"
