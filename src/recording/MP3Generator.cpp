#include "recording/MP3Generator.h"

#include "audio/ID3v2Tags.h"
#include "audio/mpegaudio.h"
#include "platform/FileSystem.h"
#include "platform/LernadoError.h"
#include "platform/SafeFile.h"
#include "recording/JoinedAudio.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <cmath>
#include <cstdio>

namespace {

const char* const PauseFiles[] = {"000001s.mp3", "000002s.mp3", "000003s.mp3", "000004s.mp3", "000005s.mp3",
                                  "000006s.mp3", "000007s.mp3", "000008s.mp3", "000009s.mp3", "000010s.mp3"};

// The name with its extension (the part after the last dot of the file name) changed.
QString ChangeFileExt(const QString& AFileName, const QString& AExtension)
{
    const qsizetype slash = AFileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = AFileName.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? AFileName.left(dot) : AFileName) + AExtension;
}

// UTF-8 with the byte-order mark, CR LF after every line.
QByteArray TextFileContent(const QStringList& ALines)
{
    QByteArray content("\xEF\xBB\xBF");
    for (const QString& line : ALines)
        content += line.toUtf8() + "\r\n";
    return content;
}

// The whole of a source recording.
QByteArray ReadSource(const QString& AFileName)
{
    QFile source(AFileName);
    if (!source.open(QIODevice::ReadOnly))
        throw ELernadoError(QStringLiteral("Nie można otworzyć pliku źródłowego %1: %2")
                                .arg(AFileName, source.errorString()));
    const QByteArray data = source.readAll();
    if (source.error() != QFileDevice::NoError)
        throw ELernadoError(QStringLiteral("Nie można odczytać pliku źródłowego %1: %2")
                                .arg(AFileName, source.errorString()));
    return data;
}

} // namespace

QString FormatLogLine(const QString& AMessage)
{
    return QStringLiteral("[%1] %2").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), AMessage);
}

TMP3Generator::TMP3Generator() = default;

TMP3Generator::~TMP3Generator() = default;

void TMP3Generator::SetFileNameMP3(const QString& AValue)
{
    FFileNameMP3 = AValue;
    FFileNameLRC = ChangeFileExt(AValue, QStringLiteral(".lrc"));
    FFileNameTXT = ChangeFileExt(AValue, QStringLiteral(".txt"));
}

void TMP3Generator::AddToLog(const QString& AMessage)
{
    if (FLog)
        FLog(FormatLogLine(AMessage));
}

bool TMP3Generator::AddFile(const QString& AFileName, int APauseAfterFile, const QString& AWord)
{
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

bool TMP3Generator::IsPauseFile(const QString& AFileName)
{
    const QString name = QFileInfo(AFileName).fileName();
    for (const char* pause : PauseFiles)
        if (name == QLatin1String(pause))
            return true;
    return false;
}

QString TMP3Generator::FormatLRCTime(qint64 AMilliseconds)
{
    if (AMilliseconds <= 0)
        return QStringLiteral("00:00.000");
    return QString::asprintf("%02lld:%02lld.%03lld", AMilliseconds / 60000, AMilliseconds / 1000 % 60,
                             AMilliseconds % 1000);
}

namespace {

// A temporary file beside AFileName, to be moved over it when complete.
std::unique_ptr<QTemporaryFile> TempBeside(const QString& AFileName)
{
    const QFileInfo target(AFileName);
    auto temp = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.") +
                                                 target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp->open())
        throw ELernadoError(
            QStringLiteral("Nie można utworzyć pliku %1: %2").arg(AFileName, temp->errorString()));
    return temp;
}

// Makes ATemp durable when it is to replace an existing file, then moves it over AFileName.
void MoveIntoPlace(QTemporaryFile& ATemp, const QString& AFileName)
{
    if (QFileInfo::exists(AFileName) && (!ATemp.isOpen() || !ATemp.flush() || !FileSystem::SyncToDisk(ATemp)))
        throw ELernadoError(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, ATemp.errorString()));
    ATemp.close();
    QFile::setPermissions(ATemp.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(ATemp.fileName()).constData(),
                    QFile::encodeName(AFileName).constData()) != 0)
        throw ELernadoError(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, SafeFile::ErrnoText(errno)));
    ATemp.setAutoRemove(false);
}

} // namespace

