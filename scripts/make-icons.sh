#!/usr/bin/env bash
# Renders every SVG drawing below Resources/ to the PNG beside it (at the size
# the drawing declares) and builds the program icon Resources/Vaultwise.ico
# from the 64-pixel program picture. The PNGs and the icon are committed, so
# building the program does not need this script; run it after changing a
# drawing. Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")/../Resources"

for tool in rsvg-convert convert; do
    command -v "$tool" >/dev/null || { echo "make-icons: $tool is missing" >&2; exit 1; }
done

find . -name '*.svg' -print0 | while IFS= read -r -d '' svg; do
    rsvg-convert --format=png --output="${svg%.svg}.png" "$svg"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(16 24 32 48 64)
for size in "${sizes[@]}"; do
    rsvg-convert --format=png --width="$size" --height="$size" \
        --output="$work/icon-$size.png" vaultwise-64px.svg
done
files=()
for size in "${sizes[@]}"; do files+=("$work/icon-$size.png"); done
convert "${files[@]}" Vaultwise.ico
