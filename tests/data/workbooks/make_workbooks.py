#!/usr/bin/python3
"""Writes the small Excel 97 workbooks the start-up and loading tests read (python3-xlwt).

Run from this folder with Debian's Python: /usr/bin/python3 make_workbooks.py. The .xls files are committed; rerun after a change.
"""
import xlwt

V2_HEADER = ["Nr", "Grupa", "Słówko", "Tłumaczenie", "Zdanie", "Tłumaczenie zdania", "-",
             "mp3 słówka", "mp3 zdania", "mp3 tłumaczenia", "mp3 tłum. zdania", "mp3 komentarza", "Komentarz"]
V1_HEADER = ["Nr", "Grupa", "Słówko", "-", "mp3 słówka", "Tłumaczenie", "mp3 tłumaczenia", "Zdanie",
             "mp3 zdania", "Tłumaczenie zdania", "mp3 tłum. zdania"]

GROUPS = [[1, "Jedzenie"], [2, "Podróże"], [3, "Dom"]]


def v2_row(n, group, word, translation, sentence="", sentence_pl="", comment=""):
    tag = "%04d" % n
    return [n, group, word, translation, sentence, sentence_pl, "",
            tag + "_w", tag + "_s" if sentence else "", tag + "_t", tag + "_st" if sentence_pl else "",
            tag + "_c" if comment else "", comment]


V2_WORDS = [
    v2_row(1, 1, "apple", "jabłko", "I eat an apple.", "Jem jabłko.", "policzalne"),
    v2_row(2, 1, "bread", "chleb", "Fresh bread smells good.", "Świeży chleb ładnie pachnie."),
    v2_row(3, 2, "ticket", "bilet", "Show me your ticket.", "Pokaż mi swój bilet."),
    v2_row(4, 2, "train", "pociąg", "The train is late.", "Pociąg jest spóźniony."),
    v2_row(5, 3, "chair", "krzesło", "", "", ""),
    v2_row(6, 1, "cheese", "ser", "Cheese with wine.", "Ser z winem."),
]

CONFIG_V2 = [["0", "wersja", "2.0"], ["1", "tytuł", "Kurs testowy"], ["2", "obrazek", "img/header.png"],
             ["3", "zdania", "TAK"], ["4", "tłumaczenia zdań", "TAK"]]


def sheet(book, name, header, rows):
    s = book.add_sheet(name)
    for c, v in enumerate(header):
        s.write(0, c, v)
    for r, row in enumerate(rows, start=1):
        for c, v in enumerate(row):
            # None writes a blank cell: formatted but empty, as trailing rows of real sheets are.
            s.write(r, c, v)
    return s


def workbook(name, words, groups=GROUPS, config=CONFIG_V2, header=V2_HEADER, skip=()):
    book = xlwt.Workbook(encoding="utf-8")
    if "Arkusz1" not in skip:
        sheet(book, "Arkusz1", header, words)
    if "Arkusz2" not in skip:
        sheet(book, "Arkusz2", ["Id", "Nazwa"], groups)
    if "Arkusz3" not in skip:
        sheet(book, "Arkusz3", ["Klucz", "Opis", "Wartość"], config)
    book.save(name)


def with_version(value):
    return [["0", "wersja", value]] + CONFIG_V2[1:]


workbook("course_v2.xls", V2_WORDS)

# Version 1 layout, no "0" row, no "3"/"4" rows, no picture, no title.
V1_WORDS = [
    [1, 1, "dog", "", "v1_0001_w", "pies", "v1_0001_t", "A dog barks.", "v1_0001_s", "Pies szczeka.", "v1_0001_st"],
    [2, 1, "cat", "", "v1_0002_w", "kot", "v1_0002_t", "", "", "", ""],
    [3, 2, "sun", "", "v1_0003_w", "słońce", "v1_0003_t", "The sun shines.", "v1_0003_s", "Słońce świeci.", "v1_0003_st"],
]
workbook("course_v1.xls", V1_WORDS, groups=[[1, "Zwierzęta"], [2, "Pogoda"]], config=[], header=V1_HEADER)

# Odd rows: ids 0, negative and empty are skipped; a group that comes back opens a second
# entry; a group missing from the groups sheet has an empty name; numbers typed as text;
# trailing empty rows.
ODD = [
    v2_row(10, 1, "one", "jeden"),
    [0, 1, "zero row", "skip"] + [""] * 9,
    [-5, 1, "negative", "skip"] + [""] * 9,
    ["", 1, "empty id", "skip"] + [""] * 9,
    v2_row(11, 1, "two", "dwa"),
    v2_row(12, 9, "nine", "dziewięć"),
    v2_row(13, 1, "three", "trzy"),
    ["14", "2", 2.5, 7] + [""] * 9,
    [None] * 13,
    [None] * 13,
]
workbook("course_odd.xls", ODD, config=[["0", "", "2.0"], ["3", "", "tak"], ["4", "", "Tak"], ["9", "", "ignored"],
                                        ["1", "", "Pierwszy"], ["1", "", "Drugi tytuł"]])

workbook("course_empty.xls", [], config=[["0", "", "2.0"]])

for tag, value in [("2", "2"), ("200", "2.00"), ("10", "1.0")]:
    workbook("version_%s.xls" % tag, V2_WORDS, config=with_version(value))

workbook("no_words_sheet.xls", V2_WORDS, skip=("Arkusz1",))
workbook("few_columns.xls", [row[:6] for row in V2_WORDS], header=V2_HEADER[:6])
workbook("bad_id.xls", [V2_WORDS[0], ["abc"] + V2_WORDS[1][1:]])
workbook("missing_picture.xls", V2_WORDS, config=[["0", "", "2.0"], ["2", "", "img/nowhere.png"]])
