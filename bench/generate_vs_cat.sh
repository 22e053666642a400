#!/usr/bin/env bash
# Times `lernado-tool generate` of an 85-flashcard lesson with sentences, sentence translations and
# comments next to `cat` of exactly the same file list, and prints both times and their ratio
# (generate / cat). The course is spoken by lernado-tool course build from
# tests/data/course/lesson.csv (espeak-ng and LAME, about 20 s the first time).
#
# Usage: bench/generate_vs_cat.sh [LERNADO_TOOL]
#   LERNADO_TOOL defaults to the release build (cmake --preset release &&
#   cmake --build --preset release --target lernado-tool). RUNS=n sets the number of timed runs of
#   each (the best run counts); COURSE=DIR keeps the built course there for later runs; PAUSE=n
#   sets every pause (default 3 s, the page's own).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
tool="${1:-$root/build/release/bin/lernado-tool}"
runs="${RUNS:-7}"
pause="${PAUSE:-3}"

if [ ! -x "$tool" ]; then
  echo "lernado-tool not found at $tool; build the release preset first" >&2
  exit 2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
course="${COURSE:-$work/course}"
"$tool" course build "$root/tests/data/course/lesson.csv" --out "$course" > /dev/null

cards="$(seq -s, 1 85)"
generate() {
  "$tool" generate --course "$course" --cards "$cards" --sentence --sentence-translation --comment \
    --pause-between "$pause" --pause-inside "$pause" --sentence-pause "$pause" --lrc --txt \
    -o "$work/lesson.mp3" 2> /dev/null
}
generate

# The same files in the same order, derived again from the course as the generation page does:
# intro and 3 s; per flashcard word, pause, translation, pause, then sentence, sentence
# translation and comment, each followed by the sentence pause; outro. Missing recordings are
# left out with their pause.
"$tool" course show "$course" --json | python3 -c '
import json, os, sys
course, pause = sys.argv[1], int(sys.argv[2])
cards = json.load(sys.stdin)["cards"][:85]
mp3 = os.path.join(course, "mp3")
def add(name, seconds):
    path = os.path.join(mp3, name)
    if not os.path.isfile(path):
        return
    print(path)
    if seconds >= 10:
        print(os.path.join(mp3, "000010s.mp3"))
    if seconds % 10:
        print(os.path.join(mp3, "00000%ds.mp3" % (seconds % 10)))
add("000123.mp3", 3)
for c in cards:
    add(c["WordOrgMP3"], pause)
    add(c["WordTranslateMP3"], pause)
    for key in ("SentenceOrgMP3", "SentenceTranslateMP3", "CommentMP3"):
        add(c[key], pause)
add("100123.mp3", 0)
' "$course" "$pause" > "$work/files.txt"
mapfile -t files < "$work/files.txt"

# The list must be the lesson's: as many recordings as the TXT has lines (BOM and CR LF aside).
recordings="$(grep -cv '/00000[0-9]s\.mp3$\|/000010s\.mp3$' "$work/files.txt")"
lines="$(wc -l < "$work/lesson.txt")"
if [ "$recordings" -ne "$lines" ]; then
  echo "the file list has $recordings recordings, the lesson $lines" >&2
  exit 1
fi
cat "${files[@]}" > "$work/cat.mp3"
echo "files: ${#files[@]}, lesson: $(stat -c %s "$work/lesson.mp3") bytes, cat: $(stat -c %s "$work/cat.mp3") bytes"

best() { # best wall time in seconds of RUNS runs of the command
  local best=""
  for ((i = 0; i < runs; i++)); do
    local start end t
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    t=$(((end - start) / 1000))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}
concatenate() { cat "${files[@]}" > "$work/cat.mp3"; }

t_generate=$(best generate)
t_cat=$(best concatenate)
awk -v g="$t_generate" -v c="$t_cat" 'BEGIN {
  printf "lernado-tool generate: %.1f ms\ncat:                   %.1f ms\nratio generate/cat:    %.2f\n", g / 1000, c / 1000, g / c }'
