#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the PNG sizes of the program icons from their SVG sources
# (hicolor/scalable/apps/*.svg) into hicolor/<size>x<size>/apps/. Run by hand
# after an SVG changes (needs rsvg-convert, Debian package librsvg2-bin) and
# commit the result.
set -euo pipefail
cd "$(dirname "$0")"
for svg in hicolor/scalable/apps/*.svg; do
  name=$(basename "$svg" .svg)
  for size in 16 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$svg" -o "hicolor/${size}x${size}/apps/$name.png"
  done
done
