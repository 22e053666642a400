/*
 * Tests TMP3Generator and the joined-audio helpers on the lesson fixture. The areas covered are
 * how AddFile turns a pause into silence items, how missing recordings are logged, the LRC time
 * format and companion file names, and a whole join with its tags, LRC and TXT. Further tests
 * compare the timing against mpg123's decoding and check that failures leave earlier files as they
 * were. TLessonDir copies the recordings into the mp3 folder of a temporary course folder, where
 * the generator looks for silence files beside the recordings. TGeneratedLesson runs one whole
 * generation in its constructor; tests then inspect its item list, log, progress calls and output
 * files. DecodedSeconds runs the mpg123 program.
 */
#include "audio/ID3v2Tags.h"
#include "platform/LernadoError.h"
#include "recording/JoinedAudio.h"
#include "recording/MP3Generator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString Fixture(const QString& AName)
{
    return TestDataDir() + "/lesson/" + AName;
}

// A course folder with the lesson fixture's recordings in mp3/.
struct TLessonDir {
    // QTemporaryDir removes the folder and everything in it when the object is destroyed.
    QTemporaryDir Dir;
    TLessonDir()
    {
        QDir().mkpath(Dir.filePath("mp3"));
        for (const QString& name : QDir(TestDataDir() + "/lesson").entryList({"*.mp3"}))
            QFile::copy(Fixture(name), Mp3(name));
    }
    QString Mp3(const QString& AName) const { return Dir.filePath("mp3/" + AName); }
    QString Out(const QString& AName) const { return Dir.filePath(AName); }
};

// Seconds of audio mpg123 decodes from a file, every frame played (no gapless trimming).
double DecodedSeconds(const QString& AFileName)
{
    // The byte count is turned into seconds as bytes / 2 (one 16-bit mono sample) / 22050 samples
    // per second, so 441000 bytes give 10 s. The rate is the one the lesson recordings use, w2.mp3
    // being 22050 Hz mono.
    QProcess process;
    process.start("mpg123", {"-q", "--no-gapless", "-m", "-s", AFileName});
    // Waits for at most a minute. If mpg123 cannot run, nothing is read and the result is 0, which
    // the ASSERT_GT checks below catch.
    process.waitForFinished(60000);
    const QByteArray pcm = process.readAllStandardOutput();
    return pcm.size() / 2.0 / 22050.0;
}

} // namespace

// A pause of 0 adds no silence item. Pauses of 3, 9 and 10 each add one silence item named by the
// seconds in six digits plus "s.mp3", taken from the recording's own folder. The silence carries
// the word "#PAUSE#" and the same pause, and its duration stays 0 until generation analyses it.
TEST(Generator, AddFileSplitsThePauseIntoSilenceItems)
{
    TLessonDir dir;
    struct TCase {
        int Pause;
        QStringList Silences;
    };
    const TCase cases[] = {{0, {}}, {3, {"000003s.mp3"}}, {9, {"000009s.mp3"}}, {10, {"000010s.mp3"}}};
    for (const TCase& c : cases) {
        TMP3Generator generator;
        ASSERT_TRUE(generator.AddFile(dir.Mp3("w1.mp3"), c.Pause, "one"));
        ASSERT_EQ(generator.Files().size(), size_t(1 + c.Silences.size())) << c.Pause;
        EXPECT_EQ(generator.Files()[0]->FileName(), dir.Mp3("w1.mp3"));
        EXPECT_EQ(generator.Files()[0]->Word(), "one");
        EXPECT_EQ(generator.Files()[0]->PauseAfterFile(), c.Pause);
        for (int i = 0; i < c.Silences.size(); ++i) {
            const TMP3FileItem& item = *generator.Files()[size_t(i + 1)];
            EXPECT_EQ(item.FileName(), dir.Mp3(c.Silences[i])) << "silences lie beside the recording";
            EXPECT_EQ(item.Word(), "#PAUSE#");
            EXPECT_EQ(item.PauseAfterFile(), c.Pause);
            EXPECT_EQ(item.Duration(), 0.0);
        }
    }
}