void TMP3Generator::Generate()
{
    // A target named like one of its companions would be overwritten by it.
    const QString target = QFileInfo(FFileNameMP3).absoluteFilePath();
    if ((FGenerateLRC && QFileInfo(FFileNameLRC).absoluteFilePath() == target) ||
        (FGenerateTXT && QFileInfo(FFileNameTXT).absoluteFilePath() == target))
        throw ELernadoError(QStringLiteral("Plik docelowy %1 nie może mieć rozszerzenia pliku LRC ani TXT.")
                                .arg(FFileNameMP3));

    // A folder in the way would stop the last step, with some files already replaced.
    for (const auto& [name, wanted] : {std::pair(FFileNameMP3, true), std::pair(FFileNameLRC, FGenerateLRC),
                                       std::pair(FFileNameTXT, FGenerateTXT)})
        if (wanted && QFileInfo(name).isDir())
            throw ELernadoError(QStringLiteral("Nie można zapisać pliku %1: to jest folder.").arg(name));

    // The recording and its companions are built in temporary files beside their targets and
    // moved into place only when all are complete, so a failure never leaves half a recording nor
    // loses an earlier one.
    const std::unique_ptr<QTemporaryFile> mp3 = TempBeside(FFileNameMP3);
    GenerateMP3(*mp3);
    std::unique_ptr<QTemporaryFile> lrc, txt;
    const auto write = [](const QString& AFileName, const QByteArray& AContent) {
        std::unique_ptr<QTemporaryFile> temp = TempBeside(AFileName);
        if (temp->write(AContent) != AContent.size() || !temp->flush())
            throw ELernadoError(
                QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, temp->errorString()));
        return temp;
    };
    if (FGenerateLRC)
        lrc = write(FFileNameLRC, LRCFileContent());
    if (FGenerateTXT)
        txt = write(FFileNameTXT, TXTFileContent());

    MoveIntoPlace(*mp3, FFileNameMP3);
    if (lrc)
        MoveIntoPlace(*lrc, FFileNameLRC);
    if (txt)
        MoveIntoPlace(*txt, FFileNameTXT);
}

