#!/usr/bin/python3
"""Builds the demo course from course.csv: db.dat, the recordings in mp3/ and img/header.png.

Usage: make_demo.py --tool PATH_TO_LERNADO_TOOL [--source course.csv] [--out DIR]

Needs Debian's python3-xlwt, espeak-ng, lame, ffmpeg and fonts-dejavu-core. Safe to run again:
recordings whose text, voice and format have not changed are kept (mp3/.sources.json remembers
what each file was made from), and db.dat is replaced only once the new one reads back.
"""

import argparse
import csv
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

import xlwt

TITLE = "Lernado CD – angielski dla początkujących"
SUBTITLE = "angielski dla początkujących – słówka, zdania i nagrania"
INTRO = "Witaj w kursie Lernado CD. Angielski dla początkujących."
OUTRO = "To już koniec nagrania. Dziękujemy i do usłyszenia!"
PICTURE = "img/header.png"
FOREIGN_VOICE = "en"
NATIVE_VOICE = "pl"
SPEED = 150  # words per minute: a little slower than espeak-ng's default, for learners
SAMPLE_RATE = 22050
BITRATE = 32
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# MPEG-2 layer III frames at 22050 Hz carry 576 samples each.
FRAME_SAMPLES = 576

WORDS_CAPTIONS = ["Nr", "Grupa", "Słowo", "Tłumaczenie", "Zdanie", "Tłumaczenie zdania", "",
                  "Nagranie słowa", "Nagranie zdania", "Nagranie tłumaczenia",
                  "Nagranie tłumaczenia zdania", "Nagranie komentarza", "Komentarz"]


def log(text):
    print(text, flush=True)


def read_course(path):
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f))
    if not rows:
        sys.exit(f"{path}: empty file")
    cards, groups = [], {}
    for line, row in enumerate(rows[1:], start=2):
        if not any(cell.strip() for cell in row):
            continue
        row = [cell.strip() for cell in row] + [""] * (7 - len(row))
        if len(row) > 7:
            sys.exit(f"{path}:{line}: more than 7 columns")
        gid, gname, word, translation, sentence, sentence_tr, comment = row
        if not gid.isdigit() or int(gid) <= 0:
            sys.exit(f"{path}:{line}: group id must be a positive whole number, not {gid!r}")
        gid = int(gid)
        if gid in groups and gname and groups[gid] != gname:
            sys.exit(f"{path}:{line}: group {gid} already named {groups[gid]!r}")
        groups.setdefault(gid, gname)
        if not groups[gid]:
            groups[gid] = gname
        if not word:
            sys.exit(f"{path}:{line}: the word is empty")
        cards.append(dict(id=len(cards) + 1, group=gid, word=word, translation=translation,
                          sentence=sentence, sentence_tr=sentence_tr, comment=comment))
    return cards, groups


def recordings(card):
    """(recording name, text, voice) of each text of a card; the name is empty for an empty text."""
    stem = f"{card['id']:04d}"
    items = [("w", card["word"], FOREIGN_VOICE), ("s", card["sentence"], FOREIGN_VOICE),
             ("wt", card["translation"], NATIVE_VOICE), ("st", card["sentence_tr"], NATIVE_VOICE),
             ("c", card["comment"], NATIVE_VOICE)]
    return [(f"{stem}_{suffix}" if text else "", text, voice) for suffix, text, voice in items]


