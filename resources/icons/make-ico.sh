#!/bin/bash
# Makes the Windows icons quillmark-32.ico and quillmark-64.ico, one 256-colour image each, from
# the committed PNGs (which render.sh makes from quillmark.svg).
# Needs (Debian): imagemagick (convert) and icoutils (icotool, to check the result)
#   apt-get install -y --no-install-recommends imagemagick icoutils
# The .ico files are committed; the build does not run this script.
set -euo pipefail
cd "$(dirname "$0")"

for size in 32 64; do
    # A 256-colour icon has no partial transparency, only a mask: a pixel at least half opaque
    # is shown, the rest is not. Without +dither ImageMagick nudges colours it need not change.
    convert "quillmark-$size.png" -channel A -threshold 50% +channel +dither -type PaletteAlpha \
        "quillmark-$size.ico"
    expected="--icon --index=1 --width=$size --height=$size --bit-depth=8 --palette-size=256"
    listed=$(icotool -l "quillmark-$size.ico" 2>/dev/null)
    if [ "$listed" != "$expected" ]; then
        echo "quillmark-$size.ico is not one ${size}x$size 256-colour image: $listed" >&2
        exit 1
    fi
done
