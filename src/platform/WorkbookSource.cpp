/*
 * Reads Excel 97 workbooks through FreeXL as a small database. TWorkbookConnection parses a
 * connection string and opens the file handle. Each TWorkbookQuery is attached to its connection
 * for its whole life, loads one worksheet's data rows into memory on Open, then walks them with
 * First, Next and Eof while the Field accessors convert cells of the current row. Disconnect
 * closes every attached query before the handle goes.
 */
#include "platform/WorkbookSource.h"

#include "platform/LernadoError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <freexl.h>
#include <limits>

namespace {

// Turns a FreeXL return code into the Polish reason appended to the open failure; an unknown code
// keeps its number in the text.
QString FreeXLErrorText(int ACode)
{
    switch (ACode) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("plik nie istnieje");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("brak pamięci");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("plik nie zawiera skoroszytu programu Excel");
    default:
        return QStringLiteral("to nie jest poprawny skoroszyt programu Excel 97 (kod %1)").arg(ACode);
    }
}

} // namespace

// Whole finite numbers below 1e15 in magnitude print without a fraction, so 42.0 gives "42"; other
// values use the shortest form that reads back to the same double, so 2.5 gives "2.5".
QString WorkbookNumberText(double AValue)
{
    if (std::isfinite(AValue) && AValue == std::trunc(AValue) && std::fabs(AValue) < 1e15)
        return QString::number(static_cast<qint64>(AValue));
    return QString::number(AValue, 'g', QLocale::FloatingPointShortest);
}

// ---------------------------------------------------------------------------------------------
// TWorkbookConnection

TWorkbookConnection::TWorkbookConnection() = default;

TWorkbookConnection::~TWorkbookConnection()
{
    // Each query keeps a reference to this connection and detaches in its own destructor, so
    // queries must not outlive it; any still attached are left closed.
    Disconnect();
    for (TWorkbookQuery* query : FQueries)
        query->Close();
}

void TWorkbookConnection::SetConnectionString(const QString& AConnectionString)
{
    FConnectionString = AConnectionString;
}

