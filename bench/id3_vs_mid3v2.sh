#!/usr/bin/env bash
# Times an ID3v2 update of a 50 MB recording by lernado-tool and by mutagen's mid3v2, in place
# (the old tag has room) and as a rewrite (the old tag has no padding, so the audio moves), and
# prints the ratios (ours / mid3v2; below 1 means we are faster).
# Usage: bench/id3_vs_mid3v2.sh [LERNADO_TOOL] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build/release/bin/lernado-tool}
runs=${2:-5}
command -v mid3v2 >/dev/null || { echo "mid3v2 (python3-mutagen) is missing" >&2; exit 1; }
[ -x "$tool" ] || { echo "$tool is missing; build the release preset first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work

# 50 MB of audio behind a 2.3 tag, made once: without padding (every update moves the audio) and
# with 2 KiB of padding (an update fits in place).
python3 - "$work" <<'PY'
import sys, random
random.seed(1)
frame_payload = bytes(random.getrandbits(8) for _ in range(413))
title = b"\x00Lekcja"
frame = b"TIT2" + len(title).to_bytes(4, "big") + b"\x00\x00" + title
for name, padding in (("base.mp3", 0), ("padded.mp3", 2048)):
    size = len(frame) + padding
    header = b"ID3\x03\x00\x00" + bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    with open(sys.argv[1] + "/" + name, "wb") as f:
        f.write(header + frame + bytes(padding))
        for _ in range(50 * 1024 * 1024 // 417):
            f.write(b"\xff\xfb\x90\x00" + frame_payload)
PY

now() { date +%s%N; }
# seconds of the fastest of $runs runs of "$@" on a fresh copy of $1 made by $prepare
best=""
measure() {
    local prepare=$1; shift
    local fastest=""
    for _ in $(seq "$runs"); do
        $prepare
        sync
        local start end
        start=$(now)
        "$@" >/dev/null
        end=$(now)
        local took=$((end - start))
        if [ -z "$fastest" ] || [ "$took" -lt "$fastest" ]; then fastest=$took; fi
    done
    best=$(awk -v ns="$fastest" 'BEGIN { printf "%.4f", ns / 1e9 }')
}

fresh() { cp "$work/base.mp3" "$work/f.mp3"; }
padded() { cp "$work/padded.mp3" "$work/f.mp3"; }

ours_args=(--title "Lekcja 2" --artist "Lernado" --album "Angielski" --genre "Speech" --year 2012)
mid_args=(-t "Lekcja 2" -a "Lernado" -A "Angielski" -g "Speech" -y 2012)

measure padded "$tool" id3 set "$work/f.mp3" "${ours_args[@]}"; ours_in_place=$best
measure padded mid3v2 "${mid_args[@]}" "$work/f.mp3"; mid_in_place=$best
measure fresh "$tool" id3 set "$work/f.mp3" "${ours_args[@]}"; ours_rewrite=$best
measure fresh mid3v2 "${mid_args[@]}" "$work/f.mp3"; mid_rewrite=$best

printf "%-10s %12s %12s %8s\n" "case" "lernado (s)" "mid3v2 (s)" "ratio"
awk -v a="$ours_in_place" -v b="$mid_in_place" 'BEGIN { printf "%-10s %12.4f %12.4f %8.2f\n", "in place", a, b, a / b }'
awk -v a="$ours_rewrite" -v b="$mid_rewrite" 'BEGIN { printf "%-10s %12.4f %12.4f %8.2f\n", "rewrite", a, b, a / b }'
