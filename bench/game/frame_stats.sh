#!/bin/bash
# Frame rate of the game itself in a window: runs it under its own Xvfb with --frame-stats, pinned to
# the given cores (Xvfb and llvmpipe's threads included), and prints the summary with the machine's
# core count and load.
#
#   bench/game/frame_stats.sh [--cores 0,1] [--quality 0] [--size 1280x720] [--binary PATH]
#                             [--frames-file FILE] [--level MODE N] [-- GAME OPTIONS...]
#
# Without game options it drives the test track (bench/game/testtrack_drive.hfs); with --level it
# plays that level's start and drives off (bench/game/level_drive.hfs); pass other game options after
# `--` to measure elsewhere.
#
# On a shared machine the wall-clock figures rise with the load of other programs on the same cores;
# the CPU time per frame (game, its driver threads and the X server together, start-up included)
# does much less, so it is printed too.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cores="0,1"
quality=0
size="1280x720"
binary="$root/build/src/app/haulfield"
frames=""
level=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --quality) quality="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --frames-file) frames="$2"; shift 2 ;;
    --level) level=("$2" "$3"); shift 3 ;;
    --) shift; break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
game=("$@")
if [[ ${#level[@]} -gt 0 ]]; then
  game=(--level "${level[@]}" --script "$here/level_drive.hfs" "${game[@]}")
elif [[ ${#game[@]} -eq 0 ]]; then
  game=(--scene TestTrack --script "$here/testtrack_drive.hfs")
fi
data="$(mktemp -d /tmp/hf-frame-stats.XXXXXX)"
trap 'rm -rf "$data"' EXIT
[[ -z "$frames" ]] && frames="$data/frames.txt"
echo "machine: $(nproc) cores, load$(uptime | sed 's/.*load average//'); pinned to cores $cores; quality $quality; $size"
TIMEFORMAT="%U %S"
cpu=$( { time taskset -c "$cores" xvfb-run -a -s "-screen 0 ${size}x24 -noreset" \
  "$binary" --window "$size" --quality "$quality" --fps-cap 0 --mute --data-dir "$data" --content-dir "$root/content" \
  --frame-stats "$frames" "${game[@]}" > "$data/log.txt" 2>&1 ; } 2>&1 )
grep -E "Frame stats|cannot|Cannot|:[0-9]+: " "$data/log.txt" || true
count=$(grep -vc '^#' "$frames" || true)
if [[ "$count" -gt 0 ]]; then
  awk -v c="$cpu" -v n="$count" 'BEGIN { split(c, t, " "); printf "CPU: %.2f ms a frame over %d frames (%.1f s user+sys)\n", (t[1] + t[2]) * 1000 / n, n, t[1] + t[2] }'
fi
