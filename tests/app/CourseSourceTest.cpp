// Reading a course spreadsheet: CSV/TSV splitting, separator choice, checks with line numbers.
#include "app/CourseSource.h"
#include "platform/LernadoError.h"

#include <gtest/gtest.h>

namespace {

TEST(CourseSource, ParseDelimitedSplitsFieldsAndRecords)
{
    struct TCase {
        const char* Name;
        QString Text;
        QChar Separator;
        std::vector<TDelimitedRecord> Expected;
    };
    const TCase cases[] = {
        {"plain", QStringLiteral("a,b\nc,d\n"), u',', {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"no final line break", QStringLiteral("a,b\nc"), u',', {{1, {"a", "b"}}, {2, {"c"}}}},
        {"CR LF and CR", QStringLiteral("a\r\nb\rc"), u',', {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}}},
        {"empty fields", QStringLiteral(",,\n,x,"), u',', {{1, {"", "", ""}}, {2, {"", "x", ""}}}},
        {"quoted separator and quotes",
         QStringLiteral("\"a,b\",\"say \"\"hi\"\"\"\n"),
         u',',
         {{1, {"a,b", "say \"hi\""}}}},
        {"line breaks inside quotes become LF and count",
         QStringLiteral("\"one\r\ntwo\nthree\",x\nnext"),
         u',',
         {{1, {"one\ntwo\nthree", "x"}}, {4, {"next"}}}},
        {"quote inside a field is a character",
         QStringLiteral("it\"s,5\" pipe"),
         u',',
         {{1, {"it\"s", "5\" pipe"}}}},
        {"empty quoted field", QStringLiteral("\"\",a"), u',', {{1, {"", "a"}}}},
        {"semicolons", QStringLiteral("a;b,c"), u';', {{1, {"a", "b,c"}}}},
        {"tabs", QStringLiteral("a\tb c\t"), u'\t', {{1, {"a", "b c", ""}}}},
        {"blank line", QStringLiteral("a\n\nb"), u',', {{1, {"a"}}, {2, {""}}, {3, {"b"}}}},
        {"nothing", QString(), u',', {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TDelimitedRecord> records = ParseDelimited(c.Text, c.Separator);
        ASSERT_EQ(records.size(), c.Expected.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].Line, c.Expected[i].Line) << i;
            EXPECT_EQ(records[i].Fields, c.Expected[i].Fields) << i;
        }
    }
}

TEST(CourseSource, ParseDelimitedReportsAnOpenQuoteWithItsLine)
{
    try {
        ParseDelimited(QStringLiteral("a,b\nc,\"open\nstill open"), QLatin1Char(','));
        FAIL() << "no error";
    } catch (const ELernadoError& error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("wiersz 2:"))) << error.Message().toStdString();
    }
}

TEST(CourseSource, DetectSeparatorFromNameOrHeader)
{
    struct TCase {
        const char* FileName;
        QString Text;
        QChar Expected;
    };
    // A .tsv name chooses tab whatever its letter case and whatever the text. Otherwise the first
    // line decides, even when the next line uses another separator. A semicolon inside quotes does
    // not count, and a line with no separator falls back to a comma.
    const TCase cases[] = {
        {"course.csv", QStringLiteral("group id,group name,word\n1;2;3"), u','},
        {"course.csv", QStringLiteral("group id;group name;word\n1,2,3"), u';'},
        {"course.csv", QStringLiteral("group id\tgroup name\tword"), u'\t'},
        {"course.txt", QStringLiteral("\"id;x\",name,word"), u','},
        {"course.TSV", QStringLiteral("a,b,c"), u'\t'},
        {"course.csv", QStringLiteral("single"), u','},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DetectSeparator(QString::fromLatin1(c.FileName), c.Text), c.Expected)
            << c.FileName << " " << c.Text.toStdString();
}

const QByteArray Header = "group id,group name,word,translation,sentence,sentence translation,comment\n";

TEST(CourseSource, ReadsCardsAndGroups)
{
    const QByteArray data = "\xEF\xBB\xBF" + Header +
                            "2,Dom,house,dom,\"It's a big house, isn't it?\",To duży dom.,\n"
                            "2,,window,okno,,,\n"
                            "\n"
                            "1,Jedzenie, bread ,chleb,I like bread.,Lubię chleb.,\"Niepoliczalny:\n"
                            "a loaf of bread\"\n"
                            "1,Jedzenie,knife,nóż,,,Liczba mnoga: knives.,,\n"
                            "3,,,,,,\n"
                            "3,Praca,job,praca\n";
    const TCourseSource source = ParseCourseSource(data, QStringLiteral("course.csv"));
    ASSERT_EQ(source.Cards.size(), 6u);
    const TCourseCard& third = source.Cards[2];
    EXPECT_EQ(third.Line, 5);
    EXPECT_EQ(third.GroupId, 1);
    EXPECT_EQ(third.WordOrg, QStringLiteral(" bread ")); // texts are kept as written
    EXPECT_EQ(third.Comment, QStringLiteral("Niepoliczalny:\na loaf of bread"));
    EXPECT_EQ(source.Cards[0].SentenceOrg, QStringLiteral("It's a big house, isn't it?"));
    EXPECT_EQ(source.Cards[1].SentenceOrg, QString());
    EXPECT_EQ(source.Cards[3].WordTranslate, QStringLiteral("nóż"));
    EXPECT_EQ(source.Cards[3].Line, 7);
    EXPECT_EQ(source.Cards[4].WordOrg, QString()); // a card of empty texts is still a card
    EXPECT_EQ(source.Cards[5].Line, 9);
    EXPECT_EQ(source.Cards[5].Comment, QString());
    ASSERT_EQ(source.Groups.size(), 3u);
    EXPECT_EQ(source.Groups[0].Id, 2);
    EXPECT_EQ(source.Groups[0].Name, QStringLiteral("Dom"));
    EXPECT_EQ(source.Groups[1].Id, 1);
    EXPECT_EQ(source.Groups[2].Name, QStringLiteral("Praca")); // named on a later row
}

