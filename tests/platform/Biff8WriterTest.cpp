// The Excel 97 writer, read back by FreeXL (what the program uses) and by python3-xlrd.
#include "platform/Biff8Writer.h"
#include "platform/LernadoError.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <freexl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// One cell as FreeXL hands it back: kind and value.
struct TReadCell {
    // Only the member matching Type is filled: Integer for FREEXL_CELL_INT, Double for
    // FREEXL_CELL_DOUBLE, and Text for every other non-null kind.
    unsigned char Type = FREEXL_CELL_NULL;
    qint64 Integer = 0;
    double Double = 0;
    QString Text;
};

// Cells holds only non-null cells, keyed by (row, column), so count() of 0 means the cell was
// empty and at() throws for it.
struct TReadSheet {
    QString Name;
    unsigned Rows = 0;
    unsigned short Columns = 0;
    std::map<std::pair<unsigned, unsigned short>, TReadCell> Cells;
};

// Opens the workbook, then for each sheet in index order reads the name and dimensions and every
// cell of the Rows by Columns grid, so the cost grows with the whole grid. It throws
// std::runtime_error when the file cannot be opened or a cell cannot be read, and that exception
// fails the calling test.
std::vector<TReadSheet> ReadWithFreeXL(const QString& AFileName)
{
    const void* handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(AFileName).constData(), &handle);
    // The guard is created before rc is checked, so freexl_close runs on every way out, including
    // the throw just below; std::unique_ptr never calls its deleter on a null handle.
    std::unique_ptr<const void, int (*)(const void*)> guard(handle, freexl_close);
    if (rc != FREEXL_OK || !handle)
        throw std::runtime_error("FreeXL cannot open the workbook: " + std::to_string(rc));
    unsigned count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    std::vector<TReadSheet> sheets;
    for (unsigned short s = 0; s < count; ++s) {
        TReadSheet sheet;
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, s, &name);
        sheet.Name = QString::fromUtf8(name);
        // Dimensions and cell values refer to the active worksheet, so the sheet must be selected
        // before they are read.
        freexl_select_active_worksheet(handle, s);
        freexl_worksheet_dimensions(handle, &sheet.Rows, &sheet.Columns);
        for (unsigned r = 0; r < sheet.Rows; ++r)
            for (unsigned short c = 0; c < sheet.Columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                    throw std::runtime_error("FreeXL cannot read a cell");
                TReadCell cell;
                cell.Type = value.type;
                // The reported type decides which member of the value union is read, and every
                // kind that is neither a number nor null is taken as UTF-8 text.
                if (value.type == FREEXL_CELL_INT)
                    cell.Integer = value.value.int_value;
                else if (value.type == FREEXL_CELL_DOUBLE)
                    cell.Double = value.value.double_value;
                else if (value.type != FREEXL_CELL_NULL)
                    cell.Text = QString::fromUtf8(value.value.text_value);
                if (value.type != FREEXL_CELL_NULL)
                    sheet.Cells[{r, c}] = cell;
            }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

// ADir must stay alive until the returned file has been read, since the file lives inside it.
QString Save(const TBiff8Writer& AWriter, const QTemporaryDir& ADir,
             const QString& AName = QStringLiteral("book.xls"))
{
    const QString fileName = ADir.filePath(AName);
    WriteFileBytes(fileName, AWriter.Save());
    return fileName;
}

// Long texts of both kinds, so the shared-string table runs over many CONTINUE records and
// strings split inside their characters at every parity.
QString LongText(int AIndex)
{
    // Odd indices use the Polish phrase, whose letters are not all in Latin-1, and even indices
    // use ASCII. For example, 40 gives the 20-character ASCII phrase repeated 1 + 40 % 37 = 4
    // times plus "40", which is 82 characters, and the trailing number keeps every text distinct.
    const QString base =
        (AIndex % 2) ? QStringLiteral("Zażółć gęślą jaźń ") : QStringLiteral("The quick brown fox ");
    return base.repeated(1 + AIndex % 37) + QString::number(AIndex);
}

