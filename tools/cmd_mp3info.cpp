// lernado-tool mp3info: the stream analysis that measures every joined recording, file by file.
#include "tools/Commands.h"

#include "audio/mpegaudio.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char* const Usage = "Usage: lernado-tool mp3info [--json] FILE...\n";

QString JsonLine(const QString& AFileName, bool ARead, const TMPEGaudio& AAudio)
{
    // Every field is written even when the read failed, so each file gives exactly one JSON line;
    // vbr is an empty string when no VBR header was found.
    const QJsonObject object{
        {"file", AFileName},
        {"read", ARead},
        {"valid", AAudio.Valid()},
        {"duration", AAudio.Duration()},
        {"bitrate", AAudio.BitRate()},
        {"samplerate", AAudio.SampleRate()},
        {"version", AAudio.Version()},
        {"layer", AAudio.Layer()},
        {"channel_mode", AAudio.ChannelMode()},
        {"emphasis", AAudio.Emphasis()},
        {"frames", AAudio.Frames()},
        {"encoder", AAudio.Encoder()},
        {"vbr", AAudio.VBR().Found ? AAudio.VBR().ID : QString()},
        {"vbr_frames", AAudio.VBR().Frames},
        {"id3v1", AAudio.ID3v1().Exists()},
        {"id3v2_size", AAudio.ID3v2().Size()},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

QString TextLine(const QString& AFileName, bool ARead, const TMPEGaudio& AAudio)
{
    // The file name is prepended, never passed through arg(), so a "%1" in it stays as it is.
    const QString prefix = AFileName + QStringLiteral(": ");
    // Unreadable files and files without an MPEG frame get a short line instead of the
    // measurements.
    if (!ARead)
        return prefix + QStringLiteral("nie można odczytać pliku\n");
    if (!AAudio.Frame().Found)
        return prefix + QStringLiteral("nie znaleziono ramki MPEG\n");
    // Version and layer fill %1 and %2 in one call, and the duration is shown with three decimals.
    QString line = QStringLiteral("%1, %2, %3 kbit/s, %4 Hz, %5, %6 ramek, %7 s, %8")
                       .arg(AAudio.Version(), AAudio.Layer())
                       .arg(AAudio.BitRate())
                       .arg(AAudio.SampleRate())
                       .arg(AAudio.ChannelMode())
                       .arg(AAudio.Frames())
                       .arg(AAudio.Duration(), 0, 'f', 3)
                       .arg(AAudio.Encoder());
    if (AAudio.VBR().Found)
        line += QStringLiteral(", VBR ") + AAudio.VBR().ID;
    if (AAudio.ID3v2().Exists())
        line +=
            QStringLiteral(", ID3v2.%1 (%2 B)").arg(AAudio.ID3v2().VersionID()).arg(AAudio.ID3v2().Size());
    if (AAudio.ID3v1().Exists())
        line += QStringLiteral(", ID3v1.%1").arg(AAudio.ID3v1().VersionID() - 1);
    line += AAudio.Valid() ? QStringLiteral(", poprawny\n") : QStringLiteral(", niepoprawny\n");
    return prefix + line;
}

} // namespace

int RunMp3InfoCommand(const QStringList& AArguments)
{
    bool json = false;
    bool options = true;
    QStringList files;
    // Options are recognised only before "--"; after it every argument is a file, even one
    // starting with a dash.
    for (const QString& argument : AArguments) {
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && argument == QLatin1String("--json")) {
            json = true;
        } else if (options && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            PrintOut(QString::fromLatin1(Usage));
            return 0;
        } else if (options && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            PrintErr(QStringLiteral("mp3info: nieznana opcja „%1”\n").arg(argument) +
                     QString::fromLatin1(Usage));
            return 2;
        } else
            files.append(argument);
    }
    // A command line without any file is a usage error with exit 2.
    if (files.isEmpty()) {
        PrintErr(QString::fromLatin1(Usage));
        return 2;
    }
    // One analyser for every file: each read starts from the reset state.
    TMPEGaudio audio;
    // A failed read still prints its line and the loop goes on; the exit status is 0 whatever the
    // files held.
    for (const QString& file : files) {
        const bool read = audio.ReadFromFile(file);
        PrintOut(json ? JsonLine(file, read, audio) : TextLine(file, read, audio));
    }
    return 0;
}
