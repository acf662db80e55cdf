#!/bin/sh
# Squeeze the PNG files of thdata/images (lossless; needs optipng).
set -e
dir="${1:-$(dirname "$0")/../../thdata/images}"
for f in "$dir"/*.png; do
    optipng -quiet -o5 -strip all "$f"
done
