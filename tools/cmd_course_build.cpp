// lernado-tool course build: a course (db.dat, recordings, header picture) from a spreadsheet.
#include "tools/Commands.h"

#include "app/CourseBuilder.h"
#include "app/CourseSource.h"

#include <QElapsedTimer>
#include <QLocale>
#include <cstdio>
#include <unistd.h>

namespace {

// The text holds only ASCII, so it is converted with fromLatin1 at every use.
const char* const Usage =
    "Usage: lernado-tool course build SOURCE --out DIR [--title T] [--picture IMAGE]\n"
    "           [--foreign-voice en] [--native-voice pl] [--bitrate 64] [--samplerate 22050]\n"
    "           [--speed 150] [--intro TEXT] [--outro TEXT]\n"
    "\n"
    "SOURCE is CSV or TSV in UTF-8 with a header row and the columns: group id, group name, word,\n"
    "translation, sentence, sentence translation, comment. Writes DIR/db.dat, the recordings in\n"
    "DIR/mp3 (espeak-ng and lame) and the header picture in DIR/img. Run again after a change:\n"
    "recordings whose text is unchanged are kept.\n";

// AValue is written only when toInt succeeds, so "64" sets 64, while "64k" or "" return false and
// leave the option's default unchanged.
bool ParseNumber(const QString& AText, int& AValue)
{
    bool ok = false;
    const int value = AText.toInt(&ok);
    if (ok)
        AValue = value;
    return ok;
}

} // namespace

// "--help" is acted on at the point where it is met and exits at once with 0, even after other
// arguments. Everything else is parsed before any work starts.
int RunCourseBuildCommand(const QStringList& AArguments)
{
    QString source, out;
    TCourseBuildOptions options;
    for (qsizetype i = 0; i < AArguments.size(); ++i) {
        QString name = AArguments[i];
        if (name == QLatin1String("--help")) {
            PrintOut(QString::fromLatin1(Usage));
            return 0;
        }
        // The first argument without a "--" prefix becomes SOURCE, and a second one is a usage
        // error.
        if (!name.startsWith(QLatin1String("--"))) {
            if (!source.isEmpty()) {
                PrintErr(QString::fromLatin1(Usage));
                return 2;
            }
            source = name;
            continue;
        }
        // Both "--name value" and "--name=value".
        QString value;
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        // The name is split at the first '=', so "--title=a=b" gives the value "a=b". Without '=',
        // the next argument is taken as the value even if it starts with "--", so "--out --title"
        // sets out to "--title".
        if (equals > 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
        } else if (i + 1 < AArguments.size())
            value = AArguments[++i];
        else {
            PrintErr(QStringLiteral("lernado-tool course build: opcja %1 wymaga wartości.\n").arg(name));
            return 2;
        }
        // Only the numeric options can clear ok. A value for an unknown option has already been
        // consumed before the error is reported.
        bool ok = true;
        if (name == QLatin1String("--out"))
            out = value;
        else if (name == QLatin1String("--title"))
            options.Title = value;
        else if (name == QLatin1String("--picture"))
            options.Picture = value;
        else if (name == QLatin1String("--foreign-voice"))
            options.ForeignVoice = value;
        else if (name == QLatin1String("--native-voice"))
            options.NativeVoice = value;
        else if (name == QLatin1String("--intro"))
            options.Intro = value;
        else if (name == QLatin1String("--outro"))
            options.Outro = value;
        else if (name == QLatin1String("--bitrate"))
            ok = ParseNumber(value, options.Bitrate);
        else if (name == QLatin1String("--samplerate"))
            ok = ParseNumber(value, options.SampleRate);
        else if (name == QLatin1String("--speed"))
            ok = ParseNumber(value, options.Speed);
        else {
            PrintErr(QStringLiteral("lernado-tool course build: nieznana opcja %1\n\n").arg(name) +
                     QString::fromLatin1(Usage));
            return 2;
        }
        if (!ok) {
            PrintErr(
                QStringLiteral("lernado-tool course build: %1 wymaga liczby, nie „%2”.\n").arg(name, value));
            return 2;
        }
    }
    // SOURCE and --out are both required, and all other options keep their defaults when absent.
    if (source.isEmpty() || out.isEmpty()) {
        PrintErr(QString::fromLatin1(Usage));
        return 2;
    }

    // The timer covers reading the source as well as building, and its time appears in the final
    // "Gotowe" line.
    QElapsedTimer timer;
    timer.start();
    const TCourseSource course = ReadCourseSource(source);
    PrintOut(QStringLiteral("%1: %2 fiszek w %3 grupach\n")
                 .arg(source)
                 .arg(course.Cards.size())
                 .arg(course.Groups.size()));

    // On a terminal one line counts up; in a log every new recording gets a line of its own.
    const bool terminal = ::isatty(STDOUT_FILENO) != 0;
    // On a terminal, each step rewrites a single line: "\r" returns to its start, "\x1b[K" clears
    // what remains of a longer earlier name, and a newline follows the last step. stdout is
    // flushed because these lines do not end in a newline. In a log, only steps with Made set get
    // a line.
    const TCourseBuildResult result = BuildCourse(course, options, out, [&](const TCourseBuildStep& AStep) {
        if (terminal) {
            PrintOut(QStringLiteral("\rNagrania: %1/%2 %3\x1b[K")
                         .arg(AStep.Done)
                         .arg(AStep.Total)
                         .arg(AStep.Name));
            if (AStep.Done == AStep.Total)
                PrintOut(QStringLiteral("\n"));
            std::fflush(stdout);
        } else if (AStep.Made)
            PrintOut(QStringLiteral("[%1/%2] %3\n").arg(AStep.Done).arg(AStep.Total).arg(AStep.Name));
    });
    // The C locale makes the seconds use a '.' decimal point whatever the system locale is.
    const QLocale c = QLocale::c();
    // The kilobyte count rounds up: 1025 bytes give 2 kB, 1024 give 1 and 0 give 0.
    PrintOut(
        QStringLiteral("Nagrania: %1 nowych, %2 bez zmian, %3 usuniętych; razem %4 kB, %5 s mowy i ciszy.\n"
                       "db.dat: %6 fiszek, %7 grup, %8 bajtów.\nGotowe w %9 s.\n")
            .arg(result.Made)
            .arg(result.Kept)
            .arg(result.Removed)
            .arg((result.Mp3Bytes + 1023) / 1024)
            .arg(c.toString(result.Mp3Seconds, 'f', 1))
            .arg(result.Cards)
            .arg(result.Groups)
            .arg(result.DatabaseBytes)
            .arg(c.toString(timer.elapsed() / 1000.0, 'f', 1)));
    return 0;
}