// AddFile returns false and adds nothing, neither the recording nor the silence for its 5 s pause.
// With a log set, it writes one timestamped line naming the word and the path.
TEST(Generator, MissingRecordingIsLoggedAndLeftOutWithItsPause)
{
    QStringList log;
    TMP3Generator generator;
    generator.SetLog([&](const QString& ALine) { log << ALine; });
    EXPECT_FALSE(generator.AddFile("/no/such/dir/x.mp3", 5, "słowo"));
    EXPECT_TRUE(generator.Files().empty());
    ASSERT_EQ(log.size(), 1);
    const QRegularExpression line(
        R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] "słowo" -> Nie istnieje plik źródłowy: /no/such/dir/x\.mp3$)");
    EXPECT_TRUE(line.match(log[0]).hasMatch()) << log[0].toStdString();

    TMP3Generator silent; // without a log a missing file is skipped quietly
    EXPECT_FALSE(silent.AddFile("/no/such/dir/x.mp3", 0, "x"));
}

// The format is minutes:seconds.milliseconds, and a negative time is shown as zero. For example,
// 3723456 ms is 62 min, 3 s and 456 ms, which gives "62:03.456".
TEST(Generator, LRCTimeFormat)
{
    struct TCase {
        qint64 Ms;
        const char* Text;
    };
    const TCase cases[] = {{0, "00:00.000"},
                           {-40, "00:00.000"},
                           {5500, "00:05.500"},
                           {59999, "00:59.999"},
                           {60000, "01:00.000"},
                           {3599999, "59:59.999"},
                           // Past an hour the minutes go on instead of starting again from 00.
                           {3600000, "60:00.000"},
                           {3723456, "62:03.456"}};
    for (const TCase& c : cases)
        EXPECT_EQ(TMP3Generator::FormatLRCTime(c.Ms), c.Text) << c.Ms;
}

// The last extension is replaced, or one is added when there is none; the dot in "/out.d" is part
// of a folder name and is left alone.
TEST(Generator, CompanionNamesAndPauseFiles)
{
    TMP3Generator generator;
    generator.SetFileNameMP3("/out/lesson.mp3");
    EXPECT_EQ(generator.FileNameLRC(), "/out/lesson.lrc");
    EXPECT_EQ(generator.FileNameTXT(), "/out/lesson.txt");
    generator.SetFileNameMP3("/out.d/lesson");
    EXPECT_EQ(generator.FileNameLRC(), "/out.d/lesson.lrc");
    EXPECT_EQ(generator.FileNameTXT(), "/out.d/lesson.txt");

    // Base names from 000001s.mp3 to 000010s.mp3 count as pauses in any folder. Above ten, zero, a
    // capital S, a folder with such a name or a name without "s" do not.
    for (const char* name : {"000001s.mp3", "/a/000009s.mp3", "/a/b/000010s.mp3"})
        EXPECT_TRUE(TMP3Generator::IsPauseFile(name)) << name;
    for (const char* name :
         {"000011s.mp3", "/a/000000s.mp3", "/a/000001S.mp3", "/000001s.mp3/x.mp3", "000123.mp3"})
        EXPECT_FALSE(TMP3Generator::IsPauseFile(name)) << name;
}

// A lesson of mixed recordings: an intro with a tag and an Info header, VBR words, CBR words with
// and without Info headers, a word with an ID3v1 block, silences.
struct TGeneratedLesson {
    // The AddFile calls have pauses 3, 1, 2, 2, 1, 3, 0 and 0. That gives 8 recordings plus 6
    // silences, the 14 items the tests expect. Log and Progress collect what the callbacks report
    // during Generate.
    TLessonDir Dir;
    QStringList Log;
    QList<QPair<int, int>> Progress;
    TMP3Generator Generator;

    TGeneratedLesson()
    {
        Generator.SetLog([this](const QString& ALine) { Log << ALine; });
        Generator.SetOnProgress([this](int AStep, int ATotal) { Progress.append({AStep, ATotal}); });
        Generator.SetID3_Title("Vokary mp3 aktywny trening");
        Generator.SetID3_Artist("Morvin www.lernado.example");
        Generator.SetID3_Album("Kurs – żółw");
        Generator.SetID3_Genre("Languages");
        Generator.SetID3_Year("2012");
        Generator.SetFileNameMP3(Dir.Out("lesson.mp3"));
        Generator.SetGenerateLRC(true);
        Generator.SetGenerateTXT(true);
        Generator.AddFile(Dir.Mp3("000123.mp3"), 3, "Intro");
        Generator.AddFile(Dir.Mp3("w1.mp3"), 1, "apple");
        Generator.AddFile(Dir.Mp3("t1.mp3"), 2, "jabłko");
        Generator.AddFile(Dir.Mp3("s1.mp3"), 2, "An apple a day.");
        Generator.AddFile(Dir.Mp3("w2.mp3"), 1, "pear");
        Generator.AddFile(Dir.Mp3("t2.mp3"), 3, "gruszka");
        Generator.AddFile(Dir.Mp3("w1.mp3"), 0, "apple");
        Generator.AddFile(Dir.Mp3("100123.mp3"), 0, "Outro");
        Generator.Generate();
    }
};

