#include "recording/MP3Generator.h"

#include "audio/ID3v2Tags.h"
#include "audio/mpegaudio.h"
#include "platform/LernadoError.h"
#include "platform/SafeFile.h"
#include "recording/JoinedAudio.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cmath>
#include <cstdio>

namespace {

const char* const PauseFiles[] = {"000001s.mp3", "000002s.mp3", "000003s.mp3", "000004s.mp3", "000005s.mp3",
                                  "000006s.mp3", "000007s.mp3", "000008s.mp3", "000009s.mp3", "000010s.mp3"};

// The name with its extension (the part after the last dot of the file name) changed.
QString ChangeFileExt(const QString& AFileName, const QString& AExtension) {
    const qsizetype slash = AFileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = AFileName.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? AFileName.left(dot) : AFileName) + AExtension;
}

// UTF-8 with the byte-order mark, CR LF after every line.
QByteArray TextFileContent(const QStringList& ALines) {
    QByteArray content("\xEF\xBB\xBF");
    for (const QString& line : ALines)
        content += line.toUtf8() + "\r\n";
    return content;
}

// What the analysis found about an item, kept for the join.
struct TItemAnalysis {
    qint64 FirstFrame = -1;
    qint64 AudioEnd = 0;
};

} // namespace

QString FormatLogLine(const QString& AMessage) {
    return QStringLiteral("[%1] %2").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), AMessage);
}

TMP3Generator::TMP3Generator() = default;

TMP3Generator::~TMP3Generator() = default;

void TMP3Generator::SetFileNameMP3(const QString& AValue) {
    FFileNameMP3 = AValue;
    FFileNameLRC = ChangeFileExt(AValue, QStringLiteral(".lrc"));
    FFileNameTXT = ChangeFileExt(AValue, QStringLiteral(".txt"));
}

void TMP3Generator::AddToLog(const QString& AMessage) {
    if (FLog)
        FLog(FormatLogLine(AMessage));
}

bool TMP3Generator::AddFile(const QString& AFileName, int APauseAfterFile, const QString& AWord) {
    if (!QFileInfo(AFileName).isFile()) {
        AddToLog(QStringLiteral("\"%1\" -> Nie istnieje plik źródłowy: %2").arg(AWord, AFileName));
        return false;
    }
    // The silence files lie beside the recording.
    const QString silenceDir = QFileInfo(AFileName).absolutePath() + QLatin1Char('/');
    const auto add = [&](const QString& AName, const QString& AText) {
        auto item = std::make_unique<TMP3FileItem>();
        item->SetFileName(AName);
        item->SetPauseAfterFile(APauseAfterFile);
        item->SetWord(AText);
        FFiles.push_back(std::move(item));
    };
    add(AFileName, AWord);
    for (int i = 0; i < APauseAfterFile / 10; ++i)
        add(silenceDir + QStringLiteral("000010s.mp3"), PauseWord());
    if (const int rest = APauseAfterFile % 10; rest > 0)
        add(silenceDir + QStringLiteral("00000%1s.mp3").arg(rest), PauseWord());
    return true;
}

bool TMP3Generator::IsPauseFile(const QString& AFileName) {
    const QString name = QFileInfo(AFileName).fileName();
    for (const char* pause : PauseFiles)
        if (name == QLatin1String(pause))
            return true;
    return false;
}

QString TMP3Generator::FormatLRCTime(qint64 AMilliseconds) {
    if (AMilliseconds <= 0)
        return QStringLiteral("00:00.000");
    return QString::asprintf("%02lld:%02lld.%03lld", AMilliseconds / 60000, AMilliseconds / 1000 % 60,
                             AMilliseconds % 1000);
}

void TMP3Generator::Generate() {
    // The recording is built in a temporary file beside the target and moved into place only
    // when it is complete, so a failure never leaves half a recording nor loses an earlier one.
    const QFileInfo target(FFileNameMP3);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw ELernadoError(
            QStringLiteral("Nie można utworzyć pliku %1: %2").arg(FFileNameMP3, temp.errorString()));
    temp.close();
    GenerateMP3(temp.fileName());

    const QByteArray lrc = FGenerateLRC ? LRCFileContent() : QByteArray();
    const QByteArray txt = FGenerateTXT ? TXTFileContent() : QByteArray();

    QFile::setPermissions(temp.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(FFileNameMP3).constData()) != 0)
        throw ELernadoError(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(FFileNameMP3, SafeFile::ErrnoText(errno)));
    temp.setAutoRemove(false);

    if (FGenerateLRC)
        SafeFile::WriteWhole(FFileNameLRC, lrc);
    if (FGenerateTXT)
        SafeFile::WriteWhole(FFileNameTXT, txt);
}

