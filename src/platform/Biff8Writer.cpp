/*
 * Builds an Excel 97 (BIFF8) workbook of text and number cells and wraps it in a compound file.
 * AddSheet, SetText and SetNumber fill each sheet's cell map; every setter first passes through
 * Sheet, which checks the sheet index and the cell's place. WorkbookStream then writes the
 * workbook globals first: the formats, the sheet list, the shared-string table and its index. It
 * then writes one substream per sheet and patches each sheet's offset into the sheet list once
 * that offset is known. Save hands the stream to CompoundFileWithStream, which builds the version
 * 3 compound file that holds it, all values little-endian.
 */
#include "platform/Biff8Writer.h"

#include "platform/LernadoError.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Record types of BIFF8.
enum : quint16 {
    recEOF = 0x000A,
    recCalcCount = 0x000C,
    recCalcMode = 0x000D,
    recPrecision = 0x000E,
    recRefMode = 0x000F,
    recDelta = 0x0010,
    recIteration = 0x0011,
    recDateMode = 0x0022,
    recFont = 0x0031,
    recWindow1 = 0x003D,
    recCodePage = 0x0042,
    recBoundSheet = 0x0085,
    recSST = 0x00FC,
    recLabelSST = 0x00FD,
    recExtSST = 0x00FF,
    recContinue = 0x003C,
    recXF = 0x00E0,
    recDimensions = 0x0200,
    recNumber = 0x0203,
    recRow = 0x0208,
    recWindow2 = 0x023E,
    recRK = 0x027E,
    recStyle = 0x0293,
    recBOF = 0x0809,
};

// Data of one record may not exceed this; longer data continues in CONTINUE records.
constexpr int MaxRecordData = 8224;
// The cell format every cell uses: the first after the fifteen style formats Excel expects.
constexpr quint16 CellXF = 15;

void PutU8(QByteArray& AOut, quint8 AValue)
{
    AOut.append(static_cast<char>(AValue));
}
// Little-endian, low byte first: 0x0809 is written as 09 08.
void PutU16(QByteArray& AOut, quint16 AValue)
{
    PutU8(AOut, AValue & 0xFF);
    PutU8(AOut, AValue >> 8);
}
void PutU32(QByteArray& AOut, quint32 AValue)
{
    PutU16(AOut, AValue & 0xFFFF);
    PutU16(AOut, AValue >> 16);
}
// memcpy takes the IEEE 754 bits without breaking aliasing rules; the low 32 bits go first, so all
// eight bytes end up little-endian.
void PutDouble(QByteArray& AOut, double AValue)
{
    quint64 bits;
    std::memcpy(&bits, &AValue, sizeof bits);
    PutU32(AOut, static_cast<quint32>(bits));
    PutU32(AOut, static_cast<quint32>(bits >> 32));
}
// Overwrites four existing bytes at AAt in place, little-endian; AAt + 3 must already lie inside
// AOut. WorkbookStream uses it to patch the sheet offsets.
void SetU32(QByteArray& AOut, qsizetype AAt, quint32 AValue)
{
    for (int i = 0; i < 4; ++i)
        AOut[AAt + i] = static_cast<char>((AValue >> (8 * i)) & 0xFF);
}

