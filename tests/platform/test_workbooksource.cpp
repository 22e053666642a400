/*
 * Checks reading workbooks through TWorkbookConnection and TWorkbookQuery. Setting a connection
 * string only parses its provider and data source, Connect opens the file, and a query bound to a
 * connection opens a sheet named in a SELECT as [Name$]. The query then moves forward with Next
 * until Eof, and First rewinds it; fields are read by zero-based column as text or integer.
 * Failures surface as ELernadoError with Polish messages, which the tests match by substring.
 * Disconnect also closes the queries bound to that connection.
 */
#include "platform/LernadoError.h"
#include "platform/WorkbookSource.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Workbook(const QString& AName)
{
    return TestDataDir() + "/workbooks/" + AName;
}

// Builds the whole connection string around the file and connects, since setting the string alone
// opens nothing.
void ConnectTo(TWorkbookConnection& AConnection, const QString& AFileName)
{
    AConnection.SetConnectionString(
        "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + AFileName +
        ";Extended Properties=Excel 8.0;Mode=Read;Jet OLEDB:Database Password=\"9371\"");
    AConnection.Connect();
}

// Returns the message of an ELernadoError thrown by the action, or an empty string when nothing is
// thrown; any other exception passes through.
QString MessageOf(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const ELernadoError& error) {
        return error.Message();
    }
    return {};
}

} // namespace

