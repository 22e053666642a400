#pragma once

#include <QString>
#include <QStringList>

// The ISO 639-2 three-letter language codes, terminology and bibliographic forms both, in
// alphabetical order of the code, for callers that offer a choice of language for comments and
// lyrics. LanguageNameList holds each code's English name at the same position.
const QStringList& LanguageCodeList();
const QStringList& LanguageNameList();
// Positions in the lists, compared without regard to case; -1 when absent. A name shared by the
// two forms of a code finds the first of them.
int LanguageCodeIndex(const QString& ACode);
int LanguageNameIndex(const QString& AName);

// The generated table behind the lists (LanguageCodeData.cpp, written by
// tools/gen_language_codes.py from the iso-codes package).
struct TLanguageCodeRow {
    const char* Code;
    const char* Name;
};
extern const TLanguageCodeRow LanguageCodeData[];
extern const int LanguageCodeDataCount;
