// lernado-tool course build, end to end with espeak-ng and LAME; ffprobe measures the results.
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Three cards in two groups, each row testing a CSV rule that BuildsACourseTheProgramReads checks.
// The second row leaves its group name empty and still lands in group 1, and its comment is quoted
// with doubled inner quotes. The third row begins its word with a dash and has a sentence
// translation but no sentence.
const QByteArray Course = "group id,group name,word,translation,sentence,sentence translation,comment\n"
                          "1,Dom,house,dom,It is a big house.,To duży dom.,\n"
                          "1,,window,okno,,,\"Liczba mnoga: windows; \"\"okna\"\".\"\n"
                          "2,Zdrowie – „ciało”,-tooth,ząb,,Boli mnie ząb.,Liczba mnoga: teeth.\n";

// Low bit rate keeps the test quick; the format checks below use these values.
const QStringList FormatArguments{QStringLiteral("--bitrate"), QStringLiteral("32"),
                                  QStringLiteral("--samplerate"), QStringLiteral("22050")};

// What ffprobe reports for the first stream of a file. A failed run leaves every field empty or
// zero, so the caller's format checks fail instead of passing by default.
struct TProbe {
    QString Codec;
    int SampleRate = 0;
    int Channels = 0;
    int Bitrate = 0;
    int Frames = 0;
};

// Because of -count_frames, ffprobe reads the whole file, so nb_read_frames is a real count; the
// output is JSON. sample_rate, bit_rate and nb_read_frames are read as JSON strings and channels
// as a number, and a field found in the other form reads as 0.
TProbe Probe(const QString& AFileName)
{
    QString out, err;
    const int rc =
        RunProgram(QStringLiteral("ffprobe"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                    QStringLiteral("-show_entries"),
                    QStringLiteral("stream=codec_name,sample_rate,channels,bit_rate,nb_read_frames"),
                    QStringLiteral("-of"), QStringLiteral("json"), AFileName},
                   &out, &err);
    if (rc != 0)
        return {};
    // A missing "streams" key or an empty array gives an empty object here, hence an empty codec
    // and zeros.
    const QJsonObject stream =
        QJsonDocument::fromJson(out.toUtf8()).object()[QStringLiteral("streams")][0].toObject();
    return {stream[QStringLiteral("codec_name")].toString(),
            stream[QStringLiteral("sample_rate")].toString().toInt(),
            stream[QStringLiteral("channels")].toInt(), stream[QStringLiteral("bit_rate")].toString().toInt(),
            stream[QStringLiteral("nb_read_frames")].toString().toInt()};
}

// Runs "course show DIR --json" and returns its parsed output. EXPECT rather than ASSERT lets a
// failed run still return an object, whose missing keys then fail the caller's own checks, with
// the stderr text already printed.
QJsonObject Show(const QString& ADir)
{
    QString out, err;
    EXPECT_EQ(RunProgram(ToolPath(),
                         {QStringLiteral("course"), QStringLiteral("show"), ADir, QStringLiteral("--json")},
                         &out, &err),
              0)
        << err.toStdString();
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// Every build gets FormatArguments right after --out, then AMore, so a case may give an option
// again. FailuresLeaveTheOldCourseAlone passes --bitrate 192 after the 32 here and expects the
// error to name 192 kbit/s, so the later value is the one the tool acts on.
int Build(const QString& ASource, const QString& AOut, const QStringList& AMore, QString* AOutput = nullptr,
          QString* AErrors = nullptr)
{
    return RunProgram(ToolPath(),
                      QStringList{QStringLiteral("course"), QStringLiteral("build"), ASource,
                                  QStringLiteral("--out"), AOut} +
                          FormatArguments + AMore,
                      AOutput, AErrors, 300000);
}

class CourseBuild : public ::testing::Test {
protected:
    // Each test starts from its own temporary folder holding course.csv with Course; the output
    // folder kurs inside it is only named here, not created.
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FSource = FDir.filePath(QStringLiteral("course.csv"));
        FOut = FDir.filePath(QStringLiteral("kurs"));
        WriteFileBytes(FSource, Course);
    }
    // Path of a recording inside the output's mp3 folder.
    QString Mp3(const QString& AName) const { return FOut + QStringLiteral("/mp3/") + AName; }
    QTemporaryDir FDir;
    QString FSource;
    QString FOut;
};