TEST(WorkbookSource, ConnectionStringCarriesProviderAndFile)
{
    TWorkbookConnection connection;
    connection.SetConnectionString(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/y z.dat;Extended Properties=Excel 8.0;Mode=Read;"
        "Jet OLEDB:Database Password=\"9371\"");
    EXPECT_EQ(connection.Provider(), "Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(connection.DataSource(), "/x/y z.dat");
    EXPECT_FALSE(connection.Connected()) << "setting the string opens nothing";
}

TEST(WorkbookSource, HeaderRowIsSkippedAndRowsReadForwardAndRewind)
{
    TWorkbookConnection connection;
    ConnectTo(connection, Workbook("course_v2.xls"));
    TWorkbookQuery groups(connection);
    groups.Open("SELECT * FROM [Arkusz2$]");
    ASSERT_FALSE(groups.Eof());
    // The three groups exclude the header row, so the first record read carries id 1.
    EXPECT_EQ(groups.RecordCount(), 3);
    EXPECT_EQ(groups.FieldAsInteger(0), 1);
    EXPECT_EQ(groups.FieldAsString(1), "Jedzenie");
    groups.Next();
    groups.Next();
    EXPECT_EQ(groups.FieldAsString(1), "Dom");
    groups.Next();
    EXPECT_TRUE(groups.Eof());
    groups.First();
    EXPECT_EQ(groups.FieldAsString(1), "Jedzenie");
}

TEST(WorkbookSource, CellsReadAsTextAndInteger)
{
    // Row 8 of the odd workbook holds "14" and "2" typed as text, 2.5 and 7 as numbers, and empty cells.
    TWorkbookConnection connection;
    ConnectTo(connection, Workbook("course_odd.xls"));
    TWorkbookQuery words(connection);
    words.Open("select * from [Arkusz1$]");
    // Skips forward to the row whose first column reads "14".
    while (!words.Eof() && words.FieldAsString(0) != "14")
        words.Next();
    ASSERT_FALSE(words.Eof());
    struct TCase {
        int Column;
        QString Text;
        int Integer;
    };
    // Text cells such as "14" read as integers too, and empty cells give "" and 0, including
    // column 12 at the edge of the sheet.
    const TCase cases[] = {{0, "14", 14}, {1, "2", 2}, {3, "7", 7}, {4, "", 0}, {12, "", 0}};
    for (const TCase& c : cases) {
        EXPECT_EQ(words.FieldAsString(c.Column), c.Text) << c.Column;
        EXPECT_EQ(words.FieldAsInteger(c.Column), c.Integer) << c.Column;
    }
    EXPECT_EQ(words.FieldAsString(2), "2.5")
        << "numbers come without a useless fraction, but keep a real one";
    EXPECT_NE(MessageOf([&] { words.FieldAsInteger(2); }), "") << "2.5 is not an integer";
    // Column index 13 is reported as column 14, so the message counts columns from 1.
    EXPECT_NE(MessageOf([&] { words.FieldAsString(13); }).indexOf("kolumny 14"), -1);
}

TEST(WorkbookSource, TrailingEmptyRowsReadAsEmpty)
{
    TWorkbookConnection connection;
    ConnectTo(connection, Workbook("course_odd.xls"));
    TWorkbookQuery words(connection);
    words.Open("SELECT * FROM [Arkusz1$]");
    // lastId starts as "x", so the "" expected below proves a row was read and the last one is
    // empty.
    QString lastId = "x";
    for (; !words.Eof(); words.Next())
        lastId = words.FieldAsString(0);
    EXPECT_EQ(lastId, "");
}

TEST(WorkbookSource, EmptySheetIsAtEndAtOnce)
{
    TWorkbookConnection connection;
    ConnectTo(connection, Workbook("course_empty.xls"));
    TWorkbookQuery words(connection);
    words.Open("SELECT * FROM [Arkusz1$]");
    EXPECT_TRUE(words.Eof());
}

TEST(WorkbookSource, ClearErrors)
{
    QTemporaryDir dir;
    // The file exists and has content, so it is the format check that must fail rather than the
    // missing-file check.
    WriteFileBytes(dir.filePath("junk.dat"), QByteArray(4096, 'x'));
    struct TCase {
        const char* Name;
        std::function<void()> Action;
        const char* Expected;
    };
    const TCase cases[] = {
        {"missing file",
         [&] {
             TWorkbookConnection c;
             ConnectTo(c, dir.filePath("none.dat"));
         },
         "plik nie istnieje"},
        {"not a workbook",
         [&] {
             TWorkbookConnection c;
             ConnectTo(c, dir.filePath("junk.dat"));
         },
         "to nie jest poprawny skoroszyt"},
        {"sheet missing",
         [&] {
             TWorkbookConnection c;
             ConnectTo(c, Workbook("no_words_sheet.xls"));
             TWorkbookQuery q(c);
             q.Open("SELECT * FROM [Arkusz1$]");
         },
         "brakuje arkusza „Arkusz1”"},
        {"not an integer",
         [&] {
             TWorkbookConnection c;
             ConnectTo(c, Workbook("bad_id.xls"));
             TWorkbookQuery q(c);
             q.Open("SELECT * FROM [Arkusz1$]");
             q.Next();
             q.FieldAsInteger(0);
         },
         "liczby całkowitej: „abc”"},
        {"query without connection",
         [&] {
             TWorkbookConnection c;
             TWorkbookQuery q(c);
             q.Open("SELECT * FROM [Arkusz1$]");
         },
         "Brak połączenia"},
    };
    // MessageOf runs the action a second time for the failure text, which works because each
    // action builds its own connection.
    for (const TCase& c : cases)
        EXPECT_NE(MessageOf(c.Action).indexOf(QString::fromUtf8(c.Expected)), -1)
            << c.Name << ": " << MessageOf(c.Action).toStdString();
}

TEST(WorkbookSource, DisconnectClosesBoundQueries)
{
    TWorkbookConnection connection;
    ConnectTo(connection, Workbook("course_v2.xls"));
    TWorkbookQuery words(connection);
    words.Open("SELECT * FROM [Arkusz1$]");
    ASSERT_TRUE(words.Active());
    connection.Disconnect();
    EXPECT_FALSE(connection.Connected());
    EXPECT_FALSE(words.Active());
    EXPECT_TRUE(words.Eof());
}

TEST(WorkbookSource, NumberText)
{
    EXPECT_EQ(WorkbookNumberText(2), "2");
    EXPECT_EQ(WorkbookNumberText(-3), "-3");
    EXPECT_EQ(WorkbookNumberText(2.5), "2.5");
    // 0.1 must print as written, without a long binary expansion.
    EXPECT_EQ(WorkbookNumberText(0.1), "0.1");
}