def write_workbook(path, cards, groups):
    book = xlwt.Workbook(encoding="utf-8")
    words = book.add_sheet("Arkusz1")
    for col, caption in enumerate(WORDS_CAPTIONS):
        words.write(0, col, caption)
    for r, card in enumerate(cards, start=1):
        w, s, wt, st, c = [name for name, _, _ in recordings(card)]
        values = [card["id"], card["group"], card["word"], card["translation"], card["sentence"],
                  card["sentence_tr"], "", w, s, wt, st, c, card["comment"]]
        for col, value in enumerate(values):
            if value != "":
                words.write(r, col, value)
    sheet = book.add_sheet("Arkusz2")
    sheet.write(0, 0, "Id")
    sheet.write(0, 1, "Nazwa grupy")
    for r, (gid, name) in enumerate(sorted(groups.items()), start=1):
        sheet.write(r, 0, gid)
        sheet.write(r, 1, name)
    config = book.add_sheet("Arkusz3")
    settings = [("Klucz", "Opis", "Wartość"),
                ("0", "Wersja bazy danych", "2.0"),
                ("1", "Tytuł okna", TITLE),
                ("2", "Obrazek nagłówka", PICTURE),
                ("3", "Zdania (TAK/NIE)", "TAK"),
                ("4", "Tłumaczenia zdań (TAK/NIE)", "TAK")]
    for r, row in enumerate(settings):
        for col, value in enumerate(row):
            config.write(r, col, value)
    book.save(path)


def run(args, **kwargs):
    subprocess.run(args, check=True, **kwargs)


def encode_speech(text, voice, target, workdir):
    wav = os.path.join(workdir, "speech.wav")
    run(["espeak-ng", "-v", voice, "-s", str(SPEED), "-w", wav, text])
    encode_mp3(wav, target, workdir)


def encode_mp3(wav, target, workdir):
    # No Info frame (-t): recordings are joined byte for byte into lessons, so each file is
    # nothing but plain CBR audio frames.
    tmp = os.path.join(workdir, "out.mp3")
    run(["lame", "--quiet", "-t", "--cbr", "-b", str(BITRATE), "-m", "m",
         "--resample", str(SAMPLE_RATE / 1000), wav, tmp])
    shutil.move(tmp, target)


def mpeg_frames(data):
    """Splits a bare MPEG audio stream into its frames (MPEG-2 layer III only)."""
    bitrates = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]
    rates = [22050, 24000, 16000]
    frames, pos = [], 0
    while pos + 4 <= len(data):
        h = int.from_bytes(data[pos:pos + 4], "big")
        if (h >> 21) != 0x7FF or ((h >> 19) & 3) != 2 or ((h >> 17) & 3) != 1:
            raise ValueError(f"no MPEG-2 layer III frame at byte {pos}")
        size = 72000 * bitrates[(h >> 12) & 15] // rates[(h >> 10) & 3] + ((h >> 9) & 1)
        frames.append(data[pos:pos + size])
        pos += size
    return frames


def make_silences(target_dir, workdir):
    """Writes 000001s.mp3 … 000010s.mp3, each cut from one encoded silence to the frame count
    nearest its length, so that it measures 1–10 s within half a frame."""
    wav = os.path.join(workdir, "silence.wav")
    run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         f"anullsrc=r={SAMPLE_RATE}:cl=mono", "-t", "12", "-c:a", "pcm_s16le", wav])
    mp3 = os.path.join(workdir, "silence.mp3")
    encode_mp3(wav, mp3, workdir)
    with open(mp3, "rb") as f:
        frames = mpeg_frames(f.read())
    for seconds in range(1, 11):
        count = round(seconds * SAMPLE_RATE / FRAME_SAMPLES)
        with open(os.path.join(target_dir, f"{seconds:06d}s.mp3"), "wb") as f:
            f.write(b"".join(frames[:count]))


