// lernado-tool generate: a training recording from a course's flashcards, as the generation
// page makes it.
#include "tools/Commands.h"

#include "app/CourseStartup.h"
#include "recording/LessonPlan.h"
#include "vocabulary/Vocabulary.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <cstdio>
#include <unistd.h>

namespace {

// Usage text printed both for --help and after each argument error.
const char* const Usage =
    "Usage: lernado-tool generate [--course DIR] (--all | --group ID | --cards ID,ID,...)\n"
    "         [--order word|word-translation|translation-word] [--pause-between N] [--pause-inside N]\n"
    "         [--sentence] [--sentence-translation] [--comment] [--sentence-pause N] [--lrc] [--txt]\n"
    "         -o OUT.mp3\n";

// Prints the reason first, then the full usage, and yields exit status 2, which each caller
// returns at once.
int UsageError(const QString& AMessage)
{
    PrintErr(QStringLiteral("lernado-tool generate: %1\n").arg(AMessage));
    PrintErr(QString::fromLatin1(Usage));
    return 2;
}

// Accepts only whole seconds from 0 to 10 and writes AValue only when the text passes, so a
// rejected value leaves the setting as it was.
bool ParsePause(const QString& AText, int& AValue)
{
    bool ok = false;
    const int value = AText.toInt(&ok);
    if (!ok || value < 0 || value > 10)
        return false;
    AValue = value;
    return true;
}

// A one-line progress bar on a terminal.
void ShowProgress(int AStep, int ATotal)
{
    const int width = 40;
    // The 1-based step is scaled to the bar width: step 3 of 8 gives (3+1)*40/8 = 20 hashes, and a
    // zero total draws a full bar; the leading \r makes each call redraw the same line.
    const int done = ATotal > 0 ? (AStep + 1) * width / ATotal : width;
    std::fprintf(stderr, "\r[%-*s] %d/%d", width, QByteArray(done, '#').constData(), AStep + 1, ATotal);
    // The newline comes only after the last step, so later output starts on a fresh line.
    if (AStep + 1 == ATotal)
        std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

} // namespace

int RunGenerateCommand(const QStringList& AArguments)
{
    TLessonSettings settings;
    QString courseDir; // the program's own directory unless given
    enum { None, All, Group, Cards } selection = None;
    int groupId = 0;
    QList<int> cardIds;
    // Options may come in any order and a later one overrides an earlier one of the same kind,
    // except --cards, whose numbers accumulate; the selection follows whichever of --all, --group
    // or --cards came last.
    for (int i = 0; i < AArguments.size(); ++i) {
        const QString& a = AArguments[i];
        // Takes the next argument as the option's value and moves i past it; false when the option
        // is the last argument.
        const auto value = [&](QString& AOut) {
            if (i + 1 >= AArguments.size())
                return false;
            AOut = AArguments[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--help")) {
            PrintOut(QString::fromLatin1(Usage));
            return 0;
        } else if (a == QLatin1String("--course")) {
            if (!value(courseDir))
                return UsageError(QStringLiteral("--course needs a directory"));
        } else if (a == QLatin1String("--all")) {
            selection = All;
        } else if (a == QLatin1String("--group")) {
            bool ok = false;
            // A missing value short-circuits before parsing; otherwise groupId is parsed and ok
            // decides whether it was a number.
            if (!value(v) || (groupId = v.toInt(&ok), !ok))
                return UsageError(QStringLiteral("--group needs a group number"));
            selection = Group;
        } else if (a == QLatin1String("--cards")) {
            if (!value(v))
                return UsageError(QStringLiteral("--cards needs a list of flashcard numbers"));
            // Empty pieces are skipped and each piece is trimmed, so "1, 2,,3" yields 1, 2 and 3.
            for (const QString& part : v.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool ok = false;
                cardIds << part.trimmed().toInt(&ok);
                if (!ok)
                    return UsageError(QStringLiteral("not a flashcard number: %1").arg(part));
            }
            selection = Cards;
        } else if (a == QLatin1String("--order")) {
            value(v);
            if (v == QLatin1String("word"))
                settings.Order = TLessonOrder::Word;
            else if (v == QLatin1String("word-translation"))
                settings.Order = TLessonOrder::WordTranslation;
            else if (v == QLatin1String("translation-word"))
                settings.Order = TLessonOrder::TranslationWord;
            else
                return UsageError(QStringLiteral("unknown order: %1").arg(v));
        } else if (a == QLatin1String("--pause-between") || a == QLatin1String("--pause-inside") ||
                   a == QLatin1String("--sentence-pause")) {
            // Binds a reference to the setting the option names, so one parse and range check
            // serves all three pause options.
            int& target = a == QLatin1String("--pause-between")  ? settings.PauseBetween
                          : a == QLatin1String("--pause-inside") ? settings.PauseInside
                                                                 : settings.SentencePause;
            if (!value(v) || !ParsePause(v, target))
                return UsageError(QStringLiteral("%1 needs whole seconds from 0 to 10").arg(a));
        } else if (a == QLatin1String("--sentence")) {
            settings.Sentence = true;
        } else if (a == QLatin1String("--sentence-translation")) {
            settings.SentenceTranslation = true;
        } else if (a == QLatin1String("--comment")) {
            settings.Comment = true;
        } else if (a == QLatin1String("--lrc")) {
            settings.LRC = true;
        } else if (a == QLatin1String("--txt")) {
            settings.TXT = true;
        } else if (a == QLatin1String("-o")) {
            if (!value(settings.Target))
                return UsageError(QStringLiteral("-o needs a file name"));
            // A relative output name is resolved against the current working directory.
            settings.Target = QDir(settings.Target).absolutePath();
        } else {
            return UsageError(QStringLiteral("unknown argument: %1").arg(a));
        }
    }
    // Without a selection no flashcard could be chosen, so this is reported as an argument error.
    if (selection == None)
        return UsageError(QStringLiteral("choose the flashcards with --all, --group or --cards"));

    // The course as the program reads it at start-up.
    const QString appDir = CourseDirectory(courseDir);
    TCourseConfig config;
    TVocabulary vocabulary;
    ReadCourse(appDir, config, vocabulary);
    // The album falls back to a fixed text when the course configuration has no title.
    settings.Album = config.HasTitle ? config.Title : QStringLiteral("Morvin - Lernado CD");
    // Controls the course does not have stay unchecked on the page; so here.
    settings.Sentence = settings.Sentence && config.Sentence;
    settings.SentenceTranslation = settings.SentenceTranslation && config.SentenceTranslate;
    // The comment option is kept only for database version 2.
    settings.Comment = settings.Comment && config.DatabaseVersion == 2;

    TRowList cards;
    // Duplicate card numbers collapse in the set, numbers that match no row are simply not found,
    // and the recording follows the vocabulary's own row order, not the order given with --cards.
    const QSet<int> wanted(cardIds.begin(), cardIds.end());
    for (const auto& row : vocabulary.Rows)
        if (selection == All || (selection == Group && row->GroupId() == groupId) ||
            (selection == Cards && wanted.contains(row->Id())))
            cards << row.get();

    CheckLesson(static_cast<int>(cards.size()), settings);
    // Progress is drawn only when standard error is a terminal, so redirected output does not fill
    // with carriage-return redraws; the log lines go to standard error either way.
    const bool terminal = ::isatty(STDERR_FILENO);
    // The course's mp3 folder is passed as the source of the recordings.
    GenerateLesson(
        settings, cards, appDir + QStringLiteral("mp3/"),
        [](const QString& ALine) { PrintErr(ALine + QLatin1Char('\n')); },
        [terminal](int AStep, int ATotal) {
            if (terminal)
                ShowProgress(AStep, ATotal);
        });
    PrintErr(QStringLiteral("Plik został wygenerowany!\n"));
    return 0;
}