TEST_F(CourseBuild, BuildsACourseTheProgramReads)
{
    QString out, err;
    ASSERT_EQ(Build(FSource, FOut, {QStringLiteral("--title"), QStringLiteral("Kurs próbny")}, &out, &err), 0)
        << err.toStdString();
    // The summary counts what was read from Course: 3 rows, in groups 1 and 2.
    EXPECT_TRUE(out.contains(QStringLiteral("3 fiszek w 2 grupach"))) << out.toStdString();

    const QJsonObject course = Show(FOut);
    const QJsonObject config = course[QStringLiteral("config")].toObject();
    EXPECT_EQ(config[QStringLiteral("version")].toString(), QStringLiteral("2.0"));
    EXPECT_EQ(config[QStringLiteral("title")].toString(), QStringLiteral("Kurs próbny"));
    EXPECT_EQ(config[QStringLiteral("picture")].toString(), QStringLiteral("img/header.png"));
    EXPECT_TRUE(config[QStringLiteral("sentence")].toBool());
    EXPECT_TRUE(config[QStringLiteral("sentence_translation")].toBool());
    // Group 0 comes first, followed by groups 1 and 2 with the names from the CSV; the empty name
    // on row 2 adds no group and does not overwrite "Dom".
    EXPECT_EQ(
        course[QStringLiteral("groups")].toArray(),
        (QJsonArray{QJsonObject{{"id", 0}, {"name", "(wszystko)"}}, QJsonObject{{"id", 1}, {"name", "Dom"}},
                    QJsonObject{{"id", 2}, {"name", "Zdrowie – „ciało”"}}}));
    const QJsonArray cards = course[QStringLiteral("cards")].toArray();
    ASSERT_EQ(cards.size(), 3);
    // Cards keep the CSV order, so index 1 is the window row. Its Id 2 is also the number in its
    // recordings' names, such as 0002_c.mp3 in the rebuild test.
    const QJsonObject window = cards[1].toObject();
    EXPECT_EQ(window[QStringLiteral("Id")].toInt(), 2);
    EXPECT_EQ(window[QStringLiteral("GroupId")].toInt(), 1);
    EXPECT_EQ(window[QStringLiteral("Comment")].toString(),
              QStringLiteral("Liczba mnoga: windows; \"okna\"."));
    EXPECT_EQ(window[QStringLiteral("SentenceOrg")].toString(), QString());
    // An empty sentence still yields a name, just the extension, and the loop below treats ".mp3"
    // as "no recording".
    EXPECT_EQ(window[QStringLiteral("SentenceOrgMP3")].toString(), QStringLiteral(".mp3"));
    const QJsonObject tooth = cards[2].toObject();
    EXPECT_EQ(tooth[QStringLiteral("WordOrg")].toString(), QStringLiteral("-tooth"));
    EXPECT_EQ(tooth[QStringLiteral("SentenceTranslate")].toString(), QStringLiteral("Boli mnie ząb."));

    // Every recording the workbook names exists and is mono MP3 in the chosen format.
    QStringList named;
    for (const QJsonValue& card : cards)
        for (const char* field :
             {"WordOrgMP3", "WordTranslateMP3", "SentenceOrgMP3", "SentenceTranslateMP3", "CommentMP3"}) {
            const QString name = card.toObject()[QLatin1String(field)].toString();
            if (name != QLatin1String(".mp3"))
                named << name;
        }
    // 11 is the sum of three cards. The house card has 4 (word, translation, sentence, sentence
    // translation), the window card 3 (word, translation, comment) and the tooth card 4 (word,
    // translation, sentence translation, comment).
    EXPECT_EQ(named.size(), 11);
    // Two more recordings the workbook does not name; the generate tests log them as Intro and
    // Outro.
    named << QStringLiteral("000123.mp3") << QStringLiteral("100123.mp3");
    for (const QString& name : named) {
        SCOPED_TRACE(name.toStdString());
        const TProbe probe = Probe(Mp3(name));
        EXPECT_EQ(probe.Codec, QStringLiteral("mp3"));
        EXPECT_EQ(probe.SampleRate, 22050);
        EXPECT_EQ(probe.Channels, 1);
        // The 32 kbit/s from FormatArguments, reported in bits per second.
        EXPECT_EQ(probe.Bitrate, 32000);
        // Spoken text lasts from a few tenths of a second to a few seconds.
        EXPECT_GT(probe.Frames, 10);
        // One frame is 576 samples, about 26 ms at 22050 Hz, so 10 frames last about 0.26 s and
        // 400 about 10.4 s.
        EXPECT_LT(probe.Frames, 400);
    }
    // The silences measure their whole seconds within half a frame (576 samples at 22050 Hz).
    for (int seconds = 1; seconds <= 10; ++seconds) {
        SCOPED_TRACE(seconds);
        // The file name is the second count padded to six digits: 1 gives 000001s.mp3 and 10 gives
        // 000010s.mp3.
        const TProbe probe = Probe(Mp3(QStringLiteral("%1s.mp3").arg(seconds, 6, 10, QLatin1Char('0'))));
        EXPECT_EQ(probe.Channels, 1);
        // One second is 22050 / 576 ≈ 38.3 frames, and the tolerance is about 0.013 s, so 38
        // frames (0.993 s) pass.
        EXPECT_NEAR(probe.Frames * 576.0 / 22050, seconds, 0.5 * 576 / 22050);
    }
    // A missing file also reports size 0, so this checks both that the picture exists and that it
    // is not empty.
    EXPECT_TRUE(QFileInfo(FOut + QStringLiteral("/img/header.png")).size() > 0);
}

