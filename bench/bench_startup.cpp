// Start-up to a filled list with a 20,000-flashcard course, next to a plain FreeXL read of the
// same workbook (every cell of the three sheets).
#include "app/SkinManager.h"
#include "app/dbcipher.h"
#include "app/fmMain.h"
#include "platform/Biff8Writer.h"
#include "platform/Dialogs.h"
#include "platform/MediaPlayer.h"
#include "vocabulary/fmBrowse.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <freexl.h>
#include <stdexcept>

namespace {

// 20,000 cards in 40 groups gives 500 cards per group.
constexpr int CardCount = 20000;

// A version-2 course of CardCount flashcards in 40 groups, in a temporary folder.
struct TBigCourse {
    // Removes the course when destroyed, which happens at exit, since the only instance lives in
    // Course().
    QTemporaryDir Dir;
    QString Workbook;
    // Writes the three sheets as a plain course.xls, an encrypted copy db.dat and the header
    // picture; throws if the workbook cannot be written.
    TBigCourse()
    {
        TBiff8Writer writer;
        const int words = writer.AddSheet(QStringLiteral("Arkusz1"));
        const int groups = writer.AddSheet(QStringLiteral("Arkusz2"));
        const int config = writer.AddSheet(QStringLiteral("Arkusz3"));
        const char* header[] = {"Nr",       "Grupa", "Słówko", "Tłumaczenie", "Zdanie", "Tłumaczenie zdania",
                                "-",        "mp3 1", "mp3 2",  "mp3 3",       "mp3 4",  "mp3 5",
                                "Komentarz"};
        // Thirteen captions in row 0; column 6 gets only its caption "-" and no cell below it.
        for (int c = 0; c < 13; ++c)
            writer.SetText(words, 0, c, QString::fromUtf8(header[c]));
        for (int i = 1; i <= CardCount; ++i) {
            // The card number with five digits, zero-padded: card 42 gives "00042", and columns
            // 7–11 get "00042_7" to "00042_11".
            const QString tag = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
            writer.SetNumber(words, i, 0, i);
            // (i − 1) × 40 / CardCount + 1: cards 1–500 get group 1, and card 20,000 gets 19,999 ×
            // 40 / 20,000 + 1 = 40.
            writer.SetNumber(words, i, 1, (i - 1) * 40 / CardCount + 1);
            writer.SetText(words, i, 2, QStringLiteral("word %1").arg(i));
            writer.SetText(words, i, 3, QStringLiteral("słowo %1").arg(i));
            writer.SetText(words, i, 4, QStringLiteral("This is the example sentence number %1.").arg(i));
            writer.SetText(words, i, 5, QStringLiteral("To jest przykładowe zdanie numer %1.").arg(i));
            for (int c = 7; c <= 11; ++c)
                writer.SetText(words, i, c, tag + QStringLiteral("_%1").arg(c));
            // Every tenth card has a comment, 2,000 in all, so the first sheet has 13 + 20,000 ×
            // 11 + 2,000 = 222,013 cells set.
            if (i % 10 == 0)
                writer.SetText(words, i, 12, QStringLiteral("komentarz %1").arg(i));
        }
        writer.SetText(groups, 0, 0, QStringLiteral("Id"));
        writer.SetText(groups, 0, 1, QStringLiteral("Nazwa"));
        for (int g = 1; g <= 40; ++g) {
            writer.SetNumber(groups, g, 0, g);
            writer.SetText(groups, g, 1, QStringLiteral("Grupa %1").arg(g));
        }
        // Keys go in column 0 and values in column 2 of rows 1–5, leaving column 1 empty;
        // "img/header.png" names the picture written below.
        const char* settings[][2] = {
            {"0", "2.0"}, {"1", "Kurs"}, {"2", "img/header.png"}, {"3", "TAK"}, {"4", "TAK"}};
        writer.SetText(config, 0, 0, QStringLiteral("Klucz"));
        for (int r = 0; r < 5; ++r) {
            writer.SetText(config, r + 1, 0, QString::fromLatin1(settings[r][0]));
            writer.SetText(config, r + 1, 2, QString::fromLatin1(settings[r][1]));
        }
        // The plain workbook stays in the folder for PlainFreeXLRead.
        Workbook = Dir.filePath(QStringLiteral("course.xls"));
        QFile file(Workbook);
        if (!file.open(QIODevice::WriteOnly) || file.write(writer.Save()) < 0)
            throw std::runtime_error("cannot write the workbook");
        file.close();
        CryptFile(Workbook, Dir.filePath(QStringLiteral("db.dat")), DatabaseKey, true);
        QDir(Dir.path()).mkpath(QStringLiteral("img"));
        // A 1,400 × 56 picture at the path the settings name.
        QImage picture(1400, 56, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        picture.save(Dir.filePath(QStringLiteral("img/header.png")));
    }
};

// Built on its first call, which comes before the timed loop of either benchmark, and shared by
// both until exit.
TBigCourse& Course()
{
    static TBigCourse course;
    return course;
}

void StartupToFilledList(benchmark::State& AState)
{
    TConsoleDialogs dialogs;
    // The window gets the course folder with a trailing slash.
    const QString dir = Course().Dir.path() + QLatin1Char('/');
    for (auto _ : AState) {
        // A new window each round, destroyed at the end of it, so every round times a whole
        // start-up.
        TfrmMain window(dir, {QStringLiteral("LernadoCD")}, nullptr, new TFakeMediaPlayer);
        // Guards against timing a start-up whose list did not fill.
        if (window.Browse()->NodeCount() != CardCount)
            AState.SkipWithError("the list is not filled");
        benchmark::DoNotOptimize(window.Browse()->NodeCount());
    }
}
// Fixed counts: 5 start-ups per repetition, 3 repetitions, with only aggregates reported.
BENCHMARK(StartupToFilledList)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void PlainFreeXLRead(benchmark::State& AState)
{
    const QByteArray path = QFile::encodeName(Course().Workbook);
    for (auto _ : AState) {
        const void* handle = nullptr;
        // A failed open marks the benchmark skipped and leaves the loop at once.
        if (freexl_open(path.constData(), &handle) != FREEXL_OK || !handle) {
            AState.SkipWithError("freexl_open failed");
            break;
        }
        long long cells = 0;
        for (unsigned short sheet = 0; sheet < 3; ++sheet) {
            unsigned int rows = 0;
            unsigned short columns = 0;
            freexl_select_active_worksheet(handle, sheet);
            // Each sheet's own dimensions bound its loops, since the three sheets differ in size.
            freexl_worksheet_dimensions(handle, &rows, &columns);
            for (unsigned int r = 0; r < rows; ++r)
                for (unsigned short c = 0; c < columns; ++c) {
                    FreeXL_CellValue value;
                    // Counts only cells that hold a value, so unset cells such as column 6 are
                    // read but not counted.
                    if (freexl_get_cell_value(handle, r, c, &value) == FREEXL_OK &&
                        value.type != FREEXL_CELL_NULL)
                        ++cells;
                }
        }
        // Closed each round, so opening and parsing the file are part of every round's time.
        freexl_close(handle);
        benchmark::DoNotOptimize(cells);
    }
}
BENCHMARK(PlainFreeXLRead)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Must happen before QApplication is constructed; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