TEST(Biff8Writer, CellsReadBackThroughFreeXL)
{
    struct TCase {
        QString Text;       // written as text when not empty
        double Number;      // written as a number otherwise
        unsigned char Type; // what FreeXL reports
    };
    // Both strings have the largest length the writer allows for FreeXL: one made of a non-ASCII
    // letter and one of ASCII letters.
    const QString longest(TBiff8Writer::MaxTextLengthForFreeXL, QChar(u'ś'));
    const QString longestAscii(TBiff8Writer::MaxTextLengthForFreeXL, QChar(u'a'));
    // The integer cases bracket -2^29 and 2^29-1: values in that range come back as
    // FREEXL_CELL_INT, while 536870912 (2^29) comes back as a double.
    const TCase cases[] = {
        {QStringLiteral("plain ASCII"), 0, FREEXL_CELL_SST_TEXT},
        {QStringLiteral("Łódź – źdźbło „cytat”"), 0, FREEXL_CELL_SST_TEXT},
        {QStringLiteral("emoji 😀 and CJK 漢字"), 0, FREEXL_CELL_SST_TEXT},
        {QStringLiteral("line one\nline two\t\"quoted\", comma; semicolon"), 0, FREEXL_CELL_SST_TEXT},
        {QStringLiteral("é Latin-1 above ASCII ÿ"), 0, FREEXL_CELL_SST_TEXT},
        {QStringLiteral("  spaces around  "), 0, FREEXL_CELL_SST_TEXT},
        {QStringLiteral("=1+2"), 0, FREEXL_CELL_SST_TEXT},
        {longest, 0, FREEXL_CELL_SST_TEXT},
        {QStringLiteral("short one between two long ones"), 0, FREEXL_CELL_SST_TEXT},
        {longestAscii, 0, FREEXL_CELL_SST_TEXT},
        {longest.left(4000 - 7), 0, FREEXL_CELL_SST_TEXT},
        {{}, 0, FREEXL_CELL_INT},
        {{}, 1, FREEXL_CELL_INT},
        {{}, -5, FREEXL_CELL_INT},
        {{}, 536870911, FREEXL_CELL_INT},
        {{}, -536870912, FREEXL_CELL_INT},
        {{}, 536870912, FREEXL_CELL_DOUBLE},
        {{}, 2.5, FREEXL_CELL_DOUBLE},
        {{}, -1e300, FREEXL_CELL_DOUBLE},
    };
    TBiff8Writer writer;
    const int sheet = writer.AddSheet(QStringLiteral("Arkusz1"));
    int row = 0;
    for (const TCase& c : cases) {
        // An empty Text is what selects the number path, which is why the number cases leave Text
        // as {}.
        if (!c.Text.isEmpty())
            writer.SetText(sheet, row, 1, c.Text);
        else
            writer.SetNumber(sheet, row, 1, c.Number);
        ++row;
    }
    QTemporaryDir dir;
    const auto sheets = ReadWithFreeXL(Save(writer, dir));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].Rows, std::size(cases));
    // Only column 1 is written, but the column count reaches from 0, so it is 2.
    EXPECT_EQ(sheets[0].Columns, 2);
    row = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(row);
        // Column 0 is never written, so no cell may appear there.
        EXPECT_EQ(sheets[0].Cells.count({row, 0}), 0u);
        const TReadCell& cell = sheets[0].Cells.at({row, 1});
        EXPECT_EQ(cell.Type, c.Type);
        if (c.Type == FREEXL_CELL_SST_TEXT)
            EXPECT_EQ(cell.Text, c.Text);
        else if (c.Type == FREEXL_CELL_INT)
            EXPECT_EQ(cell.Integer, static_cast<qint64>(c.Number));
        else
            EXPECT_EQ(cell.Double, c.Number);
        ++row;
    }
}

TEST(Biff8Writer, SheetsAndManyStringsReadBackThroughFreeXL)
{
    TBiff8Writer writer;
    const QStringList names{QStringLiteral("Arkusz1"), QStringLiteral("Pusty"), QStringLiteral("Słówka ąę")};
    for (const QString& name : names)
        writer.AddSheet(name);
    const int rows = 400;
    for (int r = 0; r < rows; ++r) {
        writer.SetNumber(0, r, 0, r);
        writer.SetText(0, r, 3, LongText(r));
        writer.SetText(0, r, 4, QStringLiteral("repeated")); // one shared string for many cells
        // The third sheet gets a cell every 100 rows in column 12, so its last row is 399 * 100 =
        // 39900: that gives 39901 rows and 13 columns, as checked below.
        writer.SetText(2, r * 100, 12, LongText(r + 1000));
    }
    // This comes after row 5 was given a long text in the loop, so the empty text must remove that
    // cell rather than store an empty string.
    writer.SetText(0, 5, 3, QString()); // an empty text leaves the cell empty
    QTemporaryDir dir;
    const auto sheets = ReadWithFreeXL(Save(writer, dir));
    ASSERT_EQ(sheets.size(), 3u);
    for (size_t s = 0; s < 3; ++s)
        EXPECT_EQ(sheets[s].Name, names[static_cast<int>(s)]);
    EXPECT_EQ(sheets[0].Rows, unsigned(rows));
    EXPECT_EQ(sheets[0].Columns, 5);
    // Nothing was written to "Pusty", so it reads back with zero rows and no cells.
    EXPECT_EQ(sheets[1].Rows, 0u);
    EXPECT_TRUE(sheets[1].Cells.empty());
    EXPECT_EQ(sheets[2].Rows, unsigned((rows - 1) * 100 + 1));
    EXPECT_EQ(sheets[2].Columns, 13);
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(sheets[0].Cells.at({r, 0}).Integer, r);
        if (r == 5)
            EXPECT_EQ(sheets[0].Cells.count({r, 3}), 0u);
        else
            EXPECT_EQ(sheets[0].Cells.at({r, 3}).Text, LongText(r));
        EXPECT_EQ(sheets[0].Cells.at({r, 4}).Text, QStringLiteral("repeated"));
        EXPECT_EQ(sheets[2].Cells.at({unsigned(r * 100), 12}).Text, LongText(r + 1000));
    }
}

