/*
 * Builds a course folder from a TCourseSource: an MP3 recording for each speakable card text, plus
 * an intro, an outro and ten silences, a header picture, and the encrypted workbook. BuildCourse
 * checks the options and lists every wanted recording with a SHA-256 key of what it is made from.
 * TManifest tells whether the file in mp3/ still matches that key and its recorded size, and only
 * the others go through TRecorder, which pipes espeak-ng into LAME with Run and checks LAME's
 * output with ScanLayer3. The workbook is composed, read back by VerifyCourseWorkbook through the
 * application's own loaders, and only then encrypted and written with WriteIfChanged.
 */
#include "app/CourseBuilder.h"

#include "app/CourseStartup.h"
#include "app/dbcipher.h"
#include "platform/Biff8Writer.h"
#include "platform/LernadoError.h"
#include "platform/SafeFile.h"
#include "platform/WorkbookSource.h"
#include "vocabulary/Vocabulary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Lives in mp3/ beside the recordings; only names listed in it are ever removed as stale.
const QString ManifestName = QStringLiteral(".course-build.json");
// Passed to speech() with ".mp3" chopped off, because speech() appends the extension itself.
const QString IntroName = QStringLiteral("000123.mp3");
const QString OutroName = QStringLiteral("100123.mp3");
// DrawHeaderPicture refuses to run without this file, so a build without --picture needs it
// installed.
const QString HeaderFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");

// Whitespace-only text counts as empty, so such a card field gets no recording and an empty name.
bool Speakable(const QString& AText)
{
    return !AText.trimmed().isEmpty();
}