TEST_F(CourseBuild, RebuildKeepsWhatIsUpToDate)
{
    ASSERT_EQ(Build(FSource, FOut, {}), 0);
    // The time stamp shows whether the next build rewrites db.dat at all.
    const QDateTime dbTime = QFileInfo(FOut + QStringLiteral("/db.dat")).lastModified();
    // Kept to prove later that only the changed comment is spoken again.
    const QByteArray windowSpeech = ReadFileBytes(Mp3(QStringLiteral("0002_c.mp3")));

    QString out;
    ASSERT_EQ(Build(FSource, FOut, {}, &out), 0);
    // 23 matches the 11 named recordings, the 2 extra ones and the 10 silences checked in the
    // first test.
    EXPECT_TRUE(out.contains(QStringLiteral("Nagrania: 0 nowych, 23 bez zmian, 0 usuniętych")))
        << out.toStdString();
    // Nothing changed, so db.dat must not be written again.
    EXPECT_EQ(QFileInfo(FOut + QStringLiteral("/db.dat")).lastModified(), dbTime);

    // One changed comment, one card gone: that comment is spoken anew, the last card's
    // recordings are removed, the rest stays.
    QByteArray changed = Course;
    // Only the window card's comment text changes.
    changed.replace("Liczba mnoga: windows", "Liczba mnoga: the windows");
    // Cuts Course just before the tooth row, the only card of group 2.
    changed.truncate(changed.lastIndexOf("2,Zdrowie"));
    WriteFileBytes(FSource, changed);
    ASSERT_EQ(Build(FSource, FOut, {}, &out), 0);
    // The changed comment is the 1 new recording, and the tooth card's 4 recordings are removed,
    // so 23 − 1 − 4 = 18 stay.
    EXPECT_TRUE(out.contains(QStringLiteral("Nagrania: 1 nowych, 18 bez zmian, 4 usuniętych")))
        << out.toStdString();
    EXPECT_NE(ReadFileBytes(Mp3(QStringLiteral("0002_c.mp3"))), windowSpeech);
    EXPECT_FALSE(QFileInfo::exists(Mp3(QStringLiteral("0003_w.mp3"))));
    EXPECT_EQ(Show(FOut)[QStringLiteral("cards")].toArray().size(), 2);

    // A recording damaged or deleted since is made again.
    ASSERT_TRUE(QFile::remove(Mp3(QStringLiteral("0001_s.mp3"))));
    WriteFileBytes(Mp3(QStringLiteral("0001_w.mp3")), "broken");
    ASSERT_EQ(Build(FSource, FOut, {}, &out), 0);
    // One deleted and one damaged recording give 2 new ones: a file that exists but holds no valid
    // audio is remade too.
    EXPECT_TRUE(out.contains(QStringLiteral("Nagrania: 2 nowych"))) << out.toStdString();
    EXPECT_EQ(Probe(Mp3(QStringLiteral("0001_w.mp3"))).Codec, QStringLiteral("mp3"));
}