void TMP3Generator::GenerateMP3(QFile& AOut)
{
    const size_t count = FFiles.size();
    const int total = static_cast<int>(count);

    // Duration pass, and a walk over each recording's frames, so that every LRC line gives the
    // time at which a player reaches the recording inside the joined stream. A file that comes
    // back many times (the silences) is read once.
    struct TSource {
        qint64 Size = 0;
        bool Valid = false;
        double Duration = 0;
        TJoinedPart Part;
        qint64 Tail = 0; // a trailing ID3v1 block
    };
    QHash<QString, TSource> sources;
    QByteArray firstData;
    for (size_t i = 0; i < count; ++i) {
        TMP3FileItem& item = *FFiles[i];
        auto known = sources.find(item.FileName());
        if (known == sources.end() || i == 0) {
            const QByteArray data = ReadSource(item.FileName());
            TSource source;
            source.Size = data.size();
            QBuffer buffer;
            buffer.setData(data);
            TMPEGaudio audio;
            if (buffer.open(QIODevice::ReadOnly) && audio.ReadFromDevice(buffer)) {
                source.Valid = audio.Valid();
                source.Duration = audio.Duration();
                source.Part = WalkJoinedPart(data, audio.FirstFrameOffset(), audio.AudioEnd());
                source.Tail = data.size() - audio.AudioEnd() == 128 ? 128 : 0;
            }
            if (i == 0)
                firstData = data;
            known = sources.insert(item.FileName(), source);
        }
        if (known->Valid)
            item.SetDuration(known->Duration);
        item.SetPlayTime(known->Part.Seconds);
    }

    // The first recording goes in with the tag texts set on its own tag (if it has one).
    const TSource first = count > 0 ? sources[FFiles[0]->FileName()] : TSource();
    QByteArray head = firstData;
    {
        TID3v2Tag tag;
        QBuffer buffer(&head);
        buffer.open(QIODevice::ReadWrite);
        tag.ReadFromStream(&buffer);
        tag.SetTitle(FID3_Title);
        tag.SetArtist(FID3_Artist);
        tag.SetAlbum(FID3_Album);
        tag.SetGenre(FID3_Genre);
        tag.SetYear(FID3_Year);
        const TMP3Error result = tag.WriteToStream(&buffer);
        if (result != MP3ERR_None) {
            const QString message = QStringLiteral("Nie można zapisać znacznika ID3v2 w pliku %1 (%2).")
                                        .arg(FFileNameMP3, MP3ErrorName(result));
            AddToLog(message);
            throw ELernadoError(message);
        }
    }
    const qint64 shift = head.size() - firstData.size();

    // Players take the length and seek table of the whole file from a Xing/Info header at its
    // start. The first recording's header would describe the first recording alone, so it is made
    // to describe the whole join; without one, a header is put in front of the first frame when
    // a length estimated from the first frame's bit rate and the file size would be wrong.
    QSet<int> bitRates;
    qint64 frames = 0;
    qint64 frameBytes = 0;
    qint64 joinedSize = head.size();
    for (size_t i = 0; i < count; ++i) {
        const TSource& source = sources[FFiles[i]->FileName()];
        bitRates.unite(source.Part.BitRates);
        frames += source.Part.Frames;
        frameBytes += source.Part.FrameBytes;
        if (i > 0)
            joinedSize += source.Size;
    }
    const qint64 tail = count > 0 ? sources[FFiles[count - 1]->FileName()].Tail : 0;
    qint64 headerOffset = -1;
    QByteArray header;
    if (first.Part.HasHeaderFrame) {
        // Players skip it at the very start; later ones play as a frame of silence.
        FFiles[0]->SetPlayTime(first.Part.Seconds - first.Part.HeaderFrameSeconds);
        frames -= 1;
        frameBytes -= first.Part.HeaderFrameSize;
        headerOffset = first.Part.HeaderFrameOffset + shift;
        header = head.mid(headerOffset, first.Part.HeaderFrameSize);
    } else if (first.Part.FirstFrameOffset >= 0) {
        const qint64 audioStart = first.Part.FirstFrameOffset + shift;
        const qint64 otherBytes = joinedSize - audioStart - tail - frameBytes;
        if (bitRates.size() > 1 || otherBytes * 200 > frameBytes) {
            header = MakeHeaderFrame(head.mid(audioStart, 4));
            if (!header.isEmpty()) {
                head.insert(audioStart, QByteArray(header.size(), '\0'));
                joinedSize += header.size();
                headerOffset = audioStart;
            }
        }
    }
    if (headerOffset >= 0 &&
        DescribeWholeJoin(header, frames, joinedSize - headerOffset - tail, bitRates.size() == 1))
        head.replace(headerOffset, header.size(), header);
    else if (headerOffset >= 0 && !first.Part.HasHeaderFrame)
        head.remove(headerOffset, header.size());

    // Joining, byte for byte, with progress before each recording.
    QFile& out = AOut;
    if (count == 0 && out.write(head) != head.size())
        throw ELernadoError(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(FFileNameMP3, out.errorString()));
    for (size_t i = 0; i < count; ++i) {
        if (FOnProgress)
            FOnProgress(static_cast<int>(i), total);
        const QString& name = FFiles[i]->FileName();
        const QByteArray data = i == 0 ? head : ReadSource(name);
        if (i > 0 && data.size() != sources[name].Size)
            throw ELernadoError(
                QStringLiteral("Plik źródłowy %1 zmienił się w czasie generowania nagrania.").arg(name));
        if (out.write(data) != data.size())
            throw ELernadoError(
                QStringLiteral("Nie można zapisać pliku %1: %2").arg(FFileNameMP3, out.errorString()));
    }
    if (!out.flush() || out.size() != joinedSize)
        throw ELernadoError(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(FFileNameMP3, out.errorString()));
}

QByteArray TMP3Generator::LRCFileContent() const
{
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

QByteArray TMP3Generator::TXTFileContent() const
{
    QStringList lines;
    for (const auto& item : FFiles)
        if (!IsPauseFile(item->FileName()))
            lines << item->Word();
    return TextFileContent(lines);
}
