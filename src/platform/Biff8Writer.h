#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <utility>
#include <variant>
#include <vector>

// Writes Excel 97 workbooks: a BIFF8 "Workbook" stream inside a compound file. Only what a course
// needs: worksheets of text and number cells, one plain cell format, no formulas. Text goes
// through the shared-string table, whole numbers as RK values (readers give them back as
// integers), other numbers as doubles.
//
// Limits of the format are checked where the cell or sheet is added, with ELernadoError.
class TBiff8Writer {
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 32767;
    // FreeXL (the program's reader) completes a text split between records of the shared-string
    // table from one following record only; texts up to this length never need more than that.
    static constexpr int MaxTextLengthForFreeXL = 4000;

    // Adds a worksheet after the others and answers its index. Names are 1 to 31 characters
    // without : \ / ? * [ ] and unique ignoring letter case, as Excel demands.
    int AddSheet(const QString& AName);
    // An empty text leaves the cell empty.
    void SetText(int ASheet, int ARow, int AColumn, const QString& AText);
    void SetNumber(int ASheet, int ARow, int AColumn, double AValue);

    // The whole .xls file.
    QByteArray Save() const;
    // Just the BIFF8 "Workbook" stream, for tests that look at records.
    QByteArray WorkbookStream() const;

private:
    using TCell = std::variant<double, QString>;
    struct TSheet {
        QString Name;
        std::map<std::pair<int, int>, TCell> Cells; // (row, column), in the order they are written
    };
    TSheet& Sheet(int ASheet, int ARow, int AColumn);

    std::vector<TSheet> FSheets;
};

// A compound file (version 3, 512-byte sectors) holding one stream named AStreamName in its root
// storage. Streams under 4096 bytes go to the mini stream, as readers expect.
QByteArray CompoundFileWithStream(const QString& AStreamName, const QByteArray& AData);
