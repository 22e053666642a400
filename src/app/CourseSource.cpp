/*
 * Turns a delimited text file of flashcards into a TCourseSource. The bytes are decoded as UTF-8
 * and a leading byte-order mark is dropped. The separator comes from the file suffix or the header
 * row, and ParseDelimited splits the text into records that remember the line they start on.
 * ParseCourseSource skips the header record and blank rows and checks each row's column count,
 * group id, text lengths and group name. It gathers every problem before throwing a single
 * ELernadoError.
 */
#include "app/CourseSource.h"

#include "platform/LernadoError.h"
#include "platform/SafeFile.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <limits>

// Splits text into records of fields; a quoted field may hold separators, line breaks and doubled
// quotes. Each record's Line is the line where the record begins, even when a quoted cell spans
// several lines.
std::vector<TDelimitedRecord> ParseDelimited(const QString& AText, QChar ASeparator)
{
    std::vector<TDelimitedRecord> records;
    TDelimitedRecord record{1, {}};
    QString field;
    int line = 1;
    bool quoted = false;       // inside a quoted field
    int quoteLine = 0;         // where that field opened
    bool fieldStarted = false; // the current record has a field under way
    const qsizetype size = AText.size();
    // The pending field is always appended, so every record has at least one field: an empty line
    // gives one empty field. The next record takes the current line, which the caller has already
    // advanced past the break.
    auto endRecord = [&]() {
        record.Fields.append(field);
        field.clear();
        records.push_back(std::move(record));
        record = TDelimitedRecord{line, {}};
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = AText[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside a quoted field stands for one quote: "a""b" gives a"b.
                if (i + 1 < size && AText[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else
                    quoted = false;
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // A line break inside a cell: one LF, whatever the file uses.
                if (c == QLatin1Char('\r') && i + 1 < size && AText[i + 1] == QLatin1Char('\n'))
                    ++i;
                field += QLatin1Char('\n');
                // Breaks inside a cell are counted too, so that the Line of later records stays
                // right.
                ++line;
            } else
                field += c;
            continue;
        }
        if (c == ASeparator) {
            record.Fields.append(field);
            field.clear();
            // Set after a separator, so "x," at the end of the text still ends with an empty
            // second field.
            fieldStarted = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < size && AText[i + 1] == QLatin1Char('\n'))
                ++i;
            ++line;
            endRecord();
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            // Only a quote that opens a field quotes it; elsewhere it is an ordinary character.
            quoted = true;
            quoteLine = line;
            fieldStarted = true;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // The message points at the line where the unclosed quote opened, not at the end of the file.
    if (quoted)
        throw ELernadoError(QStringLiteral("wiersz %1: cudzysłów otwarty w tym wierszu nie został zamknięty.")
                                .arg(quoteLine));
    // A trailing line break leaves nothing pending, so it adds no empty record. Text without a
    // final break ("x,y") still gives its last record [x, y].
    if (fieldStarted || !field.isEmpty() || !record.Fields.isEmpty())
        endRecord();
    return records;
}

// The suffixes tsv and tab force a tab. Otherwise the first line is used, and commas, semicolons
// and tabs outside quotes are counted.
QChar DetectSeparator(const QString& AFileName, const QString& AText)
{
    const QString suffix = QFileInfo(AFileName).suffix().toLower();
    if (suffix == QLatin1String("tsv") || suffix == QLatin1String("tab"))
        return QLatin1Char('\t');
    const QString header = AText.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
    int best = 0;
    QChar separator = QLatin1Char(',');
    bool quoted = false;
    QHash<QChar, int> counts;
    for (QChar c : header) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('\t')))
            ++counts[c];
    }
    // The strict > means ties go to the earlier of comma, semicolon and tab, and a header with
    // none of them gives a comma. For example, "a;b,c;d" has 2 semicolons against 1 comma, so the
    // result is ';'.
    for (QChar c : {QChar(u','), QChar(u';'), QChar(u'\t')})
        if (counts.value(c) > best) {
            best = counts.value(c);
            separator = c;
        }
    return separator;
}

namespace {

// Indexed by column position and used only to name columns in messages.
const char* const ColumnNames[CourseColumnCount] = {
    "group id", "group name", "word", "translation", "sentence", "sentence translation", "comment"};

// The whole text is decoded first. Only on failure are the LF-separated lines decoded one by one,
// to name the first bad line (1-based). If no single line fails on its own, the generic message is
// thrown.
QString DecodeUtf8(const QByteArray& AData)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(AData);
    if (!decoder.hasError())
        return text;
    // Find the first line that does not decode, for the message.
    const QList<QByteArray> lines = AData.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringDecoder lineDecoder(QStringDecoder::Utf8);
        const QString decoded = lineDecoder.decode(lines[i]); // decoding is lazy until converted
        Q_UNUSED(decoded);
        if (lineDecoder.hasError())
            throw ELernadoError(QStringLiteral("wiersz %1: tekst nie jest zapisany w UTF-8.").arg(i + 1));
    }
    throw ELernadoError(QStringLiteral("Plik nie jest zapisany w UTF-8."));
}

} // namespace

