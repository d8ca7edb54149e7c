#!/bin/bash
# Makes quillmark-document.ico, the icon Explorer shows for Pocket PC Word documents, from
# quillmark.svg, the same drawing as the program's icons: 16, 24, 32, 48, 64 and 256 pixels,
# each 32-bit with its own alpha channel, so that it stays smooth on a dark taskbar and in large
# views. The 256-pixel image is stored as PNG, as Windows expects at that size.
# Needs (Debian): librsvg2-bin (rsvg-convert) and icoutils (icotool)
#   apt-get install -y --no-install-recommends librsvg2-bin icoutils
# The .ico file is committed; the build does not run this script. The Windows tests list its images.
set -euo pipefail
cd "$(dirname "$0")"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

small=()
for size in 16 24 32 48 64; do
    rsvg-convert -w "$size" -h "$size" -o "$tmp/$size.png" quillmark.svg
    small+=("$tmp/$size.png")
done
rsvg-convert -w 256 -h 256 -o "$tmp/256.png" quillmark.svg
icotool --create --output=quillmark-document.ico "${small[@]}" --raw="$tmp/256.png"
icotool --list quillmark-document.ico