// Workbooks under the mini-stream cutoff, and one large enough that the allocation table
// needs DIFAT sectors beyond the header's 109 entries (over 7 MB).
TEST(Biff8Writer, StreamSizesAcrossCompoundFileThresholds)
{
    struct TCase {
        int Rows;
        int TextLength;
        int MinStream;
        int MaxStream;
    };
    // The two smallest workbooks must stay under 4096 bytes and the third must go over. The last
    // one, with 950 texts near the FreeXL length limit, must land between 7.3 and 8 MB.
    const TCase cases[] = {{0, 0, 0, 4095},
                           {3, 5, 0, 4095},
                           {120, 20, 4096, 20000},
                           {950, TBiff8Writer::MaxTextLengthForFreeXL - 10, 7'300'000, 8'000'000}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Rows);
        auto text = [&](int ARow) { return QString(c.TextLength, QChar(u'ł')) + QString::number(ARow); };
        TBiff8Writer writer;
        writer.AddSheet(QStringLiteral("Dane"));
        for (int r = 0; r < c.Rows; ++r) {
            writer.SetNumber(0, r, 0, r);
            writer.SetText(0, r, 1, text(r));
        }
        // WorkbookStream is checked for size on its own here, while Save wraps it in the compound
        // file written below.
        const QByteArray stream = writer.WorkbookStream();
        EXPECT_GE(stream.size(), c.MinStream);
        EXPECT_LE(stream.size(), c.MaxStream);
        QTemporaryDir dir;
        const QByteArray file = writer.Save();
        // The compound file is made only of whole 512-byte sectors.
        EXPECT_EQ(file.size() % 512, 0);
        WriteFileBytes(dir.filePath(QStringLiteral("b.xls")), file);
        const auto sheets = ReadWithFreeXL(dir.filePath(QStringLiteral("b.xls")));
        ASSERT_EQ(sheets.size(), 1u);
        ASSERT_EQ(sheets[0].Rows, unsigned(c.Rows));
        for (int r = 0; r < c.Rows; ++r) {
            // ASSERT stops at the first wrong cell instead of reporting up to 950 rows of
            // failures.
            ASSERT_EQ(sheets[0].Cells.at({unsigned(r), 0}).Integer, r);
            ASSERT_EQ(sheets[0].Cells.at({unsigned(r), 1}).Text, text(r));
        }
    }
}

TEST(Biff8Writer, RejectsWhatExcel97CannotHold)
{
    TBiff8Writer writer;
    const int sheet = writer.AddSheet(QStringLiteral("Arkusz1"));
    // Each action breaks one rule, and each must throw ELernadoError: an empty name, a
    // 32-character name, '/' or brackets in a name, and a name equal to "Arkusz1" apart from
    // letter case. The rest are a row or column one past the limits, a negative row, a sheet that
    // does not exist, a text one character too long, and NaN or infinity.
    const std::vector<std::function<void()>> bad = {
        [&] { writer.AddSheet(QString()); },
        [&] { writer.AddSheet(QString(32, QChar('a'))); },
        [&] { writer.AddSheet(QStringLiteral("a/b")); },
        [&] { writer.AddSheet(QStringLiteral("[x]")); },
        [&] { writer.AddSheet(QStringLiteral("ARKUSZ1")); },
        [&] { writer.SetText(sheet, TBiff8Writer::MaxRows, 0, QStringLiteral("x")); },
        [&] { writer.SetText(sheet, 0, TBiff8Writer::MaxColumns, QStringLiteral("x")); },
        [&] { writer.SetText(sheet, -1, 0, QStringLiteral("x")); },
        [&] { writer.SetText(sheet + 1, 0, 0, QStringLiteral("x")); },
        [&] { writer.SetText(sheet, 0, 0, QString(TBiff8Writer::MaxTextLength + 1, QChar('x'))); },
        [&] { writer.SetNumber(sheet, 0, 0, std::nan("")); },
        [&] { writer.SetNumber(sheet, 0, 0, INFINITY); },
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(bad[i](), ELernadoError);
    }
    // The limits themselves are allowed; the far corner is checked by xlrd below, since FreeXL
    // would allocate the whole 65536 x 256 grid.
    writer.AddSheet(QString(31, QChar(u'ż')));
    writer.SetText(sheet, 0, 0, QStringLiteral("kept"));
    QTemporaryDir dir;
    const auto sheets = ReadWithFreeXL(Save(writer, dir));
    // Two sheets means none of the rejected AddSheet calls left a sheet behind.
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[1].Name, QString(31, QChar(u'ż')));
    EXPECT_EQ(sheets[0].Cells.at({0u, 0}).Text, QStringLiteral("kept"));
}