// Example: with Data Source="x.xls";Extended=1, Property("data source") answers x.xls. The key
// must be followed directly by '=', the first matching part wins, and a missing key gives an empty
// string.
QString TWorkbookConnection::Property(const QString& AKey) const
{
    // Values end at the next ';'; a value may be quoted ("9371").
    const QString prefix = AKey + QLatin1Char('=');
    for (const QString& part : FConnectionString.split(QLatin1Char(';'))) {
        if (part.trimmed().startsWith(prefix, Qt::CaseInsensitive)) {
            QString value = part.trimmed().mid(prefix.size());
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

void TWorkbookConnection::Connect()
{
    // A second Connect on an open connection keeps the existing handle.
    if (FHandle)
        return;
    const QString fileName = DataSource();
    if (fileName.isEmpty())
        throw ELernadoError(QStringLiteral("Nie podano pliku skoroszytu w opisie połączenia."));
    const QByteArray path = QFile::encodeName(fileName);
    const void* handle = nullptr;
    const int rc = freexl_open(path.constData(), &handle);
    if (rc != FREEXL_OK) {
        // FreeXL may hand back a live handle even on failure.
        if (handle)
            freexl_close(handle);
        throw ELernadoError(
            QStringLiteral("Nie można otworzyć bazy danych %1: %2.").arg(fileName, FreeXLErrorText(rc)));
    }
    // FreeXL answers so for a workbook protected by a password, and for some damaged ones.
    if (!handle)
        throw ELernadoError(
            QStringLiteral("Nie można otworzyć bazy danych %1: skoroszyt jest chroniony hasłem "
                           "(password-protected workbook) albo uszkodzony.")
                .arg(fileName));
    // The handle is stored only after both checks pass, so a failed Connect leaves the connection
    // unopened.
    FHandle = handle;
}

void TWorkbookConnection::Disconnect()
{
    // Queries are closed first, so none reports rows from a workbook that is no longer open.
    for (TWorkbookQuery* query : FQueries)
        query->Close();
    if (FHandle) {
        freexl_close(FHandle);
        FHandle = nullptr;
    }
}

QStringList TWorkbookConnection::SheetNames() const
{
    QStringList names;
    if (!FHandle)
        return names;
    unsigned int count = 0;
    if (freexl_get_info(FHandle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return names;
    // Indices go to FreeXL as unsigned short, so at most 65536 names are listed.
    for (unsigned int i = 0; i < count && i <= std::numeric_limits<unsigned short>::max(); ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(FHandle, static_cast<unsigned short>(i), &name) == FREEXL_OK && name)
            names << QString::fromUtf8(name);
        else
            names << QString();
    }
    return names;
}

void TWorkbookConnection::Attach(TWorkbookQuery* AQuery)
{
    FQueries.push_back(AQuery);
}

void TWorkbookConnection::Detach(TWorkbookQuery* AQuery)
{
    // std::remove drops every occurrence of the query, so the list keeps no pointer past the
    // query's destructor.
    FQueries.erase(std::remove(FQueries.begin(), FQueries.end(), AQuery), FQueries.end());
}

// ---------------------------------------------------------------------------------------------
// TWorkbookQuery

TWorkbookQuery::TWorkbookQuery(TWorkbookConnection& AConnection) : FConnection(AConnection)
{
    FConnection.Attach(this);
}

TWorkbookQuery::~TWorkbookQuery()
{
    FConnection.Detach(this);
}

void TWorkbookQuery::Open(const QString& ASQL)
{
    // Closing first means any failure below leaves the query inactive with no rows.
    Close();
    // Only SELECT * FROM [Name$] is accepted, in any letter case and with an optional semicolon;
    // the capture is the sheet name, e.g. Words from [Words$].
    static const QRegularExpression select(QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+\[(.+)\$\]\s*;?\s*$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = select.match(ASQL);
    if (!match.hasMatch())
        throw ELernadoError(QStringLiteral("Nieobsługiwane zapytanie do skoroszytu: %1").arg(ASQL));
    if (!FConnection.Connected())
        throw ELernadoError(QStringLiteral("Brak połączenia z bazą danych."));
    const QString sheet = match.captured(1);
    const QStringList names = FConnection.SheetNames();
    // The sheet name must match exactly, letter case included.
    const qsizetype index = names.indexOf(sheet);
    if (index < 0)
        throw ELernadoError(QStringLiteral("W bazie danych brakuje arkusza „%1”.").arg(sheet));

    const void* handle = FConnection.FHandle;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        throw ELernadoError(QStringLiteral("Nie można odczytać arkusza „%1” bazy danych.").arg(sheet));

    FSheet = sheet;
    FColumns = columns;
    FRows.clear();
    // Row 0 is the header row of captions; data starts at row 1.
    for (unsigned int r = 1; r < rows; ++r) {
        // Every row has FColumns cells, so Cell can index any column below FColumns in any row.
        QVector<TCell> row(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                throw ELernadoError(
                    QStringLiteral("Nie można odczytać komórki (wiersz %1, kolumna %2) arkusza „%3”.")
                        .arg(r + 1)
                        .arg(c + 1)
                        .arg(sheet));
            TCell& cell = row[c];
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.Kind = TCell::Integer;
                cell.Value = value.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.Kind = TCell::Number;
                cell.Value = value.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // Dates and times are read as the text FreeXL gives for them, like shared strings.
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cell.Kind = TCell::String;
                cell.Text = QString::fromUtf8(value.value.text_value ? value.value.text_value : "");
                break;
            default: // FREEXL_CELL_NULL, formulas among them
                break;
            }
        }
        FRows.push_back(std::move(row));
    }
    FPos = 0;
    FActive = true;
}

void TWorkbookQuery::Close()
{
    FActive = false;
    FRows.clear();
    FPos = 0;
}

bool TWorkbookQuery::Eof() const
{
    // A closed query reads as being at its end, so loops on Eof stop at once.
    return !FActive || FPos >= FRows.size();
}

void TWorkbookQuery::Next()
{
    if (FPos < FRows.size())
        ++FPos;
}

void TWorkbookQuery::First()
{
    FPos = 0;
}

const TWorkbookQuery::TCell& TWorkbookQuery::Cell(int AIndex) const
{
    // Checks run in this order: open query, column within the sheet's width, then a current row;
    // each failure names the sheet.
    if (!FActive)
        throw ELernadoError(QStringLiteral("Zapytanie do bazy danych nie jest otwarte."));
    if (AIndex < 0 || AIndex >= FColumns)
        throw ELernadoError(QStringLiteral("Arkusz „%1” bazy danych nie ma kolumny %2 (ma kolumn: %3).")
                                .arg(FSheet)
                                .arg(AIndex + 1)
                                .arg(FColumns));
    if (FPos >= FRows.size())
        throw ELernadoError(
            QStringLiteral("Odczyt poza ostatnim wierszem arkusza „%1” bazy danych.").arg(FSheet));
    return FRows[FPos][AIndex];
}

QString TWorkbookQuery::FieldAsString(int AIndex) const
{
    const TCell& cell = Cell(AIndex);
    // Integer and number cells share the text form of WorkbookNumberText, so an integer cell 7
    // reads as "7".
    switch (cell.Kind) {
    case TCell::Empty:
        return {};
    case TCell::Integer:
    case TCell::Number:
        return WorkbookNumberText(cell.Value);
    case TCell::String:
        return cell.Text;
    }
    return {};
}

int TWorkbookQuery::FieldAsInteger(int AIndex) const
{
    const TCell& cell = Cell(AIndex);
    // FPos counts data rows from 0 and the header is sheet row 1, so the message shows FPos + 2:
    // the first data row is reported as row 2.
    auto fail = [&](const QString& AText) {
        return ELernadoError(
            QStringLiteral("Komórki (wiersz %1, kolumna %2) arkusza „%3” bazy danych nie można "
                           "odczytać jako liczby całkowitej: „%4”.")
                .arg(FPos + 2)
                .arg(AIndex + 1)
                .arg(FSheet, AText));
    };
    double value = 0;
    switch (cell.Kind) {
    // An empty cell, like blank text below, reads as 0 rather than failing.
    case TCell::Empty:
        return 0;
    case TCell::Integer:
    case TCell::Number:
        value = cell.Value;
        break;
    case TCell::String: {
        const QString text = cell.Text.trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        value = text.toDouble(&ok);
        if (!ok)
            throw fail(cell.Text);
        break;
    }
    }
    // Fractions, infinities and values outside int fail: 12.5 and 3000000000 both raise the error,
    // while 12.0 passes as 12.
    if (!std::isfinite(value) || value != std::trunc(value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        throw fail(cell.Kind == TCell::String ? cell.Text : WorkbookNumberText(cell.Value));
    return static_cast<int>(value);
}