// Six digits, zero-padded: 3 seconds gives "000003s.mp3".
QString SilenceName(int ASeconds)
{
    return QStringLiteral("%1s.mp3").arg(ASeconds, 6, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------------------------
// MPEG audio frames, enough to check what LAME wrote and to cut silence to whole frames.

struct TMpegFrame {
    // Byte offset of the frame header within the scanned data; Size is the whole frame including
    // that header.
    qsizetype Offset;
    qsizetype Size;
};

struct TMpegStream {
    std::vector<TMpegFrame> Frames;
    int SampleRate = 0;
    int SamplesPerFrame = 0;
    int Bitrate = 0;
    bool Mono = true;
    // Length from the frame count alone, since every frame holds SamplesPerFrame samples: 100
    // frames × 1152 / 44100 Hz ≈ 2.61 s. A stream with no rate gives 0 rather than dividing by
    // zero.
    double Seconds() const { return SampleRate ? double(Frames.size()) * SamplesPerFrame / SampleRate : 0; }
};

// A bare stream of layer III frames, nothing before, between or after them.
std::optional<TMpegStream> ScanLayer3(const QByteArray& AData)
{
    // Rows are MPEG-1, MPEG-2 and MPEG-2.5; columns are the header's sample-rate index 0–2.
    static const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    static const int bitrates1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int bitrates2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    TMpegStream stream;
    const auto* bytes = reinterpret_cast<const unsigned char*>(AData.constData());
    qsizetype pos = 0;
    while (pos < AData.size()) {
        // A header cut off by the end of the data rejects the whole stream, as does any garbage
        // byte, since scanning never resynchronises.
        if (pos + 4 > AData.size())
            return std::nullopt;
        const quint32 h = (quint32(bytes[pos]) << 24) | (quint32(bytes[pos + 1]) << 16) |
                          (quint32(bytes[pos + 2]) << 8) | bytes[pos + 3];
        const int version = (h >> 19) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        const int bitrateIndex = (h >> 12) & 15;
        const int rateIndex = (h >> 10) & 3;
        // Needs the 11 sync bits, a non-reserved version, layer III, a bit-rate index other than 0
        // and 15, and a rate index other than 3.
        if ((h >> 21) != 0x7FF || version == 1 || ((h >> 17) & 3) != 1 || bitrateIndex == 0 ||
            bitrateIndex == 15 || rateIndex == 3)
            return std::nullopt;
        // Version 3 selects row 0 (MPEG-1), version 2 row 1, and version 0 row 2.
        const int row = version == 3 ? 0 : version == 2 ? 1 : 2;
        const int rate = rates[row][rateIndex];
        const int bitrate = (version == 3 ? bitrates1 : bitrates2)[bitrateIndex];
        const int samples = version == 3 ? 1152 : 576;
        // Samples/8 × bit rate / sample rate, plus one byte if the padding bit is set. MPEG-1 at
        // 128 kbit/s and 44100 Hz: 144 × 128000 / 44100 = 417 (integer division), or 418 with
        // padding. MPEG-2 at 64 kbit/s and 24000 Hz: 72 × 64000 / 24000 = 192.
        const qsizetype size = qsizetype(samples / 8) * bitrate * 1000 / rate + ((h >> 9) & 1);
        // A last frame running past the data also rejects the stream, so a returned stream always
        // ends exactly on a frame boundary.
        if (pos + size > AData.size())
            return std::nullopt;
        // The first frame fixes rate and bit rate; any later frame that differs rejects the
        // stream, so variable-rate output never passes.
        if (stream.Frames.empty()) {
            stream.SampleRate = rate;
            stream.SamplesPerFrame = samples;
            stream.Bitrate = bitrate;
        } else if (rate != stream.SampleRate || bitrate != stream.Bitrate)
            return std::nullopt;
        // Stays true only if every frame's channel-mode field is 3, the single-channel mode.
        stream.Mono = stream.Mono && ((h >> 6) & 3) == 3;
        stream.Frames.push_back({pos, size});
        pos += size;
    }
    // Empty data has no frames and is rejected, like malformed data.
    if (stream.Frames.empty())
        return std::nullopt;
    return stream;
}

// ---------------------------------------------------------------------------------------------
// Outside programs.

QString FindProgram(const QString& AName, const QString& APackage)
{
    // Throws with both the program and the Debian package name when the program is not on PATH.
    const QString path = QStandardPaths::findExecutable(AName);
    if (path.isEmpty())
        throw ELernadoError(
            QStringLiteral("Nie znaleziono programu %1 (pakiet Debiana %2).").arg(AName, APackage));
    return path;
}

struct TCommandLine {
    QString Program;
    QStringList Arguments;
};

// Runs the programs with each one's output piped into the next, and waits for all of them.
void Run(const std::vector<TCommandLine>& APipeline, const QString& AWhat)
{
    // One QProcess per stage; they live until this function returns, including on the throw paths.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (size_t i = 0; i < APipeline.size(); ++i)
        processes.push_back(std::make_unique<QProcess>());
    // The first stage reads nothing from stdin, so it cannot hang waiting for input.
    processes.front()->setStandardInputFile(QProcess::nullDevice());
    for (size_t i = 0; i + 1 < processes.size(); ++i)
        processes[i]->setStandardOutputProcess(processes[i + 1].get());
    // The last stage's stdout is thrown away; LAME and ffmpeg write their results to files named
    // in their arguments.
    processes.back()->setStandardOutputFile(QProcess::nullDevice());
    // Every stage is started before any is waited on, since each needs its reader running to drain
    // its output.
    for (size_t i = 0; i < processes.size(); ++i)
        processes[i]->start(APipeline[i].Program, APipeline[i].Arguments);
    bool finished = true;
    // Waits on every process even after an earlier one failed, because the && puts finished last:
    // up to 30 s to start and 300 s to finish each.
    for (auto& process : processes)
        finished = process->waitForStarted(30000) && process->waitForFinished(300000) && finished;
    // The first program that failed is the one to name: the later ones only lacked its output.
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess& process = *processes[i];
        const QString name = QFileInfo(APipeline[i].Program).fileName();
        // After a timeout every stage is killed and reaped before throwing, so no process outlives
        // the call.
        if (!finished && process.state() != QProcess::NotRunning) {
            for (auto& other : processes)
                other->kill();
            for (auto& other : processes)
                other->waitForFinished();
            throw ELernadoError(QStringLiteral("%1: program %2 nie zakończył pracy (%3).")
                                    .arg(AWhat, name, process.errorString()));
        }
        if (process.error() == QProcess::FailedToStart)
            throw ELernadoError(QStringLiteral("%1: nie można uruchomić programu %2 (%3).")
                                    .arg(AWhat, name, process.errorString()));
        // A crash or a non-zero exit code throws with the program's own stderr text as the reason.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            throw ELernadoError(QStringLiteral("%1: program %2 zakończył się błędem %3: %4")
                                    .arg(AWhat, name)
                                    .arg(process.exitCode())
                                    .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
    }
}

// Replaces AFileName with the file ATempName in one step, so a reader never sees half a file.
void ReplaceWith(const QString& ATempName, const QString& AFileName)
{
    // The temporary name is ATarget plus ".part", in the same folder, which std::rename needs in
    // order to replace the target.
    if (std::rename(QFile::encodeName(ATempName).constData(), QFile::encodeName(AFileName).constData()) !=
        0) {
        // errno is saved before QFile::remove, which may overwrite it.
        const int error = errno;
        QFile::remove(ATempName);
        throw ELernadoError(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, SafeFile::ErrnoText(error)));
    }
}

// A mono 16-bit WAV file of silence.
QByteArray SilenceWav(int ASampleRate, qint64 ASamples)
{
    // A canonical 44-byte RIFF header with little-endian fields, then all-zero samples.
    QByteArray wav;
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](quint16 v) {
        wav.append(char(v & 0xFF));
        wav.append(char(v >> 8));
    };
    // Two bytes per mono 16-bit sample: 22050 Hz × 12 s = 264,600 samples, which is 529,200 data
    // bytes.
    const auto dataBytes = quint32(ASamples * 2);
    wav.append("RIFF");
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(quint32(ASampleRate));
    // Byte rate is rate × 2 and block align is 2, both from one channel of two-byte samples.
    u32(quint32(ASampleRate) * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(dataBytes);
    wav.append(QByteArray(qsizetype(dataBytes), '\0'));
    return wav;
}