// python3-xlrd is an independent reader of the same format: it checks the records FreeXL skips
// (fonts, formats, styles, the string table's counts) and complains about malformed ones.
TEST(Biff8Writer, Python3XlrdReadsTheSameCells)
{
    TBiff8Writer writer;
    writer.AddSheet(QStringLiteral("Arkusz1"));
    writer.AddSheet(QStringLiteral("Grupy"));
    QJsonArray expected0, expected1;
    for (int r = 0; r < 300; ++r) {
        writer.SetNumber(0, r, 0, r + 1);
        writer.SetText(0, r, 1, LongText(r));
        // expected0 mirrors the rows as the script prints them: an integer and the text.
        expected0.append(QJsonArray{r + 1, LongText(r)});
    }
    writer.SetText(1, 0, 0, QStringLiteral("Łąka 😀"));
    writer.SetNumber(1, 0, 1, 2.5);
    expected1.append(QJsonArray{QStringLiteral("Łąka 😀"), 2.5});
    // The format's longest text spreads over eight records, which xlrd joins.
    const QString longest(TBiff8Writer::MaxTextLength, QChar(u'ę'));
    // -7 is written as a number, and the script's plain() turns the whole float into an int so
    // that it matches the JSON -7.
    writer.SetText(1, 1, 0, longest);
    writer.SetNumber(1, 1, 1, -7);
    expected1.append(QJsonArray{longest, -7});
    writer.AddSheet(QStringLiteral("Róg"));
    // The only cell of the third sheet sits in the last row and column, so xlrd must report
    // exactly MaxRows rows and MaxColumns columns.
    writer.SetText(2, TBiff8Writer::MaxRows - 1, TBiff8Writer::MaxColumns - 1, QStringLiteral("corner"));
    QTemporaryDir dir;
    const QString fileName = Save(writer, dir);
    // The script prints every row of the first two sheets and, for the third, only its size and
    // last cell, all as one JSON object keyed by sheet name.
    const QString script =
        QStringLiteral("import sys, json, xlrd\n"
                       "book = xlrd.open_workbook(sys.argv[1], on_demand=False)\n"
                       "plain = lambda v: int(v) if isinstance(v, float) and v.is_integer() else v\n"
                       "out = {s.name: [[plain(v) for v in s.row_values(r)] for r in range(s.nrows)] for s "
                       "in book.sheets()[:2]}\n"
                       "corner = book.sheets()[2]\n"
                       "out[corner.name] = [corner.nrows, corner.ncols, corner.cell_value(corner.nrows - 1, "
                       "corner.ncols - 1)]\n"
                       "sys.stdout.write(json.dumps(out))\n");
    QString out, err;
    // The script must exit with 0; otherwise its stderr is shown with the failure.
    ASSERT_EQ(
        RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, fileName}, &out, &err),
        0)
        << err.toStdString();
    const QJsonObject read = QJsonDocument::fromJson(out.toUtf8()).object();
    // QJsonObject::keys() comes back sorted, so this order is alphabetical rather than the order
    // of the sheets.
    ASSERT_EQ(read.keys(),
              (QStringList{QStringLiteral("Arkusz1"), QStringLiteral("Grupy"), QStringLiteral("Róg")}));
    EXPECT_EQ(read.value(QStringLiteral("Róg")).toArray(),
              (QJsonArray{TBiff8Writer::MaxRows, TBiff8Writer::MaxColumns, QStringLiteral("corner")}));
    EXPECT_EQ(read.value(QStringLiteral("Arkusz1")).toArray(), expected0);
    EXPECT_EQ(read.value(QStringLiteral("Grupy")).toArray(), expected1);
    EXPECT_TRUE(err.isEmpty()) << err.toStdString(); // xlrd warns about damaged records on stderr
}

} // namespace