TEST(CourseSource, ReadsSemicolonsAndTabs)
{
    // Uses CR LF line ends, with a comma inside a semicolon-separated field. The .tsv name further
    // down picks tab, so a semicolon stays part of the word.
    const QByteArray semicolons = "id;name;word;translation;sentence;sentence translation;comment\r\n"
                                  "1;A;one, two;raz, dwa;;;\r\n";
    const TCourseSource a = ParseCourseSource(semicolons, QStringLiteral("course.csv"));
    ASSERT_EQ(a.Cards.size(), 1u);
    EXPECT_EQ(a.Cards[0].WordOrg, QStringLiteral("one, two"));
    const QByteArray tabs = "id\tname\tword\ttranslation\tsentence\tsentence translation\tcomment\n"
                            "1\tA\tone; two\traz\t\t\t\n";
    const TCourseSource b = ParseCourseSource(tabs, QStringLiteral("course.tsv"));
    ASSERT_EQ(b.Cards.size(), 1u);
    EXPECT_EQ(b.Cards[0].WordOrg, QStringLiteral("one; two"));
}

TEST(CourseSource, ReportsEveryBadRowWithItsLine)
{
    struct TCase {
        const char* Name;
        QByteArray Data;
        QStringList Expected; // fragments of the message, in order
    };
    // One word of MaxCourseTextLength + 1 characters; the message reports 4001, the first length
    // past the limit.
    const QByteArray tooLong = "1,A," + QByteArray(MaxCourseTextLength + 1, 'x') + ",,,,\n";
    const TCase cases[] = {
        {"group ids",
         Header + "x,A,w,,,,\n1,A,ok,,,,\n0,A,w,,,,\n,A,w,,,,\n-3,A,w,,,,\n99999999999,A,w,,,,\n",
         {"wiersz 2: identyfikator grupy „x”", "wiersz 4: identyfikator grupy „0”",
          "wiersz 5: brak identyfikatora grupy", "wiersz 6: identyfikator grupy „-3”",
          "wiersz 7: identyfikator grupy „99999999999”"}},
        {"extra columns", Header + "1,A,w,t,s,st,c,extra\n", {"wiersz 2: 8 kolumn"}},
        {"group renamed",
         Header + "1,A,w,,,,\n2,B,w,,,,\n1,C,w,,,,\n",
         {"wiersz 4: grupa 1 nazywa się tu „C”, a w wierszu 2 „A”"}},
        {"text too long", Header + tooLong, {"wiersz 2: tekst w kolumnie „word” ma 4001 znaków"}},
        {"open quote", Header + "1,A,\"w,,,,\n", {"wiersz 2: cudzysłów"}},
        {"not UTF-8",
         Header + "1,A,w,,,,\n1,A,\xB3\xF3\xBF"
                  "ko,,,,\n",
         {"wiersz 3: tekst nie jest zapisany w UTF-8"}},
        {"no cards", Header + "\n,,,,,,\n", {"nie ma żadnej fiszki"}},
        {"only a header", Header, {"nie ma żadnej fiszki"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            // All bad rows must come back in one error rather than stopping at the first, and the
            // message must name the file.
            ParseCourseSource(c.Data, QStringLiteral("kurs.csv"));
            ADD_FAILURE() << "no error";
        } catch (const ELernadoError& error) {
            const QString message = error.Message();
            EXPECT_TRUE(message.contains(QStringLiteral("kurs.csv"))) << message.toStdString();
            // Fragments must appear in the listed order, since each search starts where the
            // previous fragment was found. A missing fragment returns -1 and leaves the start
            // unchanged, so the remaining fragments are still checked.
            qsizetype from = 0;
            for (const QString& fragment : c.Expected) {
                const qsizetype at = message.indexOf(fragment, from);
                EXPECT_GE(at, 0) << fragment.toStdString() << " in " << message.toStdString();
                from = std::max<qsizetype>(from, at);
            }
        }
    }
}

TEST(CourseSource, LongReportsAreCut)
{
    QByteArray data = Header;
    for (int i = 0; i < 30; ++i)
        data += "x,A,w,,,,\n";
    try {
        ParseCourseSource(data, QStringLiteral("kurs.csv"));
        FAIL() << "no error";
    } catch (const ELernadoError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("wiersz 21:")));
        EXPECT_FALSE(error.Message().contains(QStringLiteral("wiersz 22:")));
        EXPECT_TRUE(error.Message().contains(QStringLiteral("i 10 dalszych")));
    }
}

} // namespace