class TRecorder {
public:
    // Both programs are looked up here, so a missing one fails before any file is written.
    // FOptions is kept by reference and must outlive the recorder.
    TRecorder(const TCourseBuildOptions& AOptions, const QString& AWorkDir)
        : FOptions(AOptions), FWorkDir(AWorkDir),
          FEspeak(FindProgram(QStringLiteral("espeak-ng"), QStringLiteral("espeak-ng"))),
          FLame(FindProgram(QStringLiteral("lame"), QStringLiteral("lame")))
    {
    }

    // Speaks AText into the MP3 file ATarget.
    TMpegStream Speak(const QString& AText, const QString& AVoice, const QString& ATarget) const
    {
        // The text goes through a file: as an argument, a text starting with "-" would be an option.
        const QString textFile = FWorkDir + QStringLiteral("/text.txt");
        // Each call overwrites the same text file, so Speak calls must not overlap.
        SafeFile::WriteWhole(textFile, AText.toUtf8());
        // espeak-ng's sound goes straight into LAME, which encodes while the next words are spoken.
        const TCommandLine speak{FEspeak,
                                 {QStringLiteral("-v"), AVoice, QStringLiteral("-s"),
                                  QString::number(FOptions.Speed), QStringLiteral("-b"), QStringLiteral("1"),
                                  QStringLiteral("-f"), textFile, QStringLiteral("--stdout")}};
        // "-" makes LAME read espeak-ng's WAV from its standard input.
        return Encode(QStringLiteral("-"), ATarget, speak);
    }

    // Writes silence of ASeconds whole seconds: LAME's encoding of a longer silence cut to the
    // frame count nearest the length, so that the file measures it within half a frame.
    TMpegStream Silence(int ASeconds, const QString& ATarget)
    {
        // The 12-second silence is encoded only once per recorder; each length from 1 to 10 s is
        // cut from it.
        if (FSilence.isEmpty()) {
            const QString wav = FWorkDir + QStringLiteral("/silence.wav");
            SafeFile::WriteWhole(wav, SilenceWav(FOptions.SampleRate, qint64(FOptions.SampleRate) * 12));
            const QString mp3 = FWorkDir + QStringLiteral("/silence.mp3");
            Encode(wav, mp3);
            FSilence = SafeFile::ReadWhole(mp3);
        }
        // The dereference relies on Encode having already accepted this same data through
        // ScanLayer3.
        const TMpegStream all = *ScanLayer3(FSilence);
        // The frame count nearest the length: 3 s at 22050 Hz with 576 samples per frame gives
        // 66150/576 = 114.8, so 115 frames, or 3.004 s. at() throws if the request exceeds the 12
        // s held.
        const auto count = size_t(std::llround(double(ASeconds) * FOptions.SampleRate / all.SamplesPerFrame));
        const TMpegFrame& last = all.Frames.at(count - 1);
        const QString temp = ATarget + QStringLiteral(".part");
        // Cut at the end of the last kept frame, so the file holds only whole frames.
        SafeFile::WriteWhole(temp, FSilence.left(last.Offset + last.Size));
        ReplaceWith(temp, ATarget);
        TMpegStream cut = all;
        // The returned stream describes only the frames kept, so Seconds() gives the cut length.
        cut.Frames.resize(count);
        return cut;
    }

private:
    // Encodes the WAV file AWav, or with ASource given the WAV it writes ("-" for AWav).
    TMpegStream Encode(const QString& AWav, const QString& ATarget,
                       const std::optional<TCommandLine>& ASource = std::nullopt) const
    {
        const QString temp = ATarget + QStringLiteral(".part");
        // Clears a .part file left by an earlier failed run, so the output is LAME's alone.
        QFile::remove(temp);
        // No Xing/Info frame (-t): lessons join recordings byte for byte, so each file is plain
        // audio frames of one format and its length follows from its size.
        const TCommandLine encode{FLame,
                                  {QStringLiteral("--quiet"), QStringLiteral("-t"), QStringLiteral("--cbr"),
                                   QStringLiteral("-b"), QString::number(FOptions.Bitrate),
                                   QStringLiteral("-m"), QStringLiteral("m"), QStringLiteral("--resample"),
                                   QString::number(FOptions.SampleRate / 1000.0), AWav, temp}};
        std::vector<TCommandLine> pipeline;
        if (ASource)
            pipeline.push_back(*ASource);
        pipeline.push_back(encode);
        try {
            Run(pipeline, QStringLiteral("Nagranie %1").arg(QFileInfo(ATarget).fileName()));
        } catch (...) {
            QFile::remove(temp);
            throw;
        }
        const std::optional<TMpegStream> stream = ScanLayer3(SafeFile::ReadWhole(temp));
        // LAME's output must scan as a bare stream at exactly the requested rate and bit rate, and
        // in mono; otherwise it is discarded and the build fails.
        if (!stream || stream->SampleRate != FOptions.SampleRate || stream->Bitrate != FOptions.Bitrate ||
            !stream->Mono) {
            QFile::remove(temp);
            throw ELernadoError(
                QStringLiteral("Kodowanie MP3 (%1): LAME nie zapisał strumienia %2 kbit/s, %3 Hz, mono.")
                    .arg(QFileInfo(ATarget).fileName())
                    .arg(FOptions.Bitrate)
                    .arg(FOptions.SampleRate));
        }
        // Only a checked file takes the target's name.
        ReplaceWith(temp, ATarget);
        return *stream;
    }