// Texts of plain ASCII are stored one byte a character ("compressed"); everything else as UTF-16.
// Compressed text is Latin-1 by definition, but some readers pass it through the code page, so
// only ASCII, which every code page agrees on, is compressed.
bool Compressible(const QString& AText)
{
    // An empty text counts as compressible, because all_of holds on an empty range.
    return std::all_of(AText.begin(), AText.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// In compressed mode only the low byte of each code unit is kept, so the caller must have checked
// Compressible first; otherwise each UTF-16 code unit is written as is.
void PutChars(QByteArray& AOut, const QString& AText, qsizetype AFrom, qsizetype ACount, bool ACompressed)
{
    for (qsizetype i = AFrom; i < AFrom + ACount; ++i) {
        if (ACompressed)
            PutU8(AOut, static_cast<quint8>(AText[i].unicode()));
        else
            PutU16(AOut, AText[i].unicode());
    }
}

// A string with an 8-bit character count (sheet and font names).
void PutShortString(QByteArray& AOut, const QString& AText)
{
    // The count is cut to 8 bits; AddSheet keeps sheet names at 31 characters at most, and "Arial"
    // is fixed, so the count fits.
    const bool compressed = Compressible(AText);
    PutU8(AOut, static_cast<quint8>(AText.size()));
    PutU8(AOut, compressed ? 0 : 1);
    PutChars(AOut, AText, 0, AText.size(), compressed);
}

// The 4-byte header holds the type and a 16-bit length. Callers must keep the data at
// MaxRecordData or less, which is why PutSST splits its data.
void PutRecord(QByteArray& AOut, quint16 AType, const QByteArray& AData)
{
    PutU16(AOut, AType);
    PutU16(AOut, static_cast<quint16>(AData.size()));
    AOut.append(AData);
}

// A fold expression writes each argument in order as a 16-bit value: U16s(1200) gives B0 04.
template <typename... TArgs> QByteArray U16s(TArgs... AValues)
{
    QByteArray data;
    (PutU16(data, static_cast<quint16>(AValues)), ...);
    return data;
}

// AKind is 0x0005 for the workbook globals and 0x0010 for a worksheet, as used below.
QByteArray BOF(quint16 AKind)
{
    // BIFF8, build and year of Excel 97, no file history, lowest version BIFF8.
    QByteArray data = U16s(0x0600, AKind, 0x0DBB, 0x07CC);
    PutU32(data, 0);
    PutU32(data, 6);
    return data;
}

QByteArray Font()
{
    QByteArray data = U16s(200 /* 10 pt */, 0, 0x7FFF /* window text colour */, 400 /* normal weight */, 0);
    PutU8(data, 0); // no underline
    PutU8(data, 0); // family
    PutU8(data, 0); // character set
    PutU8(data, 0);
    PutShortString(data, QStringLiteral("Arial"));
    return data;
}

// 0xFFF5 sets the style flag and the parent index 0xFFF that style formats carry; 0x0001 makes a
// locked cell format whose parent is style format 0.
QByteArray XF(bool AStyle)
{
    // Font 0, format General; a style format has every attribute group unset, the cell format
    // takes them from the Normal style.
    QByteArray data = U16s(0, 0, AStyle ? 0xFFF5 : 0x0001);
    PutU8(data, 0x20); // bottom-aligned
    PutU8(data, 0);
    PutU8(data, 0);
    PutU8(data, AStyle ? 0xF4 : 0x00);
    PutU32(data, 0);
    PutU32(data, 0);
    PutU16(data, 0x20C0);
    return data;
}

// Position of a string of the shared-string table in the stream, for EXTSST.
struct TStringPlace {
    // Absolute position of the string's 3-byte header in the stream.
    quint32 StreamOffset;
    // The same position, counted from the start of the record that holds it, the 4-byte record
    // header included.
    quint16 RecordOffset;
};

// Appends the SST record and its CONTINUE records to AOut (which starts at stream offset 0).
// A string's header never splits; its characters may, and each continuation repeats the flag byte.
std::vector<TStringPlace> PutSST(QByteArray& AOut, const QStringList& AStrings, quint32 ATotal)
{
    std::vector<TStringPlace> places;
    places.reserve(AStrings.size());
    QByteArray record;
    // ATotal is the number of text cells, duplicates included; the second count is the number of
    // distinct strings.
    PutU32(record, ATotal);
    PutU32(record, static_cast<quint32>(AStrings.size()));
    bool first = true;
    // The first flush writes the SST record and every later one writes a CONTINUE record. Clearing
    // the buffer keeps record.size() equal to the bytes in the current record.
    auto flush = [&]() {
        PutRecord(AOut, first ? recSST : recContinue, record);
        first = false;
        record.clear();
    };
    for (const QString& text : AStrings) {
        const bool compressed = Compressible(text);
        const int charSize = compressed ? 1 : 2;
        // Starts a new record unless the 3-byte header and one character still fit. This is what
        // keeps a header from splitting. With 8222 bytes used, 8222 + 3 + 1 > 8224, so the record
        // is flushed first. An empty string needs only the 3 bytes.
        if (record.size() + 3 + (text.isEmpty() ? 0 : charSize) > MaxRecordData)
            flush();
        // The pending record will start at AOut.size(), so its data and this string's header begin
        // 4 bytes further on.
        places.push_back(
            {static_cast<quint32>(AOut.size() + 4 + record.size()), static_cast<quint16>(4 + record.size())});
        PutU16(record, static_cast<quint16>(text.size()));
        PutU8(record, compressed ? 0 : 1);
        qsizetype done = 0;
        while (done < text.size()) {
            // Only whole characters are counted: with 8200 bytes used and 50 UTF-16 characters
            // left, fit = min(50, 24 / 2) = 12.
            const qsizetype fit =
                std::min<qsizetype>(text.size() - done, (MaxRecordData - record.size()) / charSize);
            // When the record is full, it is flushed, and the new CONTINUE record opens with the
            // string's flag byte again. The loop then retries with an empty record.
            if (fit == 0) {
                flush();
                PutU8(record, compressed ? 0 : 1);
                continue;
            }
            PutChars(record, text, done, fit, compressed);
            done += fit;
        }
    }
    // Runs even with no strings, so an SST record holding just the two counts is always written.
    flush();
    return places;
}

QByteArray ExtSST(const std::vector<TStringPlace>& APlaces)
{
    // Buckets of at least 8 strings, at most 128 buckets.
    const quint16 perBucket = static_cast<quint16>(std::max<size_t>(8, (APlaces.size() + 127) / 128));
    QByteArray data;
    PutU16(data, perBucket);
    for (size_t i = 0; i < APlaces.size(); i += perBucket) {
        // Each bucket records where its first string stands; the trailing zero is reserved.
        PutU32(data, APlaces[i].StreamOffset);
        PutU16(data, APlaces[i].RecordOffset);
        PutU16(data, 0);
    }
    return data;
}

} // namespace

// Coordinates are 0-based, and the error messages show them 1-based. Every setter calls this
// before touching a cell, so a failed call changes nothing.
TBiff8Writer::TSheet& TBiff8Writer::Sheet(int ASheet, int ARow, int AColumn)
{
    if (ASheet < 0 || ASheet >= static_cast<int>(FSheets.size()))
        throw ELernadoError(QStringLiteral("Arkusz nr %1 nie istnieje.").arg(ASheet));
    if (ARow < 0 || ARow >= MaxRows || AColumn < 0 || AColumn >= MaxColumns)
        throw ELernadoError(QStringLiteral("Komórka (wiersz %1, kolumna %2) leży poza arkuszem Excela 97 "
                                           "(najwyżej %3 wierszy i %4 kolumn).")
                                .arg(ARow + 1)
                                .arg(AColumn + 1)
                                .arg(MaxRows)
                                .arg(MaxColumns));
    return FSheets[static_cast<size_t>(ASheet)];
}

int TBiff8Writer::AddSheet(const QString& AName)
{
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    const bool badChar =
        std::any_of(AName.begin(), AName.end(), [](QChar c) { return forbidden.contains(c); });
    if (AName.isEmpty() || AName.size() > 31 || badChar)
        throw ELernadoError(QStringLiteral("Niedozwolona nazwa arkusza „%1”.").arg(AName));
    for (const TSheet& sheet : FSheets)
        if (sheet.Name.compare(AName, Qt::CaseInsensitive) == 0)
            throw ELernadoError(QStringLiteral("Arkusz „%1” już istnieje.").arg(AName));
    FSheets.push_back({AName, {}});
    // The returned index is the sheet's place in FSheets and is what the setters take.
    return static_cast<int>(FSheets.size()) - 1;
}

void TBiff8Writer::SetText(int ASheet, int ARow, int AColumn, const QString& AText)
{
    TSheet& sheet = Sheet(ASheet, ARow, AColumn);
    if (AText.size() > MaxTextLength)
        throw ELernadoError(QStringLiteral("Tekst komórki (wiersz %1, kolumna %2) ma %3 znaków; Excel 97 "
                                           "mieści najwyżej %4.")
                                .arg(ARow + 1)
                                .arg(AColumn + 1)
                                .arg(AText.size())
                                .arg(MaxTextLength));
    // An empty text removes the cell instead of storing it, so empty strings never reach the SST.
    // Otherwise the text replaces whatever the cell held, a number included.
    if (AText.isEmpty())
        sheet.Cells.erase({ARow, AColumn});
    else
        sheet.Cells[{ARow, AColumn}] = AText;
}

void TBiff8Writer::SetNumber(int ASheet, int ARow, int AColumn, double AValue)
{
    TSheet& sheet = Sheet(ASheet, ARow, AColumn);
    // NaN and infinities are rejected; a finite value replaces any text in the cell.
    if (!std::isfinite(AValue))
        throw ELernadoError(
            QStringLiteral("Komórka (wiersz %1, kolumna %2): liczba nieskończona lub nieokreślona.")
                .arg(ARow + 1)
                .arg(AColumn + 1));
    sheet.Cells[{ARow, AColumn}] = AValue;
}

QByteArray TBiff8Writer::WorkbookStream() const
{
    // The shared-string table: every distinct text once, in order of first use.
    QStringList strings;
    QHash<QString, quint32> stringIndex;
    // For cells holding "a", "b", "a" this gives textCells 3, strings [a, b] and indices a→0, b→1.
    quint32 textCells = 0;
    for (const TSheet& sheet : FSheets)
        for (const auto& [place, cell] : sheet.Cells)
            if (const QString* text = std::get_if<QString>(&cell)) {
                ++textCells;
                if (!stringIndex.contains(*text)) {
                    stringIndex.insert(*text, static_cast<quint32>(strings.size()));
                    strings.append(*text);
                }
            }

    QByteArray out;
    PutRecord(out, recBOF, BOF(0x0005));
    // Code page 1200 stands for UTF-16.
    PutRecord(out, recCodePage, U16s(1200)); // UTF-16
    PutRecord(out, recWindow1, U16s(0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258));
    PutRecord(out, recDateMode, U16s(0));
    PutRecord(out, recPrecision, U16s(1));
    // Font 4 does not exist in BIFF (readers skip that index), so four fonts make 0-3 valid.
    for (int i = 0; i < 4; ++i)
        PutRecord(out, recFont, Font());
    // Fifteen style formats and then the one cell format, so the cell format's index is 15, which
    // is CellXF; cells refer to formats by index, so this order matters.
    for (int i = 0; i < 15; ++i)
        PutRecord(out, recXF, XF(true));
    PutRecord(out, recXF, XF(false));
    {
        QByteArray normal = U16s(0x8000); // built-in style on format 0
        PutU8(normal, 0);                 // "Normal"
        PutU8(normal, 0xFF);
        PutRecord(out, recStyle, normal);
    }
    std::vector<qsizetype> sheetOffsetFields;
    for (const TSheet& sheet : FSheets) {
        QByteArray data;
        PutU32(data, 0); // patched below, once the sheet's place is known
        PutU8(data, 0);  // visible
        PutU8(data, 0);  // worksheet
        PutShortString(data, sheet.Name);
        // Remembers where the offset field lies: 4 bytes past the start of the record, after the
        // record header.
        sheetOffsetFields.push_back(out.size() + 4);
        PutRecord(out, recBoundSheet, data);
    }
    // The globals are written to out from byte 0, so positions in out are the stream offsets
    // PutSST and EXTSST require.
    const std::vector<TStringPlace> places = PutSST(out, strings, textCells);
    PutRecord(out, recExtSST, ExtSST(places));
    PutRecord(out, recEOF, {});

    for (size_t s = 0; s < FSheets.size(); ++s) {
        const TSheet& sheet = FSheets[s];
        // The offset points at the sheet's BOF record, counted from the start of the stream.
        SetU32(out, sheetOffsetFields[s], static_cast<quint32>(out.size()));
        PutRecord(out, recBOF, BOF(0x0010));
        PutRecord(out, recCalcMode, U16s(1));
        PutRecord(out, recCalcCount, U16s(100));
        PutRecord(out, recRefMode, U16s(1));
        PutRecord(out, recIteration, U16s(0));
        {
            QByteArray delta;
            PutDouble(delta, 0.001);
            PutRecord(out, recDelta, delta);
        }
        // An empty sheet keeps -1, so its DIMENSIONS record declares the empty range 0..0. Cells
        // at (4,2) and (9,0) give rows 0 to 10 and columns 0 to 3.
        int lastRow = -1, lastColumn = -1;
        for (const auto& [place, cell] : sheet.Cells) {
            lastRow = std::max(lastRow, place.first);
            lastColumn = std::max(lastColumn, place.second);
        }
        {
            QByteArray dimensions;
            PutU32(dimensions, 0);
            PutU32(dimensions, static_cast<quint32>(lastRow + 1)); // one past the last used row
            PutU16(dimensions, 0);
            PutU16(dimensions, static_cast<quint16>(lastColumn + 1));
            PutU16(dimensions, 0);
            PutRecord(out, recDimensions, dimensions);
        }
        // Rows go in blocks of 32: the ROW records of the block, then its cells.
        auto cell = sheet.Cells.begin();
        while (cell != sheet.Cells.end()) {
            const int blockEnd = (cell->first.first / 32 + 1) * 32;
            auto blockLast = cell;
            while (blockLast != sheet.Cells.end() && blockLast->first.first < blockEnd)
                ++blockLast;
            // One ROW record for each occupied row. Columns rise within a row, so the last one
            // visited is the row's highest, and the record stores one past it.
            for (auto it = cell; it != blockLast;) {
                const int row = it->first.first;
                const int firstColumn = it->first.second;
                int lastInRow = firstColumn;
                while (it != blockLast && it->first.first == row)
                    lastInRow = (it++)->first.second;
                QByteArray data = U16s(row, firstColumn, lastInRow + 1, 0x00FF, 0, 0);
                PutU32(data, 0x000F0100);
                PutRecord(out, recRow, data);
            }
            // The cells are written after the block's ROW records, in the same order.
            for (; cell != blockLast; ++cell) {
                const auto [row, column] = cell->first;
                QByteArray data = U16s(row, column, CellXF);
                if (const QString* text = std::get_if<QString>(&cell->second)) {
                    // Every text is in stringIndex, because that map was built from these same
                    // cells.
                    PutU32(data, stringIndex.value(*text));
                    PutRecord(out, recLabelSST, data);
                    continue;
                }
                const double value = std::get<double>(cell->second);
                // Whole numbers of 30 bits fit an RK value, which readers give back as integers.
                if (value == std::trunc(value) && value >= -(1 << 29) && value < (1 << 29)) {
                    // The integer goes in the upper 30 bits, and bit 1 marks it as an integer. 7
                    // becomes 7 << 2 | 2 = 30. -3 becomes 0xFFFFFFF6 and is read back by an
                    // arithmetic shift.
                    PutU32(data, (static_cast<quint32>(static_cast<qint32>(value)) << 2) | 2);
                    PutRecord(out, recRK, data);
                } else {
                    PutDouble(data, value);
                    PutRecord(out, recNumber, data);
                }
            }
        }
        // The first sheet is the selected one.
        QByteArray window = U16s(s == 0 ? 0x06B6 : 0x00B6, 0, 0, 0x40, 0, 0, 0);
        PutU32(window, 0);
        PutRecord(out, recWindow2, window);
        PutRecord(out, recEOF, {});
    }
    return out;
}

QByteArray TBiff8Writer::Save() const
{
    // The stream is named "Workbook", the name under which BIFF8 readers look for the workbook.
    return CompoundFileWithStream(QStringLiteral("Workbook"), WorkbookStream());
}

namespace {

// These are the allocation table's special values: a free sector, the end of a chain, a sector
// holding the table itself, and a sector holding the DIFAT. NoStream marks a missing sibling or
// child in the directory.
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
// Version 3 uses 512-byte sectors. Streams shorter than 4096 bytes go into the mini stream, which
// is made of 64-byte mini sectors.
constexpr int SectorSize = 512;
constexpr int MiniSectorSize = 64;
constexpr int MiniStreamCutoff = 4096;
constexpr int EntriesPerSector = SectorSize / 4;
// The header lists the first 109 allocation-table sectors itself, and the DIFAT lists the rest.
constexpr int HeaderDifatEntries = 109;

qsizetype Sectors(qsizetype ABytes, int ASize)
{
    // Rounds up: 4100 bytes need 9 sectors of 512, and 0 bytes need none.
    return (ABytes + ASize - 1) / ASize;
}

// Builds a 128-byte entry. The UTF-16 name is padded to 64 bytes, and its length in bytes counts
// the terminator, so "Workbook" gives 18. Type 5 is the root, 2 a stream and 0 an unused slot. The
// name must be 31 characters at most for the padding to fit.
QByteArray DirectoryEntry(const QString& AName, quint8 AType, quint32 AChild, quint32 AStart, quint32 ASize)
{
    QByteArray entry;
    for (QChar c : AName)
        PutU16(entry, c.unicode());
    entry.append(64 - entry.size(), '\0');
    PutU16(entry, static_cast<quint16>(AName.isEmpty() ? 0 : (AName.size() + 1) * 2));
    PutU8(entry, AType);
    PutU8(entry, AType == 0 ? 0 : 1); // black
    PutU32(entry, NoStream);          // left sibling
    PutU32(entry, NoStream);          // right sibling
    PutU32(entry, AChild);
    entry.append(16 + 4 + 8 + 8, '\0'); // class id, state bits, creation and modification times
    PutU32(entry, AStart);
    PutU32(entry, ASize);
    PutU32(entry, 0); // high half of the size, zero in version 3
    return entry;
}

void PadToSector(QByteArray& AOut, char AFill = '\0')
{
    // The mini FAT is padded with 0xFF so that its unused entries read as FreeSect.
    if (AOut.size() % SectorSize)
        AOut.append(SectorSize - AOut.size() % SectorSize, AFill);
}

} // namespace

QByteArray CompoundFileWithStream(const QString& AStreamName, const QByteArray& AData)
{
    if (AStreamName.isEmpty() || AStreamName.size() > 31)
        throw ELernadoError(QStringLiteral("Niedozwolona nazwa strumienia „%1”.").arg(AStreamName));
    if (AData.size() > 0x7FFFFFFF - 0x100000)
        throw ELernadoError(QStringLiteral("Skoroszyt jest za duży."));

    // 3000 bytes give 47 mini sectors, a 188-byte mini FAT in 1 sector and 6 container sectors for
    // 3008 bytes, so content = 1 + 1 + 6 + 0 = 8. 20000 bytes give 40 stream sectors and content =
    // 41.
    const bool mini = AData.size() < MiniStreamCutoff;
    const qsizetype miniSectors = mini ? Sectors(AData.size(), MiniSectorSize) : 0;
    const qsizetype miniFatSectors = Sectors(miniSectors * 4, SectorSize);
    const qsizetype containerSectors = Sectors(miniSectors * MiniSectorSize, SectorSize);
    const qsizetype streamSectors = mini ? 0 : Sectors(AData.size(), SectorSize);
    // The leading 1 is the single directory sector.
    const qsizetype content = 1 + miniFatSectors + containerSectors + streamSectors;

    // The allocation table must also describe its own sectors and those of the DIFAT.
    qsizetype fatSectors = 1, difatSectors = 0;
    // The loop searches for a fixed point, because the table's size depends on its own sectors and
    // those of the DIFAT. For content = 41, need = ceil(42 / 128) = 1, which equals the starting
    // value, so the loop stops at once. Each DIFAT sector holds 127 table sector numbers and a
    // link to the next one.
    for (;;) {
        const qsizetype need = Sectors(content + fatSectors + difatSectors, EntriesPerSector);
        const qsizetype difatNeed =
            need > HeaderDifatEntries ? Sectors(need - HeaderDifatEntries, EntriesPerSector - 1) : 0;
        if (need == fatSectors && difatNeed == difatSectors)
            break;
        fatSectors = need;
        difatSectors = difatNeed;
    }

    // The sector order is: allocation table, DIFAT, directory, mini FAT, mini-stream container,
    // stream.
    const quint32 firstDifat = static_cast<quint32>(fatSectors);
    const quint32 directory = firstDifat + static_cast<quint32>(difatSectors);
    const quint32 firstMiniFat = directory + 1;
    const quint32 firstContainer = firstMiniFat + static_cast<quint32>(miniFatSectors);
    const quint32 firstStream = firstContainer + static_cast<quint32>(containerSectors);
    const qsizetype totalSectors = content + fatSectors + difatSectors;

    std::vector<quint32> fat(static_cast<size_t>(fatSectors * EntriesPerSector), FreeSect);
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[i] = FatSect;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = DifSect;
    fat[directory] = EndOfChain;
    // Links AFirst to AFirst + ACount - 1 in order and ends the chain with EndOfChain; a count of
    // 0 writes nothing.
    auto chain = [&](quint32 AFirst, qsizetype ACount) {
        for (qsizetype i = 0; i < ACount; ++i)
            fat[static_cast<size_t>(AFirst + i)] =
                i + 1 < ACount ? static_cast<quint32>(AFirst + i + 1) : EndOfChain;
    };
    chain(firstMiniFat, miniFatSectors);
    chain(firstContainer, containerSectors);
    chain(firstStream, streamSectors);

    QByteArray out;
    // The 512-byte header is not a numbered sector, so sector n starts at byte (n + 1) × 512.
    out.reserve(static_cast<qsizetype>((totalSectors + 1) * SectorSize));
    // Header.
    out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(16, '\0'); // class id
    // The shifts 9 and 6 give 2^9 = 512 and 2^6 = 64, matching SectorSize and MiniSectorSize.
    for (quint16 value : {0x003E, 0x0003, 0xFFFE, 9, 6})
        PutU16(out, value); // minor and major version, byte order, sector shifts
    out.append(6, '\0');
    PutU32(out, 0); // directory sectors: always 0 in version 3
    PutU32(out, static_cast<quint32>(fatSectors));
    PutU32(out, directory);
    PutU32(out, 0); // transaction signature
    PutU32(out, MiniStreamCutoff);
    PutU32(out, miniFatSectors ? firstMiniFat : EndOfChain);
    PutU32(out, static_cast<quint32>(miniFatSectors));
    PutU32(out, difatSectors ? firstDifat : EndOfChain);
    PutU32(out, static_cast<quint32>(difatSectors));
    for (int i = 0; i < HeaderDifatEntries; ++i)
        PutU32(out, i < fatSectors ? static_cast<quint32>(i) : FreeSect);

    // The table is written straight after the header, so its sectors are sectors 0 to fatSectors -
    // 1, just as the table records them.
    for (quint32 entry : fat)
        PutU32(out, entry);
    for (qsizetype d = 0; d < difatSectors; ++d) {
        for (qsizetype i = 0; i < EntriesPerSector - 1; ++i) {
            const qsizetype fatIndex = HeaderDifatEntries + d * (EntriesPerSector - 1) + i;
            PutU32(out, fatIndex < fatSectors ? static_cast<quint32>(fatIndex) : FreeSect);
        }
        PutU32(out, d + 1 < difatSectors ? static_cast<quint32>(firstDifat + d + 1) : EndOfChain);
    }

    // An empty stream has no chain. A mini stream starts at mini sector 0; any other stream starts
    // at firstStream.
    const quint32 streamStart = AData.isEmpty() ? EndOfChain : (mini ? 0 : firstStream);
    // Child 1 is the stream's entry. The root owns the mini-stream container, and its size is the
    // mini sectors × 64, so 3008 for 3000 bytes of data.
    out.append(DirectoryEntry(QStringLiteral("Root Entry"), 5, 1,
                              containerSectors ? firstContainer : EndOfChain,
                              static_cast<quint32>(miniSectors * MiniSectorSize)));
    out.append(DirectoryEntry(AStreamName, 2, NoStream, streamStart, static_cast<quint32>(AData.size())));
    // Two unused entries fill the directory sector to 4 × 128 = 512 bytes.
    out.append(DirectoryEntry(QString(), 0, NoStream, 0, 0));
    out.append(DirectoryEntry(QString(), 0, NoStream, 0, 0));

    if (mini) {
        QByteArray miniFat;
        for (qsizetype i = 0; i < miniSectors; ++i)
            PutU32(miniFat, i + 1 < miniSectors ? static_cast<quint32>(i + 1) : EndOfChain);
        out.append(miniFat);
        PadToSector(out, '\xFF');
    }
    // The data follows directly: as the container sectors when it is a mini stream, otherwise as
    // the stream sectors. Padding to 512 bytes also completes the last 64-byte mini sector.
    out.append(AData);
    PadToSector(out);
    return out;
}
