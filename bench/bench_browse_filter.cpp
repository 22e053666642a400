// One filter pass (group and search text) and one "Pokaż wybrane" over 100,000 flashcards, through
// the page's own handlers, list view included.
#include "platform/MediaPlayer.h"
#include "vocabulary/fmBrowse.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Row i takes entry i % 15, so each word repeats every 15 rows and is told apart only by the row
// number appended to it.
const char* const Words[] = {"apple",   "bread",   "ticket",   "train",   "chair",
                             "window",  "river",   "mountain", "teacher", "kitchen",
                             "weather", "holiday", "station",  "garden",  "morning"};
// Kept in step with Words: row i gets Translations[i % 15] as the translation of Words[i % 15].
const char* const Translations[] = {"jabłko", "chleb",   "bilet",  "pociąg",     "krzesło",
                                    "okno",   "rzeka",   "góra",   "nauczyciel", "kuchnia",
                                    "pogoda", "wakacje", "stacja", "ogród",      "poranek"};

// A shown page over ACount rows in 20 groups of equal share, listed after an entry with id 0, with
// some nodes ticked; each benchmark builds its own.
std::unique_ptr<TframeBrowse> MakePage(int ACount)
{
    auto page = std::make_unique<TframeBrowse>(nullptr, QStringLiteral("/nowhere/"), new TFakeMediaPlayer);
    TVocabulary vocabulary;
    vocabulary.Groups.push_back({QStringLiteral("(wszystko)"), 0});
    for (int group = 1; group <= 20; ++group)
        vocabulary.Groups.push_back({QStringLiteral("Grupa %1").arg(group), group});
    for (int i = 0; i < ACount; ++i) {
        auto row = std::make_unique<TRow>();
        const int w = i % 15;
        row->SetId(i + 1);
        // i × 20 / ACount + 1 spreads rows evenly: with 100,000 rows, rows 0–4999 get group 1 and
        // row 99999 gets 19 + 1 = 20. The product stays within int for these counts.
        row->SetGroupId(i * 20 / ACount + 1);
        // Row 3, for example, gets "train 3", so "12" in FilterPass matches row numbers as well.
        row->SetWordOrg(QStringLiteral("%1 %2").arg(QLatin1String(Words[w])).arg(i));
        row->SetWordTranslate(QString::fromUtf8(Translations[w]));
        row->SetSentenceOrg(
            QStringLiteral("This sentence is about the %1 number %2.").arg(QLatin1String(Words[w])).arg(i));
        row->SetSentenceTranslate(
            QStringLiteral("To zdanie mówi o rzeczy: %1.").arg(QString::fromUtf8(Translations[w])));
        row->SetComment(QStringLiteral("komentarz"));
        vocabulary.Rows.push_back(std::move(row));
    }
    page->Adopt(std::move(vocabulary));
    // Ticks node 0 and every seventh node after it, so ShowTicked has ticked rows to show.
    for (int node = 0; node < page->NodeCount(); node += 7)
        page->Model().SetChecked(node, true);
    page->resize(1200, 800);
    // Shown and sized so the list view lays out its rows as on screen; main makes the platform
    // offscreen.
    page->show();
    return page;
}

void FilterPass(benchmark::State& AState)
{
    auto page = MakePage(100000);
    const QString searches[] = {QStringLiteral("train"), QStringLiteral("KUCHNIA"), QStringLiteral("12")};
    int i = 0;
    for (auto _ : AState) {
        // Alternate between a group and all groups, with a search text each time.
        page->edtFindText->blockSignals(true);
        page->edtFindText->setText(searches[i % 3]);
        page->edtFindText->blockSignals(false);
        // The index alternates between 0 and 5 while the search text cycles through three values,
        // so the same pair comes round every 6 rounds.
        page->cmbGroup->setCurrentIndex(i % 2 == 0 ? 0 : 5);
        page->cmbGroupChange();
        ++i;
    }
}
BENCHMARK(FilterPass)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same pass on the list model alone, without the view.
void FilterPassModelOnly(benchmark::State& AState)
{
    auto page = MakePage(100000);
    // With the view detached, each round times ApplyFilter on the model with no view to update.
    page->vtList->setModel(nullptr);
    const QString searches[] = {QStringLiteral("TRAIN"), QStringLiteral("KUCHNIA"), QStringLiteral("12")};
    int i = 0;
    for (auto _ : AState) {
        page->Model().ApplyFilter(i % 2 == 0 ? 0 : 5, searches[i % 3]);
        ++i;
    }
}
BENCHMARK(FilterPassModelOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void ShowTicked(benchmark::State& AState)
{
    auto page = MakePage(100000);
    for (auto _ : AState) {
        // Flipping btn1 before each call makes toolbtn5Click run alternately with the button
        // checked and unchecked.
        page->btn1->setChecked(!page->btn1->isChecked());
        page->toolbtn5Click();
    }
}
BENCHMARK(ShowTicked)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed; "offscreen" lets the page be shown without a
    // display, and a value already set is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