    const TCourseBuildOptions& FOptions;
    QString FWorkDir;
    QString FEspeak;
    QString FLame;
    // Empty until the first Silence call fills it.
    QByteArray FSilence;
};

// What was made from what, so an unchanged recording is kept by the next build.
class TManifest {
public:
    // A missing file, unreadable JSON or a format other than 1 leaves the entries empty, so every
    // recording is treated as out of date.
    explicit TManifest(const QString& AFileName) : FFileName(AFileName)
    {
        QFile file(AFileName);
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
            if (root.value(QStringLiteral("format")).toInt() == 1)
                FEntries = root.value(QStringLiteral("recordings")).toObject();
        }
    }

    // Keeps a file only if the key matches and a regular file (not a symlink) has the recorded
    // size. A missing size reads as -1, which no file size equals.
    bool UpToDate(const QString& ADir, const QString& AName, const QString& AKey) const
    {
        const QJsonObject entry = FEntries.value(AName).toObject();
        const QFileInfo file(ADir + AName);
        return entry.value(QStringLiteral("key")).toString() == AKey && file.isFile() && !file.isSymLink() &&
               file.size() == entry.value(QStringLiteral("size")).toInteger(-1);
    }
    double Seconds(const QString& AName) const
    {
        // 0 for a name that has no entry.
        return FEntries.value(AName).toObject().value(QStringLiteral("seconds")).toDouble();
    }
    void Set(const QString& AName, const QString& AKey, qint64 ASize, double ASeconds)
    {
        // Replaces any earlier entry of the same name.
        FEntries.insert(AName, QJsonObject{{"key", AKey}, {"size", ASize}, {"seconds", ASeconds}});
        ++FUnsaved;
    }
    // Does not count as an unsaved change; BuildCourse calls Save after removals.
    void Remove(const QString& AName) { FEntries.remove(AName); }
    QStringList Names() const { return FEntries.keys(); }

    // Saved every few recordings, so that an interrupted build loses little.
    void SaveSometimes()
    {
        // Writes after 25 unsaved entries, so an interrupted build redoes at most 24 recordings.
        if (FUnsaved >= 25)
            Save();
    }
    void Save()
    {
        const QJsonObject root{{"format", 1}, {"recordings", FEntries}};
        SafeFile::WriteWhole(FFileName, QJsonDocument(root).toJson(QJsonDocument::Indented));
        FUnsaved = 0;
    }

private:
    QString FFileName;
    QJsonObject FEntries;
    int FUnsaved = 0;
};