void TMP3Generator::GenerateMP3(const QString& ATempName) {
    // Duration pass.
    std::vector<TItemAnalysis> analysis(FFiles.size());
    for (size_t i = 0; i < FFiles.size(); ++i) {
        TMPEGaudio audio;
        if (audio.ReadFromFile(FFiles[i]->FileName())) {
            if (audio.Valid())
                FFiles[i]->SetDuration(audio.Duration());
            analysis[i] = {audio.FirstFrameOffset(), audio.AudioEnd()};
        }
    }

    // Joining, byte for byte. Each part's frames are counted on the way, so that every LRC line
    // gives the time at which a player reaches the part inside the joined stream.
    QFile out(ATempName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ELernadoError(
            QStringLiteral("Nie można utworzyć pliku %1: %2").arg(FFileNameMP3, out.errorString()));
    const int total = static_cast<int>(FFiles.size());
    qint64 joinedFrames = 0;
    qint64 headerOffset = -1;
    QByteArray lastTail;
    QSet<int> bitRates;
    for (int i = 0; i < total; ++i) {
        TMP3FileItem& item = *FFiles[static_cast<size_t>(i)];
        QFile source(item.FileName());
        if (!source.open(QIODevice::ReadOnly))
            throw ELernadoError(QStringLiteral("Nie można otworzyć pliku źródłowego %1: %2")
                                    .arg(item.FileName(), source.errorString()));
        if (FOnProgress)
            FOnProgress(i, total);
        const QByteArray data = source.readAll();
        if (source.error() != QFileDevice::NoError)
            throw ELernadoError(QStringLiteral("Nie można odczytać pliku źródłowego %1: %2")
                                    .arg(item.FileName(), source.errorString()));
        source.close();
        if (out.write(data) != data.size())
            throw ELernadoError(
                QStringLiteral("Nie można zapisać pliku %1: %2").arg(FFileNameMP3, out.errorString()));

        const TJoinedPart part = WalkJoinedPart(data, analysis[static_cast<size_t>(i)].FirstFrame,
                                                analysis[static_cast<size_t>(i)].AudioEnd);
        double playTime = part.Seconds;
        joinedFrames += part.Frames;
        // Only at the very start is a header frame skipped by players; later ones play as silence.
        if (i == 0 && part.HasHeaderFrame) {
            playTime -= part.HeaderFrameSeconds;
            joinedFrames -= 1;
            headerOffset = part.HeaderFrameOffset;
        }
        item.SetPlayTime(playTime);
        bitRates.unite(part.BitRates);
        lastTail =
            data.size() - analysis[static_cast<size_t>(i)].AudioEnd == 128 ? data.right(128) : QByteArray();
    }
    const qint64 joinedSize = out.size();
    out.close();

    // The header frame of the first recording tells players the length and seek table of the
    // whole file; make it describe the whole join rather than the intro alone.
    if (headerOffset >= 0) {
        QFile file(ATempName);
        if (!file.open(QIODevice::ReadWrite) || !file.seek(headerOffset))
            throw ELernadoError(
                QStringLiteral("Nie można zapisać pliku %1: %2").arg(FFileNameMP3, file.errorString()));
        QByteArray frame = file.read(2048); // longer than any frame
        const TJoinedPart first = WalkJoinedPart(frame, 0, frame.size());
        frame.truncate(first.HeaderFrameSize);
        const qint64 bytes = joinedSize - headerOffset - lastTail.size();
        if (DescribeWholeJoin(frame, joinedFrames, bytes, bitRates.size() == 1)) {
            if (!file.seek(headerOffset) || file.write(frame) != frame.size())
                throw ELernadoError(
                    QStringLiteral("Nie można zapisać pliku %1: %2").arg(FFileNameMP3, file.errorString()));
        }
    }

    // Tagging: the tag at the start is the first recording's own, if it has one.
    TID3v2Tag tag;
    {
        QFile file(ATempName);
        if (file.open(QIODevice::ReadOnly))
            tag.ReadFromStream(&file);
    }
    tag.SetTitle(FID3_Title);
    tag.SetArtist(FID3_Artist);
    tag.SetAlbum(FID3_Album);
    tag.SetGenre(FID3_Genre);
    tag.SetYear(FID3_Year);
    const TMP3Error result = tag.WriteToFile(ATempName);
    if (result != MP3ERR_None) {
        const QString message = QStringLiteral("Nie można zapisać znacznika ID3v2 w pliku %1 (%2).")
                                    .arg(FFileNameMP3, MP3ErrorName(result));
        AddToLog(message);
        throw ELernadoError(message);
    }
}

QByteArray TMP3Generator::LRCFileContent() const {
    QStringList lines;
    double time = 0;
    for (const auto& item : FFiles) {
        if (!IsPauseFile(item->FileName()))
            lines << QStringLiteral("[%1]%2").arg(FormatLRCTime(static_cast<qint64>(std::floor(time * 1000))),
                                                  item->Word());
        time += item->PlayTime();
    }
    return TextFileContent(lines);
}

QByteArray TMP3Generator::TXTFileContent() const {
    QStringList lines;
    for (const auto& item : FFiles)
        if (!IsPauseFile(item->FileName()))
            lines << item->Word();
    return TextFileContent(lines);
}
