#!/bin/bash
# Regenerates the 256-colour PNG icons from quillmark.svg.
# Needs (Debian): librsvg2-bin (rsvg-convert) and pngquant
#   apt-get install -y --no-install-recommends librsvg2-bin pngquant
# The PNGs are committed; the build does not run this script.
set -euo pipefail
cd "$(dirname "$0")"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for size in 32 64; do
    rsvg-convert -w "$size" -h "$size" -o "$tmp/$size.png" quillmark.svg
    # 8-bit palette with per-entry alpha, no dithering so flat areas stay flat
    pngquant --nofs --speed 1 --strip --force 256 --output "quillmark-$size.png" "$tmp/$size.png"
done