QString KeyOf(const QStringList& AParts)
{
    // Parts are joined with a NUL character, so ("ab","c") and ("a","bc") get different keys. The
    // result is 64 hex characters of SHA-256.
    return QString::fromLatin1(
        QCryptographicHash::hash(AParts.join(QChar(0)).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Writes AData to AFileName unless the file already holds exactly that, so that a rebuild
// without changes leaves the file (and its time stamp) alone.
void WriteIfChanged(const QString& AFileName, const QByteArray& AData)
{
    QFile file(AFileName);
    // Compares sizes first, so a file of another length is never read; an unreadable file is
    // simply rewritten.
    if (file.open(QIODevice::ReadOnly) && file.size() == AData.size() && file.readAll() == AData)
        return;
    file.close();
    SafeFile::WriteWhole(AFileName, AData);
}

QByteArray DrawHeaderPicture(const QString& ATitle, const QString& AWorkDir)
{
    const QString ffmpeg = FindProgram(QStringLiteral("ffmpeg"), QStringLiteral("ffmpeg"));
    if (!QFileInfo::exists(HeaderFont))
        throw ELernadoError(
            QStringLiteral("Brak czcionki %1 (pakiet fonts-dejavu-core); podaj obrazek nagłówka "
                           "opcją --picture.")
                .arg(HeaderFont));
    const QString textFile = AWorkDir + QStringLiteral("/title.txt");
    // The title goes in through a file named in the filter, so characters special to ffmpeg's
    // option syntax need no escaping inside it.
    SafeFile::WriteWhole(textFile, ATitle.toUtf8());
    auto quoted = [](QString AValue) {
        // Wraps a value in single quotes for ffmpeg's filter syntax, with each embedded quote
        // written as '\'' (close, escaped quote, reopen).
        return QLatin1Char('\'') + AValue.replace(QLatin1Char('\''), QLatin1String("'\\''")) +
               QLatin1Char('\'');
    };
    // A band of the web label's blue, 56 px high like the header panel; the title's own text,
    // never expanded (a "%" in a title stays a "%").
    const QString filter = QStringLiteral("drawtext=fontfile=%1:textfile=%2:expansion=none:fontsize=26:"
                                          "fontcolor=white:x=18:y=38-ascent")
                               .arg(quoted(HeaderFont), quoted(textFile));
    const QString png = AWorkDir + QStringLiteral("/header.png");
    // A solid 1400×56 colour source with the title drawn on it, one frame, RGB24 PNG; -bitexact
    // keeps encoder-specific data out of the file.
    Run({{ffmpeg,
          {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
           QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
           QStringLiteral("color=c=0x163F9C:s=1400x56"), QStringLiteral("-vf"), filter,
           QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-pix_fmt"),
           QStringLiteral("rgb24"), QStringLiteral("-bitexact"), png}}},
        QStringLiteral("Obrazek nagłówka"));
    return SafeFile::ReadWhole(png);
}

struct TWanted {
    QString Name; // file name in mp3/
    QString Text; // empty for silence
    QString Voice;
    // Seconds of silence; 0 marks a speech recording, which uses Text and Voice.
    int Silence = 0;
    // KeyOf of everything the file is made from; a change of any part causes a new recording.
    QString Key;
};

} // namespace

QString CourseRecordingName(int AId, TRecordingKind AKind, const QString& AText)
{
    if (!Speakable(AText))
        return {};
    // Indexed by the enum's value, so this order must follow TRecordingKind's. Card 7 with
    // Sentence gives "0007_s".
    static const char* const suffixes[] = {"w", "s", "wt", "st", "c"};
    return QStringLiteral("%1_%2").arg(AId, 4, 10, QLatin1Char('0')).arg(QLatin1String(suffixes[int(AKind)]));
}

TCourseSettings CourseSettingsFor(const TCourseSource& ASource, const QString& ATitle,
                                  const QString& APicture)
{
    TCourseSettings settings;
    settings.Title = ATitle;
    settings.Picture = APicture;
    // Any card with a non-empty sentence turns the setting on; whitespace counts as non-empty
    // here, unlike in Speakable.
    settings.Sentence = std::any_of(ASource.Cards.begin(), ASource.Cards.end(),
                                    [](const TCourseCard& c) { return !c.SentenceOrg.isEmpty(); });
    settings.SentenceTranslate =
        std::any_of(ASource.Cards.begin(), ASource.Cards.end(),
                    [](const TCourseCard& c) { return !c.SentenceTranslate.isEmpty(); });
    return settings;
}

QByteArray ComposeCourseWorkbook(const TCourseSource& ASource, const TCourseSettings& ASettings)
{
    TBiff8Writer book;
    const int words = book.AddSheet(QStringLiteral("Arkusz1"));
    const int groups = book.AddSheet(QStringLiteral("Arkusz2"));
    const int config = book.AddSheet(QStringLiteral("Arkusz3"));

    // Column 6 is not read; its caption keeps the column layout readable to people.
    const QStringList captions{QStringLiteral("Nr"),
                               QStringLiteral("Grupa"),
                               QStringLiteral("Słowo"),
                               QStringLiteral("Tłumaczenie"),
                               QStringLiteral("Zdanie"),
                               QStringLiteral("Tłumaczenie zdania"),
                               QStringLiteral("(nieużywana)"),
                               QStringLiteral("Nagranie słowa"),
                               QStringLiteral("Nagranie zdania"),
                               QStringLiteral("Nagranie tłumaczenia"),
                               QStringLiteral("Nagranie tłumaczenia zdania"),
                               QStringLiteral("Nagranie komentarza"),
                               QStringLiteral("Komentarz")};
    for (int c = 0; c < captions.size(); ++c)
        book.SetText(words, 0, c, captions[c]);
    int row = 1;
    for (const TCourseCard& card : ASource.Cards) {
        // Ids are row numbers counted from 1, the same numbering BuildCourse and
        // VerifyCourseWorkbook use to name recordings.
        const int id = row;
        book.SetNumber(words, row, 0, id);
        book.SetNumber(words, row, 1, card.GroupId);
        book.SetText(words, row, 2, card.WordOrg);
        book.SetText(words, row, 3, card.WordTranslate);
        book.SetText(words, row, 4, card.SentenceOrg);
        book.SetText(words, row, 5, card.SentenceTranslate);
        // The workbook stores names without ".mp3"; empty for a field with nothing to speak.
        book.SetText(words, row, 7, CourseRecordingName(id, TRecordingKind::Word, card.WordOrg));
        book.SetText(words, row, 8, CourseRecordingName(id, TRecordingKind::Sentence, card.SentenceOrg));
        book.SetText(words, row, 9,
                     CourseRecordingName(id, TRecordingKind::WordTranslate, card.WordTranslate));
        book.SetText(words, row, 10,
                     CourseRecordingName(id, TRecordingKind::SentenceTranslate, card.SentenceTranslate));
        book.SetText(words, row, 11, CourseRecordingName(id, TRecordingKind::Comment, card.Comment));
        book.SetText(words, row, 12, card.Comment);
        ++row;
    }

    book.SetText(groups, 0, 0, QStringLiteral("Id"));
    book.SetText(groups, 0, 1, QStringLiteral("Nazwa grupy"));
    row = 1;
    for (const TCourseGroup& group : ASource.Groups) {
        book.SetNumber(groups, row, 0, group.Id);
        book.SetText(groups, row, 1, group.Name);
        ++row;
    }

    // Yes/no settings are written as "TAK" or "NIE".
    auto yes = [](bool AValue) { return AValue ? QStringLiteral("TAK") : QStringLiteral("NIE"); };
    const QList<QStringList> settings{
        {QStringLiteral("Klucz"), QStringLiteral("Opis"), QStringLiteral("Wartość")},
        {QStringLiteral("0"), QStringLiteral("Wersja układu bazy"), QStringLiteral("2.0")},
        {QStringLiteral("1"), QStringLiteral("Tytuł okna"), ASettings.Title},
        {QStringLiteral("2"), QStringLiteral("Obrazek nagłówka"), ASettings.Picture},
        {QStringLiteral("3"), QStringLiteral("Zdania (TAK/NIE)"), yes(ASettings.Sentence)},
        {QStringLiteral("4"), QStringLiteral("Tłumaczenia zdań (TAK/NIE)"), yes(ASettings.SentenceTranslate)},
    };
    // Row 0 is the caption row; rows 1–5 hold keys 0–4 in column 0, a description in column 1 and
    // the value in column 2.
    for (int r = 0; r < settings.size(); ++r)
        for (int c = 0; c < 3; ++c)
            book.SetText(config, r, c, settings[r][c]);
    return book.Save();
}

void VerifyCourseWorkbook(const QByteArray& AWorkbook, const TCourseSource& ASource,
                          const TCourseSettings& ASettings, const QString& ACourseDir)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw ELernadoError(
            QStringLiteral("Nie można utworzyć katalogu tymczasowego: %1").arg(dir.errorString()));
    const QString fileName = dir.filePath(QStringLiteral("course.xls"));
    // The workbook is checked from a temporary copy, so a failure leaves the course's files as
    // they were.
    SafeFile::WriteWhole(fileName, AWorkbook);

    TWorkbookConnection connection;
    connection.SetConnectionString(BuildConnectionString(fileName, false));
    connection.Connect();
    TCourseConfig config;
    TCourseStartupHooks hooks;
    // The picture hook loads the course's header picture during the read of the configuration.
    hooks.Picture = [](const QString& AFileName) { LoadPicture(AFileName); };
    QString appDir = ACourseDir;
    // The loaders receive the course folder with a trailing slash.
    if (!appDir.endsWith(QLatin1Char('/')))
        appDir += QLatin1Char('/');
    ReadConfiguration(connection, appDir, config, hooks);
    TVocabulary vocabulary;
    LoadVocabulary(connection, config.DatabaseVersion, vocabulary);
    connection.Disconnect();

    auto fail = [](const QString& AWhat) {
        return ELernadoError(
            QStringLiteral("Zapisany skoroszyt odczytuje się inaczej, niż go zapisano: %1").arg(AWhat));
    };
    if (config.DatabaseVersion != 2 || config.Title != ASettings.Title ||
        config.Picture != ASettings.Picture || config.Sentence != ASettings.Sentence ||
        config.SentenceTranslate != ASettings.SentenceTranslate)
        throw fail(QStringLiteral("konfiguracja"));
    if (vocabulary.Rows.size() != ASource.Cards.size())
        throw fail(
            QStringLiteral("%1 fiszek zamiast %2").arg(vocabulary.Rows.size()).arg(ASource.Cards.size()));
    QHash<qint32, QString> names;
    for (const TCourseGroup& group : ASource.Groups)
        names.insert(group.Id, group.Name);
    // The selector opens an entry for every run of equal groups, named from the groups sheet.
    std::vector<TVocabulary::TGroupItem> expectedGroups{{AllGroupsCaption(), 0}};
    for (size_t i = 0; i < ASource.Cards.size(); ++i) {
        const TCourseCard& card = ASource.Cards[i];
        const TRow& row = *vocabulary.Rows[i];
        const int id = int(i) + 1;
        if (i == 0 || card.GroupId != ASource.Cards[i - 1].GroupId)
            expectedGroups.push_back({names.value(card.GroupId), card.GroupId});
        auto mp3 = [&](TRecordingKind AKind, const QString& AText) {
            return CourseRecordingName(id, AKind, AText) + QStringLiteral(".mp3");
        };
        // Every field and all five recording names must read back exactly as written; the error
        // names the card and its source line.
        if (row.Id() != id || row.GroupId() != card.GroupId || row.WordOrg() != card.WordOrg ||
            row.WordTranslate() != card.WordTranslate || row.SentenceOrg() != card.SentenceOrg ||
            row.SentenceTranslate() != card.SentenceTranslate || row.Comment() != card.Comment ||
            row.WordOrgMP3() != mp3(TRecordingKind::Word, card.WordOrg) ||
            row.SentenceOrgMP3() != mp3(TRecordingKind::Sentence, card.SentenceOrg) ||
            row.WordTranslateMP3() != mp3(TRecordingKind::WordTranslate, card.WordTranslate) ||
            row.SentenceTranslateMP3() != mp3(TRecordingKind::SentenceTranslate, card.SentenceTranslate) ||
            row.CommentMP3() != mp3(TRecordingKind::Comment, card.Comment))
            throw fail(QStringLiteral("fiszka %1 (wiersz %2 źródła)").arg(id).arg(card.Line));
    }
    if (vocabulary.Groups.size() != expectedGroups.size())
        throw fail(QStringLiteral("grupy"));
    for (size_t i = 0; i < expectedGroups.size(); ++i)
        if (vocabulary.Groups[i].Id != expectedGroups[i].Id ||
            vocabulary.Groups[i].Name != expectedGroups[i].Name)
            throw fail(QStringLiteral("grupa %1").arg(expectedGroups[i].Id));
}

void CheckMp3Format(int ABitrate, int ASampleRate)
{
    static const QList<int> mpeg1Rates{32000, 44100, 48000};
    static const QList<int> mpeg2Rates{8000, 11025, 12000, 16000, 22050, 24000};
    static const QList<int> mpeg1Bitrates{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const QList<int> mpeg2Bitrates{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    // The sample rate picks the table: MPEG-1 rates use the MPEG-1 bit rates, every other valid
    // rate uses the MPEG-2 ones. For example, 192 kbit/s at 22050 Hz is rejected.
    const bool mpeg1 = mpeg1Rates.contains(ASampleRate);
    if (!mpeg1 && !mpeg2Rates.contains(ASampleRate))
        throw ELernadoError(
            QStringLiteral("Częstotliwość próbkowania %1 Hz nie istnieje w MP3; dozwolone: 8000, 11025, "
                           "12000, 16000, 22050, 24000, 32000, 44100, 48000.")
                .arg(ASampleRate));
    const QList<int>& bitrates = mpeg1 ? mpeg1Bitrates : mpeg2Bitrates;
    if (!bitrates.contains(ABitrate)) {
        QStringList allowed;
        for (int b : bitrates)
            allowed << QString::number(b);
        throw ELernadoError(
            QStringLiteral("Przepływność %1 kbit/s nie istnieje w MP3 przy %2 Hz; dozwolone: %3.")
                .arg(ABitrate)
                .arg(ASampleRate)
                .arg(allowed.join(QStringLiteral(", "))));
    }
}

TCourseBuildResult BuildCourse(const TCourseSource& ASource, const TCourseBuildOptions& AOptions,
                               const QString& ACourseDir,
                               const std::function<void(const TCourseBuildStep&)>& AProgress)
{
    // All options are checked before any folder or file is touched.
    CheckMp3Format(AOptions.Bitrate, AOptions.SampleRate);
    if (AOptions.Speed < 80 || AOptions.Speed > 450)
        throw ELernadoError(
            QStringLiteral("Tempo mowy %1 słów na minutę leży poza zakresem 80–450.").arg(AOptions.Speed));
    QString picture;
    if (!AOptions.Picture.isEmpty()) {
        // A given picture is loaded first so a bad file fails early; its extension, lower-cased,
        // names the copy in img/, with png when there is none.
        LoadPicture(AOptions.Picture);
        const QString suffix = QFileInfo(AOptions.Picture).suffix().toLower();
        picture = QStringLiteral("img/header.") + (suffix.isEmpty() ? QStringLiteral("png") : suffix);
    } else
        picture = QStringLiteral("img/header.png");

    QDir dir(ACourseDir);
    if (!dir.mkpath(QStringLiteral("mp3")) || !dir.mkpath(QStringLiteral("img")))
        throw ELernadoError(QStringLiteral("Nie można utworzyć katalogu kursu %1.").arg(ACourseDir));
    const QString courseDir = dir.absolutePath() + QLatin1Char('/');
    const QString mp3Dir = courseDir + QStringLiteral("mp3/");
    // Scratch space for the text, WAV and picture files, removed when BuildCourse returns.
    QTemporaryDir work;
    if (!work.isValid())
        throw ELernadoError(
            QStringLiteral("Nie można utworzyć katalogu tymczasowego: %1").arg(work.errorString()));
    TRecorder recorder(AOptions, work.path());

    // Every recording the course names, with what it is made from.
    const QString format =
        QStringLiteral("%1|%2|%3").arg(AOptions.Bitrate).arg(AOptions.SampleRate).arg(AOptions.Speed);
    std::vector<TWanted> wanted;
    auto speech = [&](const QString& AName, const QString& AText, const QString& AVoice) {
        wanted.push_back({AName + QStringLiteral(".mp3"), AText, AVoice, 0,
                          KeyOf({QStringLiteral("speech"), format, AVoice, AText})});
    };
    for (size_t i = 0; i < ASource.Cards.size(); ++i) {
        const TCourseCard& card = ASource.Cards[i];
        const int id = int(i) + 1;
        const std::pair<TRecordingKind, const QString*> texts[] = {
            {TRecordingKind::Word, &card.WordOrg},
            {TRecordingKind::Sentence, &card.SentenceOrg},
            {TRecordingKind::WordTranslate, &card.WordTranslate},
            {TRecordingKind::SentenceTranslate, &card.SentenceTranslate},
            {TRecordingKind::Comment, &card.Comment}};
        for (const auto& [kind, text] : texts) {
            const QString name = CourseRecordingName(id, kind, *text);
            if (name.isEmpty())
                continue;
            // Word and sentence use the foreign voice; both translations and the comment use the
            // native one.
            const bool foreign = kind == TRecordingKind::Word || kind == TRecordingKind::Sentence;
            speech(name, *text, foreign ? AOptions.ForeignVoice : AOptions.NativeVoice);
        }
    }
    const QString title = AOptions.Title;
    // An empty Intro or Outro option gets a default Polish text; the intro mentions the title.
    speech(IntroName.chopped(4),
           AOptions.Intro.isEmpty() ? QStringLiteral("Witaj w kursie %1.").arg(title) : AOptions.Intro,
           AOptions.NativeVoice);
    speech(OutroName.chopped(4),
           AOptions.Outro.isEmpty() ? QStringLiteral("To już koniec nagrania. Dziękujemy i do usłyszenia!")
                                    : AOptions.Outro,
           AOptions.NativeVoice);
    // Silences of 1 to 10 seconds, which are always made, whatever the cards hold.
    for (int seconds = 1; seconds <= 10; ++seconds)
        wanted.push_back({SilenceName(seconds),
                          {},
                          {},
                          seconds,
                          KeyOf({QStringLiteral("silence"), QString::number(AOptions.Bitrate),
                                 QString::number(AOptions.SampleRate), QString::number(seconds)})});

    // A voice espeak-ng does not know fails here, before any work.
    for (const QString& voice : {AOptions.ForeignVoice, AOptions.NativeVoice})
        recorder.Speak(QStringLiteral("a"), voice, work.path() + QStringLiteral("/voice-check.mp3"));

    TCourseBuildResult result;
    result.Cards = int(ASource.Cards.size());
    result.Groups = int(ASource.Groups.size());
    TManifest manifest(mp3Dir + ManifestName);
    try {
        int done = 0;
        for (const TWanted& item : wanted) {
            ++done;
            const QString target = mp3Dir + item.Name;
            // Kept files are not opened at all; their length comes from the manifest.
            const bool keep = manifest.UpToDate(mp3Dir, item.Name, item.Key);
            if (!keep) {
                const TMpegStream stream = item.Silence ? recorder.Silence(item.Silence, target)
                                                        : recorder.Speak(item.Text, item.Voice, target);
                // Size and length are recorded after the file has taken its final name.
                manifest.Set(item.Name, item.Key, QFileInfo(target).size(), stream.Seconds());
                manifest.SaveSometimes();
                ++result.Made;
            } else
                ++result.Kept;
            // Totals cover kept and new files alike; Mp3Seconds sums the lengths stored in the
            // manifest.
            result.Mp3Bytes += QFileInfo(target).size();
            result.Mp3Seconds += manifest.Seconds(item.Name);
            if (AProgress)
                AProgress({done, int(wanted.size()), item.Name, !keep});
        }
        // Recordings an earlier build made that the course no longer names; other files stay.
        QSet<QString> names;
        for (const TWanted& item : wanted)
            names.insert(item.Name);
        // Only names the manifest lists are removed, so files put into mp3/ by hand stay.
        for (const QString& name : manifest.Names())
            if (!names.contains(name)) {
                QFile::remove(mp3Dir + name);
                manifest.Remove(name);
                ++result.Removed;
            }
        manifest.Save();
    } catch (...) {
        // Saved on failure as well, so the next build keeps every recording finished so far.
        manifest.Save();
        throw;
    }

    // Without --picture the title is drawn with ffmpeg; otherwise the given file's bytes are
    // copied.
    const QByteArray pictureData = AOptions.Picture.isEmpty() ? DrawHeaderPicture(title, work.path())
                                                              : SafeFile::ReadWhole(AOptions.Picture);
    WriteIfChanged(courseDir + picture, pictureData);

    const TCourseSettings settings = CourseSettingsFor(ASource, title, picture);
    const QByteArray workbook = ComposeCourseWorkbook(ASource, settings);
    // The workbook is verified before anything is written, so a workbook that reads back
    // differently never replaces the course's database.
    VerifyCourseWorkbook(workbook, ASource, settings, courseDir);
    QByteArray encoded(workbook.size(), Qt::Uninitialized);
    // Encrypted into a buffer of the same size as the plain workbook.
    EncryptBuffer(workbook.constData(), quint32(workbook.size()), encoded.data(), DatabaseKey,
                  quint32(encoded.size()));
    // An unchanged course leaves the database file and its time stamp untouched.
    WriteIfChanged(GetDBFileName(courseDir), encoded);
    result.DatabaseBytes = encoded.size();
    return result;
}
