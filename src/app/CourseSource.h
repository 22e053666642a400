#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

// The spreadsheet a course is made from: CSV or TSV in UTF-8, a header row, then one flashcard
// a row in the columns group id, group name, word, translation, sentence, sentence translation,
// comment. Empty cells are allowed; a group's name may be given on its first row only.

struct TCourseCard {
    int Line = 0; // source line where the card's row starts, for messages
    qint32 GroupId = 0;
    QString WordOrg;
    QString WordTranslate;
    QString SentenceOrg;
    QString SentenceTranslate;
    QString Comment;
};

struct TCourseGroup {
    qint32 Id = 0;
    QString Name;
};

struct TCourseSource {
    // In row order; a card's flashcard number is its position plus one.
    std::vector<TCourseCard> Cards;
    // In order of first appearance.
    std::vector<TCourseGroup> Groups;
};

// The columns of a course row, in order.
constexpr int CourseColumnCount = 7;
// Longest text of a cell: what the program's workbook reader takes in one piece.
constexpr int MaxCourseTextLength = 4000;
// Flashcards a workbook sheet holds below its header row.
constexpr int MaxCourseCards = 65535;

// One record of delimited text: its fields and the line it starts on (1-based).
struct TDelimitedRecord {
    int Line = 0;
    QStringList Fields;
};

// Splits text in the CSV manner: fields separated by ASeparator, records by CR LF, LF or CR;
// a field in double quotes may hold separators, line breaks (kept as LF) and doubled quotes.
// Throws ELernadoError for a quote left open.
std::vector<TDelimitedRecord> ParseDelimited(const QString& AText, QChar ASeparator);

// The separator of a source: a tab for .tsv and .tab files; otherwise whichever of comma,
// semicolon and tab occurs most often in the header line (spreadsheets in Polish use semicolons).
QChar DetectSeparator(const QString& AFileName, const QString& AText);

// Reads and checks a whole source. Every bad row is reported at once, with its line number, in
// one ELernadoError; nothing is returned then.
TCourseSource ParseCourseSource(const QByteArray& AData, const QString& AFileName);
TCourseSource ReadCourseSource(const QString& AFileName);
