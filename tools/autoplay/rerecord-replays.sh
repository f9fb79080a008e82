#!/bin/sh
# Records the regression replays of tests/autoplay/replays again, one per mode, with the automated
# driver: run it after changing one of their level files (or the tractor's behaviour) and commit the
# replays with that change. Usage: tools/autoplay/rerecord-replays.sh [BUILD_DIR] (default: build).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build"}
game="$build/src/app/haulfield"
out="$root/tests/autoplay/replays"
mkdir -p "$out"
# One level per mode that the driver completes; the seed is fixed so that a re-recording of an
# unchanged level writes the same file.
for level in "hill 1" "offroad 1" "city 1" "bumpy 1"; do
  set -- $level
  file="$out/$1-$(printf %02d "$2").replay"
  "$game" --headless --content-dir "$root/content" --seed 1 --autoplay "$1" "$2" --record "$file" > /dev/null 2>&1
  echo "recorded $file"
done
