#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

// Read-only access to Excel 97 workbooks, in the shape the start-up code expects of a database
// connection: a connection string, whole-sheet queries with a header row, forward reading and
// rewinding, fields by zero-based column index as text or integer. Built on FreeXL.
//
// Every failure throws ELernadoError with a Polish message.

class TWorkbookQuery;

class TWorkbookConnection {
public:
    TWorkbookConnection();
    ~TWorkbookConnection();
    TWorkbookConnection(const TWorkbookConnection&) = delete;
    TWorkbookConnection& operator=(const TWorkbookConnection&) = delete;

    // Stores the string; nothing is opened yet. The string carries "Provider=", "Data Source=" and
    // the password; only the data source is used to find the file, the provider is informational.
    void SetConnectionString(const QString& AConnectionString);
    const QString& ConnectionString() const { return FConnectionString; }

    void Connect();
    // Closes the workbook and every query bound to the connection.
    void Disconnect();
    bool Connected() const { return FHandle != nullptr; }

    // Pieces of the connection string, for messages and tests.
    QString Provider() const { return Property(QStringLiteral("Provider")); }
    QString DataSource() const { return Property(QStringLiteral("Data Source")); }

    // Names of the sheets in workbook order (connected only).
    QStringList SheetNames() const;

private:
    friend class TWorkbookQuery;
    QString Property(const QString& AKey) const;
    void Attach(TWorkbookQuery* AQuery);
    void Detach(TWorkbookQuery* AQuery);

    QString FConnectionString;
    const void* FHandle = nullptr;
    std::vector<TWorkbookQuery*> FQueries;
};

// A whole-sheet row set. The first sheet row holds column captions and is not returned as data.
class TWorkbookQuery {
public:
    explicit TWorkbookQuery(TWorkbookConnection& AConnection);
    ~TWorkbookQuery();
    TWorkbookQuery(const TWorkbookQuery&) = delete;
    TWorkbookQuery& operator=(const TWorkbookQuery&) = delete;

    // Accepts "SELECT * FROM [Name$]" (letter case of the keywords ignored).
    void Open(const QString& ASQL);
    void Close();
    bool Active() const { return FActive; }

    bool Eof() const;
    void Next();
    void First();

    int RecordCount() const { return static_cast<int>(FRows.size()); }
    int FieldCount() const { return FColumns; }

    // An empty cell reads as "" and 0; a column beyond the sheet's columns is an error.
    QString FieldAsString(int AIndex) const;
    int FieldAsInteger(int AIndex) const;

private:
    friend class TWorkbookConnection;
    struct TCell {
        enum TKind { Empty, Integer, Number, String } Kind = Empty;
        double Value = 0;
        QString Text;
    };
    const TCell& Cell(int AIndex) const;

    TWorkbookConnection& FConnection;
    QString FSheet;
    int FColumns = 0;
    std::vector<QVector<TCell>> FRows;
    size_t FPos = 0;
    bool FActive = false;
};

// The number as the workbook source prints it: integral values without a fraction (2 -> "2"),
// others in their shortest exact form (2.5 -> "2.5").
QString WorkbookNumberText(double AValue);