def make_picture(target, workdir):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    title_file = os.path.join(workdir, "title.txt")
    with open(title_file, "w", encoding="utf-8") as f:
        f.write(SUBTITLE)
    name_file = os.path.join(workdir, "name.txt")
    with open(name_file, "w", encoding="utf-8") as f:
        f.write("Lernado CD")
    draw = (f"drawtext=fontfile={FONT}:textfile={name_file}:fontsize=30:fontcolor=white:x=18:y=39-ascent,"
            f"drawtext=fontfile={FONT}:textfile={title_file}:fontsize=20:fontcolor=0xDDE6F7:x=232:y=39-ascent")
    tmp = os.path.join(workdir, "header.png")
    run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=0x163F9C:s=1400x56",
         "-vf", draw, "-frames:v", "1", "-pix_fmt", "rgb24", tmp])
    shutil.move(tmp, target)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="the lernado-tool program")
    parser.add_argument("--source", default=os.path.join(here, "course.csv"))
    parser.add_argument("--out", default=here)
    args = parser.parse_args()

    cards, groups = read_course(args.source)
    log(f"{len(cards)} flashcards in {len(groups)} groups from {args.source}")
    mp3_dir = os.path.join(args.out, "mp3")
    os.makedirs(mp3_dir, exist_ok=True)
    state_file = os.path.join(mp3_dir, ".sources.json")
    try:
        with open(state_file, encoding="utf-8") as f:
            state = json.load(f)
    except (OSError, ValueError):
        state = {}

    with tempfile.TemporaryDirectory() as workdir:
        speech = [(f"{name}.mp3", text, voice) for card in cards
                  for name, text, voice in recordings(card) if name]
        speech += [("000123.mp3", INTRO, NATIVE_VOICE), ("100123.mp3", OUTRO, NATIVE_VOICE)]
        made = 0
        for n, (name, text, voice) in enumerate(speech, start=1):
            key = hashlib.sha256(f"{voice}|{SPEED}|{SAMPLE_RATE}|{BITRATE}|{text}".encode()).hexdigest()
            target = os.path.join(mp3_dir, name)
            if state.get(name) == key and os.path.isfile(target):
                continue
            encode_speech(text, voice, target, workdir)
            state[name] = key
            made += 1
            log(f"[{n}/{len(speech)}] {name}: {text}")
            # Saved as we go, so an interrupted run resumes where it stopped.
            with open(state_file + ".tmp", "w", encoding="utf-8") as f:
                json.dump(state, f, ensure_ascii=False, indent=0, sort_keys=True)
            os.replace(state_file + ".tmp", state_file)
        log(f"recordings: {made} made, {len(speech) - made} kept")

        wanted = {name for name, _, _ in speech} | {f"{s:06d}s.mp3" for s in range(1, 11)}
        for name in sorted(os.listdir(mp3_dir)):
            if name.endswith(".mp3") and name not in wanted:
                os.remove(os.path.join(mp3_dir, name))
                log(f"removed stale {name}")

        make_silences(mp3_dir, workdir)
        log("silence recordings 000001s.mp3 … 000010s.mp3 written")
        make_picture(os.path.join(args.out, PICTURE), workdir)
        log(f"{PICTURE} written")

        xls = os.path.join(workdir, "course.xls")
        write_workbook(xls, cards, groups)
        # Encoded beside the old db.dat and checked by reading it back like the program does;
        # only then does it take the old one's place.
        check_dir = os.path.join(workdir, "check")
        os.makedirs(os.path.join(check_dir, "img"))
        shutil.copy(os.path.join(args.out, PICTURE), os.path.join(check_dir, PICTURE))
        run([args.tool, "db", "encode", xls, os.path.join(check_dir, "db.dat")])
        shown = subprocess.run([args.tool, "course", "show", check_dir, "--json"], check=True,
                               capture_output=True, text=True).stdout
        back = json.loads(shown)
        if len(back["cards"]) != len(cards) or back["config"]["title"] != TITLE:
            sys.exit("the encoded workbook does not read back as written")
        for card, row in zip(cards, back["cards"]):
            if (row["Id"], row["GroupId"], row["WordOrg"], row["WordTranslate"], row["SentenceOrg"],
                    row["SentenceTranslate"], row["Comment"]) != (
                    card["id"], card["group"], card["word"], card["translation"], card["sentence"],
                    card["sentence_tr"], card["comment"]):
                sys.exit(f"flashcard {card['id']} reads back differently: {row}")
        tmp_db = os.path.join(args.out, "db.dat.tmp")
        shutil.copy(os.path.join(check_dir, "db.dat"), tmp_db)
        os.replace(tmp_db, os.path.join(args.out, "db.dat"))
        log(f"db.dat written and read back: {len(back['cards'])} flashcards, "
            f"{len(back['groups']) - 1} groups")


if __name__ == "__main__":
    main()
