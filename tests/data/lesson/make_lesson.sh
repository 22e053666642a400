#!/usr/bin/env bash
# Makes the small recordings of the lesson fixture with sox and LAME (run from this folder).
# They mix what real courses hold: an intro with an Info header and an ID3v2 tag, VBR recordings
# (Xing header), CBR ones with and without an Info header, one with an ID3v1 block, and
# the silences beside them. LAME leaves the Info header out where it does not fit in the first
# frame: below 56 kbit/s at 22050 Hz.
set -euo pipefail
tone() { sox -n -r "$1" -c 1 -b 16 "$2" synth "$3" sine "$4" vol 0.3; }
t=$(mktemp -d); trap 'rm -rf "$t"' EXIT

tone 22050 "$t/intro.wav" 1.3 440
lame --quiet -b 64 --tt "Intro" --ta "Lernado" --add-id3v2 "$t/intro.wav" 000123.mp3
tone 22050 "$t/outro.wav" 0.9 330
lame --quiet -b 32 -t "$t/outro.wav" 100123.mp3                    # no Info header

for n in 1 2 3; do
  sox -n -r 22050 -c 1 -b 16 "$t/s$n.wav" trim 0 "$n"
  lame --quiet -b 32 -t "$t/s$n.wav" "00000${n}s.mp3"
done

tone 22050 "$t/w1.wav" 0.7 523
lame --quiet -V 5 "$t/w1.wav" w1.mp3                                # VBR, Xing header
tone 22050 "$t/t1.wav" 0.8 587
lame --quiet -b 64 "$t/t1.wav" t1.mp3                               # CBR with Info header
tone 22050 "$t/w2.wav" 0.6 659
lame --quiet -b 48 -t --id3v1-only --tt "word two" "$t/w2.wav" w2.mp3  # ID3v1 block
tone 22050 "$t/t2.wav" 0.5 698
lame --quiet -V 7 "$t/t2.wav" t2.mp3                                # VBR
tone 22050 "$t/s1x.wav" 1.1 784
lame --quiet -b 56 "$t/s1x.wav" s1.mp3                              # a sentence, Info header
