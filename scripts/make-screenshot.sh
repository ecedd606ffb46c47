#!/usr/bin/env bash
# Re-makes examples/calculator.png: the calculator example on a private Xvfb
# display, after its "+" button was pressed, captured with ImageMagick's import.
#   bash scripts/make-screenshot.sh [path/to/velmora]
set -euo pipefail
cd "$(dirname "$0")/.."
velmora="$(realpath "${1:-build/velmora}")"
work="$(mktemp -d)"
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb :77 -screen 0 320x220x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
# Wait until the display answers.
for _ in $(seq 100); do DISPLAY=:77 xdpyinfo > /dev/null 2>&1 && break; sleep 0.05; done
# A driver that presses "+" once the window is up.
{
  printf 'タイマー９９の時間は、500\n'
  printf '手順は　タイマー９９が時間になった\n'
  printf '　タイマー９９の時間は、0\n'
  printf '　ボタン１をクリック\n'
  printf '終わり\n'
  cat examples/calculator.vel
} > "$work/driven.vel"
# Console mode: the answer goes to standard output, the window to the display.
# Photograph it once the answer is there, then stop the run.
DISPLAY=:77 XDG_RUNTIME_DIR="$work" VELMORA_SETTINGS_FILE="$work/s.qrf" \
  "$velmora" --console "$work/driven.vel" > "$work/out.txt" 2>&1 &
run=$!
for _ in $(seq 200); do grep -q '足し算' "$work/out.txt" 2>/dev/null && break; sleep 0.05; done
DISPLAY=:77 import -window root -crop 270x170+0+0 +repage "$work/shot.png"
kill "$run" 2>/dev/null || true
cp "$work/shot.png" examples/calculator.png
echo "examples/calculator.png written"
