#!/usr/bin/env bash
# Re-renders the PNG icons from desktop/icons/velmora.svg (rsvg-convert from
# librsvg2-bin) at the sizes the desktop theme installs.
set -euo pipefail
cd "$(dirname "$0")/../desktop/icons"
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" velmora.svg -o "velmora-$size.png"
done
echo "icons written"