TCourseSource ParseCourseSource(const QByteArray& AData, const QString& AFileName)
{
    std::vector<TDelimitedRecord> records;
    try {
        QString text = DecodeUtf8(AData);
        // The mark is removed before separator detection, so it never becomes part of the first
        // caption.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        records = ParseDelimited(text, DetectSeparator(AFileName, text));
    } catch (const ELernadoError& error) {
        // Prefixes the file name; the inner messages already carry the line.
        throw ELernadoError(QStringLiteral("Błędy w pliku %1:\n%2").arg(AFileName, error.Message()));
    }

    TCourseSource source;
    QStringList problems;
    // groupIndex maps an id to its position in source.Groups, in order of first appearance.
    // groupNamedAt keeps the line that gave each group its name, for conflict messages.
    QHash<qint32, qsizetype> groupIndex;
    QHash<qint32, int> groupNamedAt;
    // The first record is skipped whatever it holds.
    for (size_t r = 1; r < records.size(); ++r) { // record 0 is the header row
        const TDelimitedRecord& record = records[r];
        QStringList fields = record.Fields;
        const bool blank =
            std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.trimmed().isEmpty(); });
        if (blank)
            continue; // empty lines, also the trailing ones spreadsheets leave
        auto problem = [&](const QString& AText) {
            problems << QStringLiteral("wiersz %1: %2").arg(record.Line).arg(AText);
        };
        // Spreadsheets export trailing empty cells as extra separators; those do no harm.
        while (fields.size() > CourseColumnCount && fields.last().trimmed().isEmpty())
            fields.removeLast();
        if (fields.size() > CourseColumnCount) {
            problem(QStringLiteral(
                        "%1 kolumn, a kurs ma ich %2 (group id, group name, word, translation, sentence, "
                        "sentence translation, comment).")
                        .arg(fields.size())
                        .arg(CourseColumnCount));
            continue;
        }
        while (fields.size() < CourseColumnCount)
            fields.append(QString());

        bool ok = false;
        // Parsed after trimming. "0", "-3", "1.5" and "3000000000" (above qint32) are all
        // rejected.
        const qlonglong groupId = fields[0].trimmed().toLongLong(&ok);
        if (!ok || groupId <= 0 || groupId > std::numeric_limits<qint32>::max()) {
            problem(fields[0].trimmed().isEmpty()
                        ? QStringLiteral("brak identyfikatora grupy (group id).")
                        : QStringLiteral("identyfikator grupy „%1” nie jest dodatnią liczbą całkowitą.")
                              .arg(fields[0]));
            continue;
        }
        bool tooLong = false;
        // Every over-long column is reported before the row is skipped. Column 0 needs no check,
        // because it has already parsed as a number.
        for (int c = 1; c < CourseColumnCount; ++c)
            if (fields[c].size() > MaxCourseTextLength) {
                problem(QStringLiteral("tekst w kolumnie „%1” ma %2 znaków; najwięcej %3.")
                            .arg(QLatin1String(ColumnNames[c]))
                            .arg(fields[c].size())
                            .arg(MaxCourseTextLength));
                tooLong = true;
            }
        if (tooLong)
            continue;

        const auto id = static_cast<qint32>(groupId);
        const QString& name = fields[1];
        // The first row of a group creates it, even with an empty name. A later row may supply the
        // missing name, but a different name drops that row's card.
        if (!groupIndex.contains(id)) {
            groupIndex.insert(id, static_cast<qsizetype>(source.Groups.size()));
            source.Groups.push_back({id, name});
            if (!name.isEmpty())
                groupNamedAt.insert(id, record.Line);
        } else if (!name.isEmpty()) {
            TCourseGroup& group = source.Groups[static_cast<size_t>(groupIndex.value(id))];
            if (group.Name.isEmpty()) {
                group.Name = name;
                groupNamedAt.insert(id, record.Line);
            } else if (group.Name != name) {
                problem(QStringLiteral("grupa %1 nazywa się tu „%2”, a w wierszu %3 „%4”.")
                            .arg(id)
                            .arg(name)
                            .arg(groupNamedAt.value(id))
                            .arg(group.Name));
                continue;
            }
        }
        // The card keeps the line where its row begins, for later messages.
        source.Cards.push_back({record.Line, id, fields[2], fields[3], fields[4], fields[5], fields[6]});
    }
    // "No flashcards" is reported only when no other problem could explain it.
    if (source.Cards.empty() && problems.isEmpty())
        problems << QStringLiteral("pod wierszem nagłówka nie ma żadnej fiszki.");
    if (source.Cards.size() > static_cast<size_t>(MaxCourseCards))
        problems << QStringLiteral("%1 fiszek; arkusz Excela 97 mieści najwyżej %2.")
                        .arg(source.Cards.size())
                        .arg(MaxCourseCards);
    if (!problems.isEmpty()) {
        // At most twenty problems are listed; the rest are only counted.
        const int shown = 20;
        QString message = QStringLiteral("Błędy w pliku %1:\n").arg(AFileName);
        message += problems.mid(0, shown).join(QLatin1Char('\n'));
        if (problems.size() > shown)
            message += QStringLiteral("\n… i %1 dalszych.").arg(problems.size() - shown);
        throw ELernadoError(message);
    }
    return source;
}

// The file name serves both for separator detection and in error messages.
TCourseSource ReadCourseSource(const QString& AFileName)
{
    return ParseCourseSource(SafeFile::ReadWhole(AFileName), AFileName);
}
