// 8-bit code pages through iconv: names, decoding with undefined bytes, encoding with missing
// characters.
#include "platform/CodePageConverter.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePageConverter, IconvNames)
{
    struct TRow {
        std::uint32_t CodePage;
        const char* Name;
    };
    // Code page 0, the system page, maps to ISO-8859-1, and the Windows numbers for UTF-8 and
    // ASCII map to iconv's own names.
    const TRow rows[] = {{0, "ISO-8859-1"},     {1251, "CP1251"},      {737, "CP737"},
                         {28595, "ISO-8859-5"}, {28599, "ISO-8859-9"}, {28605, "ISO-8859-15"},
                         {65001, "UTF-8"},      {20127, "ASCII"},      {932, "CP932"}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.CodePage);
        EXPECT_EQ(CodePageConverter::IconvName(row.CodePage), QByteArray(row.Name));
    }
}

TEST(CodePageConverter, Decoding)
{
    struct TRow {
        const char* Name;
        std::uint32_t CodePage;
        QByteArray Bytes;
        bool Known;
        QString Text;
    };
    // An undefined byte, or a multibyte character cut off at the end, becomes U+FFFD while the
    // other bytes still decode and Known stays true. Only an unknown code page returns false.
    const TRow rows[] = {
        {"system page is Latin-1", 0, QByteArray("\xE9\xFF\x80", 3), true, QStringLiteral("é\u00FF\u0080")},
        {"Windows Cyrillic", 1251, QByteArray("\xCF\xF0\xE8", 3), true, QStringLiteral("При")},
        {"Windows Greek undefined byte", 1253,
         QByteArray("A\xAA"
                    "B",
                    3),
         true, QStringLiteral("A\uFFFDB")},
        {"Shift-JIS cut in a character", 932, QByteArray("\x93\xFA\x96", 3), true,
         QStringLiteral("日\uFFFD")},
        {"UTF-8 by its code page", 65001, QByteArray("\xC5\xBC", 2), true, QStringLiteral("ż")},
        {"unknown code page", 99999, QByteArray("abc"), false, QString()},
        {"empty", 1250, QByteArray(), true, QString()},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // The output starts as "stale" to show that Decode overwrites it every time, and for an
        // unknown code page it leaves an empty string.
        QString text = QStringLiteral("stale");
        EXPECT_EQ(CodePageConverter::Decode(row.CodePage, row.Bytes, text), row.Known);
        EXPECT_EQ(text, row.Text);
    }
}

TEST(CodePageConverter, Encoding)
{
    struct TRow {
        const char* Name;
        std::uint32_t CodePage;
        QString Text;
        QByteArray Bytes;
    };
    // Each character the page lacks becomes a single '?', even one outside the basic plane that Qt
    // holds as two UTF-16 units.
    const TRow rows[] = {
        {"system page", 0, QStringLiteral("Café"), QByteArray("Caf\xE9")},
        {"system page lacks ż", 0, QStringLiteral("żaba"), QByteArray("?aba")},
        {"Windows Central European", 1250, QStringLiteral("żółw"), QByteArray("\xBF\xF3\xB3w")},
        {"missing character in the middle", 1251, QStringLiteral("AżБ"), QByteArray("A?\xC1")},
        {"character outside the basic plane", 1252, QStringLiteral("a\U0001F600b"), QByteArray("a?b")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        QByteArray bytes;
        EXPECT_TRUE(CodePageConverter::Encode(row.CodePage, row.Text, bytes));
        EXPECT_EQ(bytes, row.Bytes);
    }
    // An unknown code page makes Encode return false and clear the output it was given.
    QByteArray bytes("stale");
    EXPECT_FALSE(CodePageConverter::Encode(99999, QStringLiteral("x"), bytes));
    EXPECT_TRUE(bytes.isEmpty());
}

} // namespace
