/*
 * Shared test helpers: file reads and writes that throw on failure, a QProcess runner with a time
 * limit, a cached lookup of a Python that has mutagen, a length check across three external tools,
 * and synthetic MPEG-like bytes. ExpectReportedLength and RunMutagenScript both go through
 * RunProgram and MutagenPython.
 */
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>
#include <stdexcept>

QString TestDataDir()
{
    // LERNADO_TEST_DATA overrides the folder built in at compile time.
    return qEnvironmentVariable("LERNADO_TEST_DATA", QStringLiteral(LERNADO_SOURCE_TESTS "/data"));
}

QString ToolPath()
{
    return qEnvironmentVariable("LERNADO_TOOL");
}

QByteArray ReadFileBytes(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + AFileName.toStdString());
    return file.readAll();
}

void WriteFileBytes(const QString& AFileName, const QByteArray& AData)
{
    QFile file(AFileName);
    // Truncate replaces any old content. A short write counts as a failure, just like a failed
    // open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(AData) != AData.size())
        throw std::runtime_error("cannot write " + AFileName.toStdString());
}

int RunProgram(const QString& AProgram, const QStringList& AArguments, QString* AOut, QString* AErr,
               int ATimeoutMs)
{
    QProcess process;
    process.start(AProgram, AArguments);
    // The timeout applies once to starting and again to finishing, so a run can take up to twice
    // ATimeoutMs. When it expires, the process is killed and reaped, and -1 is returned with no
    // output copied.
    if (!process.waitForStarted(ATimeoutMs) || !process.waitForFinished(ATimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (AOut)
        *AOut = QString::fromUtf8(process.readAllStandardOutput());
    if (AErr)
        *AErr = QString::fromUtf8(process.readAllStandardError());
    // A crash also yields -1, so callers cannot tell it apart from a timeout.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString MutagenPython()
{
    // The static lambda runs once per process, and the first candidate whose import of mutagen
    // exits with 0 wins.
    static const QString python = [] {
        for (const QString& candidate : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")})
            if (RunProgram(candidate, {QStringLiteral("-c"), QStringLiteral("import mutagen")}) == 0)
                return candidate;
        return QString();
    }();
    return python;
}

void ExpectReportedLength(const QString& AFileName, double ASeconds)
{
    const auto seconds = [](const QString& AProgram, const QStringList& AArguments) {
        QString out;
        // A tool that fails or is missing leaves out empty, which reads as 0 and fails its check
        // below.
        RunProgram(AProgram, AArguments, &out);
        return out.trimmed().toDouble();
    };
    const double ffprobe =
        seconds(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", AFileName});
    const double mediainfo =
        seconds(QStringLiteral("mediainfo"), {"--Inform=General;%Duration%", AFileName}) / 1000.0;
    const double mutagen = seconds(
        MutagenPython(),
        {"-c", "import sys, mutagen.mp3; print(mutagen.mp3.MP3(sys.argv[1]).info.length)", AFileName});
    // The tolerance is 1% of the expected length, e.g. 0.1 s for 10 s.
    EXPECT_NEAR(ffprobe, ASeconds, ASeconds * 0.01) << "ffprobe";
    EXPECT_NEAR(mediainfo, ASeconds, ASeconds * 0.01) << "mediainfo";
    EXPECT_NEAR(mutagen, ASeconds, ASeconds * 0.01) << "mutagen";
}

QJsonObject RunMutagenScript(const char* AScript, const QString& AFileName, const QStringList& AMore)
{
    QString out;
    QString err;
    // Because the script goes through -c, it sees AFileName as sys.argv[1] and the AMore arguments
    // after it. Output that is not a JSON object gives an empty object.
    if (RunProgram(MutagenPython(),
                   QStringList{QStringLiteral("-c"), QString::fromUtf8(AScript), AFileName} + AMore, &out,
                   &err) != 0)
        throw std::runtime_error(("mutagen could not read: " + err).toStdString());
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

QByteArray FakeMpegAudio(int ASeed)
{
    QByteArray audio;
    for (int frame = 0; frame < 8; ++frame) {
        // Each of the eight frames is this fixed four-byte header followed by payload bytes for i
        // from 4 to 416, each one (frame * ASeed + i) & 0xFF. For example, frame 1 with seed 3
        // starts its payload with 7.
        audio += QByteArray::fromHex("FFFB9000");
        for (int i = 4; i < 417; ++i)
            audio += static_cast<char>((frame * ASeed + i) & 0xFF);
    }
    return audio;
}
