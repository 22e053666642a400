/*
 * Builds the code and name lists once each from the generated table in its row order, so a code
 * and its name share a position; lookups scan linearly, ignoring case, and return the first match
 * or -1.
 */
#include "audio/LanguageCodes.h"

namespace {

QStringList Column(bool ANames)
{
    QStringList list;
    list.reserve(LanguageCodeDataCount);
    for (int i = 0; i < LanguageCodeDataCount; ++i)
        list << QString::fromUtf8(ANames ? LanguageCodeData[i].Name : LanguageCodeData[i].Code);
    return list;
}

int IndexIgnoringCase(const QStringList& AList, const QString& AText)
{
    for (qsizetype i = 0; i < AList.size(); ++i) {
        if (AList.at(i).compare(AText, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

const QStringList& LanguageCodeList()
{
    // Built once on first call and shared by every later caller.
    static const QStringList list = Column(false);
    return list;
}

const QStringList& LanguageNameList()
{
    static const QStringList list = Column(true);
    return list;
}

int LanguageCodeIndex(const QString& ACode)
{
    return IndexIgnoringCase(LanguageCodeList(), ACode);
}

int LanguageNameIndex(const QString& AName)
{
    return IndexIgnoringCase(LanguageNameList(), AName);
}
