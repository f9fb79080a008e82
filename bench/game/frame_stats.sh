#!/bin/bash
# Frame rate of the game itself in a window: runs it under its own Xvfb with --frame-stats, pinned to
# the given cores (Xvfb and llvmpipe's threads included), and prints the summary with the machine's
# core count and load.
#
#   bench/game/frame_stats.sh [--cores 0,1] [--quality 0] [--size 1280x720] [--binary PATH]
#                             [--frames-file FILE] [--level MODE N] [--screen NAME] [--last S]
#                             [-- GAME OPTIONS...]
#
# Without game options it drives the test track (bench/game/testtrack_drive.hfs); with --level it
# plays that level's start and drives off (bench/game/level_drive.hfs); pass other game options after
# `--` to measure elsewhere. --screen NAME holds one screen of the menus or of a level's interface
# (bench/game/screens/NAME.hfs; those of a level run in hill 1) and implies --last 5.
# --last S also prints the summary of the last S seconds before the script quits, the time the
# script holds its screen, apart from the way there.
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
screen=""
last=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --quality) quality="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --frames-file) frames="$2"; shift 2 ;;
    --level) level=("$2" "$3"); shift 3 ;;
    --screen) screen="$2"; shift 2 ;;
    --last) last="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
game=("$@")
if [[ -n "$screen" ]]; then
  [[ -f "$here/screens/$screen.hfs" ]] || { echo "no screen $screen in $here/screens" >&2; exit 2; }
  [[ -z "$last" ]] && last=5
  case "$screen" in
    intro|pause|fail|complete) level=(hill 1) ;;
  esac
  game=(--script "$here/screens/$screen.hfs" "${game[@]}")
  [[ ${#level[@]} -gt 0 ]] && game=(--level "${level[@]}" "${game[@]}")
elif [[ ${#level[@]} -gt 0 ]]; then
  game=(--level "${level[@]}" --script "$here/level_drive.hfs" "${game[@]}")
elif [[ ${#game[@]} -eq 0 ]]; then
  game=(--scene TestTrack --script "$here/testtrack_drive.hfs")
fi
data="$(mktemp -d /tmp/hf-frame-stats.XXXXXX)"
trap 'rm -rf "$data"' EXIT
[[ -z "$frames" ]] && frames="$data/frames.txt"
echo "machine: $(nproc) cores${screen:+, screen $screen}, load$(uptime | sed 's/.*load average//'); pinned to cores $cores; quality $quality; $size"
TIMEFORMAT="%U %S"
cpu=$( { time taskset -c "$cores" xvfb-run -a -s "-screen 0 ${size}x24 -noreset" \
  "$binary" --window "$size" --quality "$quality" --fps-cap 0 --mute --data-dir "$data" --content-dir "$root/content" \
  --frame-stats "$frames" "${game[@]}" > "$data/log.txt" 2>&1 || echo "the game exited with $?" >> "$data/log.txt"; } 2>&1 )
grep -E "Frame stats|cannot|Cannot|:[0-9]+: |exited with" "$data/log.txt" || true
count=$(grep -vc '^#' "$frames" || true)
if [[ "$count" -gt 0 ]]; then
  awk -v c="$cpu" -v n="$count" 'BEGIN { split(c, t, " "); printf "CPU: %.2f ms a frame over %d frames (%.1f s user+sys)\n", (t[1] + t[2]) * 1000 / n, n, t[1] + t[2] }'
fi
if [[ -n "$last" && "$count" -gt 0 ]]; then
  # The frames of the last S seconds, leaving out the very last one (the quit).
  grep -v '^#' "$frames" | awk '{ print $1 }' | tac | tail -n +2 |
    awk -v s="$last" '{ total += $1 / 1000; print; if (total >= s) exit }' | sort -n | awk '
    { ms[++n] = $1; total += $1 / 1000 }
    END {
      if (n == 0) { print "last: no frames"; exit }
      r50 = int(0.5 * n + 0.999999); r95 = int(0.95 * n + 0.999999); r99 = int(0.99 * n + 0.999999)
      printf "last %.1f s: frames %d, median %.2f ms, 95th %.2f ms, 99th %.2f ms, %.1f fps\n", total, n, ms[r50], ms[r95], ms[r99], n / total
    }'
fi