TEST_F(CourseBuild, FailuresLeaveTheOldCourseAlone)
{
    // First a good build; every failing case below must leave its db.dat byte for byte.
    ASSERT_EQ(Build(FSource, FOut, {}), 0);
    const QByteArray db = ReadFileBytes(FOut + QStringLiteral("/db.dat"));

    struct TCase {
        const char* Name;
        QByteArray Source; // empty: the good course
        QStringList Arguments;
        int Status;
        QStringList Expected;
    };
    // Row numbers count the header as row 1. Row 3 has the group id "x", and row 4 has 10 fields,
    // three more than the header's seven. Status 2 marks rejected options, and status 1 marks
    // failures met while building.
    const TCase cases[] = {
        {"bad rows",
         "id,name,word,t,s,st,c\n1,A,w,,,,\nx,A,w,,,,\n2,B,w,,,,,,,extra\n",
         {},
         1,
         {"wiersz 3: identyfikator grupy „x”", "wiersz 4: 10 kolumn"}},
        {"unknown voice",
         {},
         {QStringLiteral("--foreign-voice"), QStringLiteral("xx-nonexistent")},
         1,
         {"espeak-ng"}},
        {"impossible format", {}, {QStringLiteral("--bitrate"), QStringLiteral("192")}, 1, {"192 kbit/s"}},
        {"missing picture",
         {},
         {QStringLiteral("--picture"), QStringLiteral("/nonexistent/header.png")},
         1,
         {"header.png"}},
        {"unknown option", {}, {QStringLiteral("--colour"), QStringLiteral("blue")}, 2, {"--colour"}},
        {"number expected", {}, {QStringLiteral("--speed"), QStringLiteral("fast")}, 2, {"--speed"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // An empty Source means the good course; otherwise bad.csv is written anew for the case.
        const QString source = c.Source.isEmpty() ? FSource : FDir.filePath(QStringLiteral("bad.csv"));
        if (!c.Source.isEmpty())
            WriteFileBytes(source, c.Source);
        QString out, err;
        EXPECT_EQ(Build(source, FOut, c.Arguments, &out, &err), c.Status) << out.toStdString();
        for (const QString& fragment : c.Expected)
            EXPECT_TRUE(err.contains(fragment)) << err.toStdString();
        // Checked after every case, including the voice, format and picture failures, not only the
        // CSV one.
        EXPECT_EQ(ReadFileBytes(FOut + QStringLiteral("/db.dat")), db);
    }
    // A failed first build leaves no db.dat at all.
    WriteFileBytes(FDir.filePath(QStringLiteral("bad.csv")), "id\n0\n");
    EXPECT_EQ(Build(FDir.filePath(QStringLiteral("bad.csv")), FDir.filePath(QStringLiteral("new")), {}), 1);
    EXPECT_FALSE(QFileInfo::exists(FDir.filePath(QStringLiteral("new/db.dat"))));
}

} // namespace