TEST(Generator, JoinsTagsAndWritesCompanions)
{
    TGeneratedLesson lesson;
    const auto& files = lesson.Generator.Files();
    ASSERT_EQ(files.size(), 14u);

    // Progress before every item, counted from 0.
    ASSERT_EQ(lesson.Progress.size(), 14);
    // One call per item, from (0, 14) up to (13, 14); an empty log means every recording and
    // silence was found.
    EXPECT_EQ(lesson.Progress.first(), qMakePair(0, 14));
    EXPECT_EQ(lesson.Progress.last(), qMakePair(13, 14));
    EXPECT_TRUE(lesson.Log.isEmpty());

    // Durations from the analysis; the silence of 1 s measures about a second.
    for (const auto& item : files)
        EXPECT_GT(item->Duration(), 0.3) << item->FileName().toStdString();

    // The LRC: BOM, CR LF, one line per recording with its start in the joined stream.
    const QByteArray lrc = ReadFileBytes(lesson.Dir.Out("lesson.lrc"));
    ASSERT_TRUE(lrc.startsWith("\xEF\xBB\xBF"));
    ASSERT_TRUE(lrc.endsWith("\r\n"));
    const QStringList lines = QString::fromUtf8(lrc.mid(3)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "[00:00.000]Intro");
    // Start times add up the play time of every item, silences included, but only recordings get a
    // line; each time is floored to whole milliseconds before formatting.
    double time = 0;
    int line = 0;
    for (const auto& item : files) {
        if (!TMP3Generator::IsPauseFile(item->FileName())) {
            EXPECT_EQ(lines[line++],
                      QString("[%1]%2").arg(TMP3Generator::FormatLRCTime(qint64(std::floor(time * 1000))),
                                            item->Word()));
        }
        time += item->PlayTime();
    }
    // The first 11 characters are the "[mm:ss.mmm]" stamp, so the sentence text must follow it
    // directly.
    EXPECT_EQ(lines[3], lines[3].left(11) + "An apple a day.");

    const QByteArray txt = ReadFileBytes(lesson.Dir.Out("lesson.txt"));
    EXPECT_EQ(
        txt,
        QByteArray("\xEF\xBB\xBF") +
            QString("Intro\r\napple\r\njabłko\r\nAn apple a day.\r\npear\r\ngruszka\r\napple\r\nOutro\r\n")
                .toUtf8());

    // The audio is the byte-for-byte join: after the new tag, every source's bytes follow in order,
    // the first one from its first frame on (its old tag is replaced), only the header frame
    // rewritten.
    const QByteArray joined = ReadFileBytes(lesson.Dir.Out("lesson.mp3"));
    TID3v2Tag tag;
    QFile file(lesson.Dir.Out("lesson.mp3"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_EQ(tag.ReadFromStream(&file), MP3ERR_None);
    EXPECT_EQ(tag.Title(), "Vokary mp3 aktywny trening");
    EXPECT_EQ(tag.Album(), "Kurs – żółw");
    QByteArray expected;
    // Every item after the first is expected as whole files in order, so the join must end with
    // their bytes unchanged.
    for (size_t i = 1; i < files.size(); ++i)
        expected += ReadFileBytes(files[i]->FileName());
    EXPECT_TRUE(joined.endsWith(expected)) << "every later recording is joined unchanged";
    const QByteArray intro = ReadFileBytes(files[0]->FileName());
    // The first frame sync of the intro marks where its audio starts, after its tag.
    const qsizetype introAudio = intro.indexOf("\xFF\xF3");
    ASSERT_GT(introAudio, 0);
    const TJoinedPart introPart = WalkJoinedPart(intro, introAudio, intro.size() - 128);
    ASSERT_TRUE(introPart.HasHeaderFrame);
    const QByteArray joinedIntro = joined.left(joined.size() - expected.size());
    // Everything after the intro's header frame must be copied unchanged; only the header frame
    // itself may differ in the join.
    const qsizetype afterHeader = introAudio + introPart.HeaderFrameSize;
    EXPECT_EQ(joinedIntro.right(intro.size() - afterHeader), intro.mid(afterHeader))
        << "the intro's audio after its header frame is unchanged";
}

TEST(Generator, LRCTimesMatchTheDecodedStream)
{
    TGeneratedLesson lesson;
    // mpg123 plays every frame of the join; the sum of the items' play times is where the stream
    // ends, and each line's time is the sum before it. A frame too many or too few per item
    // would put the end off by 26 ms per item.
    double total = 0;
    for (const auto& item : lesson.Generator.Files())
        total += item->PlayTime();
    const double decoded = DecodedSeconds(lesson.Dir.Out("lesson.mp3"));
    // The 0.027 s tolerance allows at most one frame of difference over the whole join.
    EXPECT_NEAR(total, decoded, 0.027) << "one frame at most";
}

TEST(Generator, PlayersReportTheWholeLength)
{
    TGeneratedLesson lesson;
    const QString out = lesson.Dir.Out("lesson.mp3");
    const double decoded = DecodedSeconds(out);
    // A decoded length above 15 s shows that mpg123 ran and that the join holds all its parts
    // before the reported length is compared.
    ASSERT_GT(decoded, 15.0);
    ExpectReportedLength(out, decoded);
}

// One intro and four rounds of four recordings, each followed by a 1 to 3 s silence.
TEST(Generator, PlayersReportTheWholeLengthWithoutAHeaderInTheFirstRecording)
{
    // The first recording is plain CBR audio without an Info header; what follows has other bit
    // rates, so a length estimated from the first frame's bit rate and the file size is far off.
    TLessonDir dir;
    TMP3Generator generator;
    generator.SetFileNameMP3(dir.Out("lesson.mp3"));
    generator.SetGenerateLRC(true);
    generator.AddFile(dir.Mp3("100123.mp3"), 1, "Intro");
    for (int i = 0; i < 4; ++i) {
        generator.AddFile(dir.Mp3("w1.mp3"), 2, "apple");
        generator.AddFile(dir.Mp3("t1.mp3"), 1, "jabłko");
        generator.AddFile(dir.Mp3("s1.mp3"), 3, "An apple a day.");
        generator.AddFile(dir.Mp3("t2.mp3"), 1, "gruszka");
    }
    generator.Generate();
    const QString out = dir.Out("lesson.mp3");
    const double decoded = DecodedSeconds(out);
    ASSERT_GT(decoded, 30.0);
    double total = 0;
    for (const auto& item : generator.Files())
        total += item->PlayTime();
    // Here the sum of play times must agree with the decoded stream to within a millisecond.
    EXPECT_NEAR(total, decoded, 0.001) << "the LRC times still follow the decoded stream";
    ExpectReportedLength(out, decoded);
}

TEST(Generator, MissingSilenceStopsWithoutTouchingAnEarlierFile)
{
    TLessonDir dir;
    const QString target = dir.Out("lesson.mp3");
    WriteFileBytes(target, "earlier recording");
    WriteFileBytes(dir.Out("lesson.lrc"), "earlier lyrics");
    TMP3Generator generator;
    generator.SetFileNameMP3(target);
    generator.SetGenerateLRC(true);
    // Generate throws an ELernadoError that names the missing silence file.
    generator.AddFile(dir.Mp3("w1.mp3"), 7, "apple"); // there is no 000007s.mp3
    try {
        generator.Generate();
        FAIL() << "no error";
    } catch (const ELernadoError& error) {
        EXPECT_TRUE(error.Message().contains("000007s.mp3")) << error.Message().toStdString();
    }
    EXPECT_EQ(ReadFileBytes(target), QByteArray("earlier recording"));
    EXPECT_EQ(ReadFileBytes(dir.Out("lesson.lrc")), QByteArray("earlier lyrics"));
    // Listing only files skips the mp3 folder, so the two earlier files must be all that remains.
    EXPECT_EQ(QDir(dir.Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no temporary file left";
}

// A target named like a companion that would be written is refused. A target named lesson.lrc is
// allowed when only TXT is wanted. A folder standing where a wanted companion goes fails the run
// and leaves every other file as it was; if that companion is not wanted, the run succeeds.
TEST(Generator, CompanionsNeverReplaceTheRecordingOrHalfReplaceTheOldOnes)
{
    TLessonDir dir;
    struct TCase {
        const char* Target;
        bool LRC, TXT;
        const char* InTheWay; // a folder of this name
        const char* Error;    // empty: generated
    };
    const TCase cases[] = {
        {"lesson.lrc", true, false, "", "rozszerzenia pliku LRC ani TXT"},
        {"lesson.txt", false, true, "", "rozszerzenia pliku LRC ani TXT"},
        {"lesson.lrc", false, true, "", ""}, // no LRC wanted: the name is free
        {"lesson.mp3", true, true, "lesson.txt", "lesson.txt: to jest folder"},
        {"lesson.mp3", true, false, "lesson.txt", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Target) + " " + c.InTheWay);
        QTemporaryDir out;
        for (const char* name : {"lesson.mp3", "lesson.lrc", "lesson.txt"}) {
            if (QString(c.InTheWay) == name)
                QDir().mkpath(out.filePath(name));
            else
                WriteFileBytes(out.filePath(name), QByteArray("earlier ") + name);
        }
        TMP3Generator generator;
        generator.SetFileNameMP3(out.filePath(c.Target));
        generator.SetGenerateLRC(c.LRC);
        generator.SetGenerateTXT(c.TXT);
        generator.AddFile(dir.Mp3("w1.mp3"), 1, "apple");
        QString error;
        try {
            generator.Generate();
        } catch (const ELernadoError& e) {
            error = e.Message();
        }
        // A non-empty Error text marks the cases that must fail.
        if (*c.Error) {
            EXPECT_TRUE(error.contains(c.Error)) << error.toStdString();
            for (const char* name : {"lesson.mp3", "lesson.lrc", "lesson.txt"}) {
                if (QString(c.InTheWay) != name) {
                    EXPECT_EQ(ReadFileBytes(out.filePath(name)), QByteArray("earlier ") + name) << name;
                }
            }
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            // A recording written by the generator starts with its new ID3v2 tag.
            EXPECT_TRUE(ReadFileBytes(out.filePath(c.Target)).startsWith("ID3")) << "the recording";
        }
        // The three names, whether files or the folder, must be the only entries, so no temporary
        // file may remain.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
                  3)
            << "no temporary file left";
    }
}

TEST(Generator, UnwritableFolderIsAnError)
{
    // Root can write into a folder without write permission, so the test cannot fail there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TLessonDir dir;
    QDir().mkpath(dir.Out("locked"));
    ::chmod(QFile::encodeName(dir.Out("locked")).constData(), 0500);
    TMP3Generator generator;
    generator.SetFileNameMP3(dir.Out("locked/lesson.mp3"));
    generator.AddFile(dir.Mp3("w1.mp3"), 0, "apple");
    EXPECT_THROW(generator.Generate(), ELernadoError);
    ::chmod(QFile::encodeName(dir.Out("locked")).constData(), 0700);
}

// The generator does not create missing folders on the target's path.
TEST(Generator, MissingFolderIsAnError)
{
    TLessonDir dir;
    TMP3Generator generator;
    generator.SetFileNameMP3(dir.Out("no/such/folder/lesson.mp3"));
    generator.AddFile(dir.Mp3("w1.mp3"), 0, "apple");
    EXPECT_THROW(generator.Generate(), ELernadoError);
}

TEST(JoinedAudio, HeaderFrameDescribesTheWholeJoin)
{
    // t1.mp3 starts directly with its header frame, so the walk begins at offset 0.
    QByteArray frame = ReadFileBytes(Fixture("t1.mp3"));
    const TJoinedPart part = WalkJoinedPart(frame, 0, frame.size());
    ASSERT_TRUE(part.HasHeaderFrame);
    EXPECT_EQ(part.BitRates, QSet<int>{64});
    frame.truncate(part.HeaderFrameSize);
    // Writes 1234 frames and 56789 bytes into the Xing header; passing false gives the "Xing"
    // marker, and passing true gives "Info" further down.
    ASSERT_TRUE(DescribeWholeJoin(frame, 1234, 56789, false));
    const qsizetype xing = frame.indexOf("Xing");
    ASSERT_GT(xing, 0);
    auto be32 = [&](qsizetype AAt) {
        return (uint8_t(frame[AAt]) << 24) | (uint8_t(frame[AAt + 1]) << 16) |
               (uint8_t(frame[AAt + 2]) << 8) | uint8_t(frame[AAt + 3]);
    };
    // Flags 0x0F mark the frame count, byte count, seek table and quality fields as present,
    // followed by the two counts and the 100-entry table.
    EXPECT_EQ(be32(xing + 4), 0x0Fu);
    EXPECT_EQ(be32(xing + 8), 1234u);
    EXPECT_EQ(be32(xing + 12), 56789u);
    // In a linear table, entry 50 is 50 × 256 / 100 = 128.
    EXPECT_EQ(uint8_t(frame[xing + 16 + 50]), 128) << "a linear seek table";
    EXPECT_EQ(frame.indexOf("LAME"), -1) << "the first recording's LAME tag is gone";
    ASSERT_TRUE(DescribeWholeJoin(frame, 1, 1, true));
    EXPECT_GT(frame.indexOf("Info"), 0);

    QByteArray audio = ReadFileBytes(Fixture("100123.mp3"));
    audio.truncate(200);
    // A frame without a Xing or Info header is refused and not changed.
    EXPECT_FALSE(DescribeWholeJoin(audio, 1, 1, true)) << "a plain audio frame is left alone";
}

// MakeHeaderFrame builds an empty frame from the first audio frame's 4-byte header, choosing the
// smallest bit rate whose frame holds a Xing header. A Layer III frame takes 144 × bit rate /
// sample rate bytes for MPEG 1 and 72 × bit rate / sample rate bytes otherwise. So 72 × 48000 /
// 22050 and 144 × 48000 / 44100 both round down to 156, and 72 × 16000 / 8000 is 144.
TEST(JoinedAudio, MadeHeaderFrameHasTheFormatOfTheAudio)
{
    struct TCase {
        const char* File;
        int Length; // the smallest frame that holds a Xing header
    };
    // A Xing header needs 120 bytes after the side information: 133 bytes for MPEG 2 mono,
    // 156 for MPEG 1 stereo.
    const TCase cases[] = {{"lesson/w2.mp3", 156},                   // 22050 Hz mono: 48 kbit/s
                           {"mp3/cbr_mpeg1_stereo_noinfo.mp3", 156}, // 44100 Hz stereo: 48 kbit/s
                           {"mp3/cbr_mpeg25_mono_8k.mp3", 144}};     // 8000 Hz mono: 16 kbit/s
    for (const TCase& c : cases) {
        const QByteArray data = ReadFileBytes(TestDataDir() + "/" + c.File);
        const TJoinedPart audio = WalkJoinedPart(data, 0, data.size() - 128);
        ASSERT_FALSE(audio.HasHeaderFrame) << c.File;
        ASSERT_GE(audio.FirstFrameOffset, 0);
        QByteArray frame = MakeHeaderFrame(data.mid(audio.FirstFrameOffset, 4));
        EXPECT_EQ(frame.size(), c.Length) << c.File;
        ASSERT_TRUE(DescribeWholeJoin(frame, 77, 9999, false));
        const TJoinedPart made = WalkJoinedPart(frame, 0, frame.size());
        EXPECT_TRUE(made.HasHeaderFrame);
        EXPECT_EQ(made.Frames, 1);
        EXPECT_DOUBLE_EQ(made.HeaderFrameSeconds, audio.Seconds / double(audio.Frames))
            << "same sample rate and layer";
        // The lowest bit of the second byte set means the made frame carries no CRC, whatever the
        // source frame had.
        EXPECT_EQ(frame.mid(1, 1), QByteArray(1, char(data[audio.FirstFrameOffset + 1] | 1))) << "no CRC";
        EXPECT_EQ(uint8_t(frame[3]), uint8_t(data[audio.FirstFrameOffset + 3])) << "same channel mode";
    }
    // Input that is not a Layer III frame header, or is too short to be a header, gives an empty
    // result.
    EXPECT_TRUE(MakeHeaderFrame("\xFF\xFD\x90\x00").isEmpty()) << "not Layer III";
    EXPECT_TRUE(MakeHeaderFrame("ID3").isEmpty());
}
