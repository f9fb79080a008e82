#!/usr/bin/env bash
# Renders the game's icon from its own tractor and writes dist/icons/haulfield-{64,128,256}.png.
#   dist/make-icons.sh [BUILD_DIR]   (default build; needs xvfb-run, as the tests do)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target haulfield hf_make_icon
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for grey in 0 1; do
  SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' \
    "$build/src/app/haulfield" --scene TractorIcon --window 1024x1024 --mute --data-dir "$tmp/data" \
    --set icon.backdrop=$grey --screenshot-after 0.5 "$tmp/over-$grey.png" --seconds 1
done
"$build/dist/hf_make_icon" "$tmp/over-0.png" "$tmp/over-1.png" dist/icons/haulfield 64 128 256
