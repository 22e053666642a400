#!/usr/bin/env bash
# Times `lernado-tool mp3info --json` over 1,000 MP3 files in one process next to `mediainfo` over
# the same files in one process, and prints both times and their ratio (mediainfo / mp3info).
#
# Usage: bench/mp3info_vs_mediainfo.sh [LERNADO_TOOL]
#   LERNADO_TOOL defaults to the release build (cmake --preset release &&
#   cmake --build --preset release --target lernado-tool). COUNT=n changes the number of files,
#   RUNS=n the number of timed runs of each program (the best run counts).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
tool="${1:-$root/build/release/bin/lernado-tool}"
count="${COUNT:-1000}"
runs="${RUNS:-5}"

if [ ! -x "$tool" ]; then
  echo "lernado-tool not found at $tool; build the release preset first" >&2
  exit 2
fi
if ! command -v mediainfo > /dev/null; then
  echo "mediainfo is not installed (see scripts/setup)" >&2
  exit 2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Copies of the small lame files of the tests, in turn.
sources=("$root"/tests/data/mp3/*.mp3)
for ((i = 0; i < count; i++)); do
  cp "${sources[i % ${#sources[@]}]}" "$work/$(printf '%05d' "$i").mp3"
done
files=("$work"/*.mp3)
# Both programs read from the page cache, not from the disk.
cat "${files[@]}" > /dev/null

lines="$("$tool" mp3info --json "${files[@]}" | wc -l)"
if [ "$lines" -ne "$count" ]; then
  echo "mp3info printed $lines lines for $count files" >&2
  exit 1
fi

# Best of $runs wall-clock runs, in seconds.
best_time() {
  local best="" start end elapsed
  for ((r = 0; r < runs; r++)); do
    start="$(date +%s.%N)"
    "$@" > /dev/null 2>&1
    end="$(date +%s.%N)"
    elapsed="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')"
    if [ -z "$best" ] || awk -v e="$elapsed" -v b="$best" 'BEGIN { exit !(e < b) }'; then
      best="$elapsed"
    fi
  done
  echo "$best"
}

if command -v hyperfine > /dev/null; then
  hyperfine --warmup 1 --runs "$runs" -N \
    "$tool mp3info --json ${files[*]}" "mediainfo ${files[*]}" --export-json "$work/hyperfine.json" > /dev/null
  read -r ours theirs < <(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(min(r[0]["times"]), min(r[1]["times"]))' "$work/hyperfine.json")
else
  ours="$(best_time "$tool" mp3info --json "${files[@]}")"
  theirs="$(best_time mediainfo "${files[@]}")"
fi

awk -v n="$count" -v ours="$ours" -v theirs="$theirs" 'BEGIN {
  printf "files:                 %d\n", n
  printf "lernado-tool mp3info:  %.3f s  (%.1f us per file)\n", ours, ours / n * 1e6
  printf "mediainfo:             %.3f s  (%.1f us per file)\n", theirs, theirs / n * 1e6
  printf "ratio mediainfo / mp3info: %.1f\n", theirs / ours
}'
