// lernado-tool id3 set and show for comments, lyrics, user texts and URLs, pictures, ratings and
// private frames, checked through show --json and against mutagen.
#include "support/TestCourse.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Audio()
{
    return FakeMpegAudio(29);
}

// 8 bytes from hex plus 16 from the string, which is given with its length because it holds a zero
// byte. That makes 24 bytes, the picture_size in AllFrames.
const QByteArray Png = QByteArray::fromHex("89504E470D0A1A0A") + QByteArray("picture bytes \xff\x00", 16);

// One line per frame from show --json, with the fields of its kind.
QStringList Summary(const QJsonObject& AShown)
{
    // Keys are tried in one fixed order, and only those a frame has are added, so each line
    // follows the field order MutagenSummary prints for that frame ID. toVariant().toString()
    // turns numbers such as rating into text.
    QStringList lines;
    for (const QJsonValue& value : AShown["frames"].toArray()) {
        const QJsonObject frame = value.toObject();
        QStringList fields{frame["id"].toString()};
        for (const char* key : {"language", "content_description", "text", "url", "mime", "picture_type",
                                "picture_size", "rater", "rating", "counter", "owner", "data_hex"}) {
            if (frame.contains(QLatin1String(key)))
                fields << frame[QLatin1String(key)].toVariant().toString();
        }
        lines << fields.join('|');
    }
    return lines;
}

// mutagen's view of the same frames, in the same line format.
const char MutagenSummary[] = R"(
import sys
from mutagen.id3 import ID3
for f in ID3(sys.argv[1]).values():
    i = f.FrameID
    if i in ("COMM", "USLT"): p = [f.lang, f.desc, str(f)]
    elif i == "TXXX": p = [f.desc, str(f)]
    elif i == "WXXX": p = [f.desc, f.url]
    elif i == "APIC": p = [f.desc, f.mime, str(int(f.type)), str(len(f.data))]
    elif i == "POPM": p = [f.email, str(f.rating), str(getattr(f, "count", 0))]
    elif i == "PRIV": p = [f.owner, f.data.hex()]
    else: p = [str(f)]
    print("|".join([i] + p))
)";

class ToolId3Families : public ::testing::Test {
protected:
    // The tag writer's temporary files go into the test's folder, for this test only.
    std::unique_ptr<TPrivateTempDir> FTemp;

    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath(QStringLiteral("lesson.mp3"));
        FPicture = FDir.filePath(QStringLiteral("cover.bin"));
        FPrivate = FDir.filePath(QStringLiteral("private.bin"));
        WriteFileBytes(FPicture, Png);
        // Seven bytes starting with a zero byte, hence the explicit length; they reappear
        // hex-encoded in AllFrames' PRIV line.
        WriteFileBytes(FPrivate, QByteArray("\x00\x01owned", 7));
        FTemp = std::make_unique<TPrivateTempDir>(FDir.path());
    }

    int Tool(const QStringList& AArguments)
    {
        FOut.clear();
        FErr.clear();
        return RunProgram(ToolPath(), QStringList{QStringLiteral("id3")} + AArguments, &FOut, &FErr);
    }

    int Set(const QStringList& AOptions)
    {
        // Every option list is applied to lesson.mp3 through "id3 set".
        return Tool(QStringList{QStringLiteral("set"), FFile} + AOptions);
    }

    QJsonObject Show()
    {
        EXPECT_EQ(Tool({QStringLiteral("show"), QStringLiteral("--json"), FFile}), 0) << FErr.toStdString();
        return QJsonDocument::fromJson(FOut.toUtf8()).object();
    }

    // Every family once, in a fresh 2.3 tag.
    void SetAll()
    {
        // Starts from untagged audio, so every call yields the same tag.
        WriteFileBytes(FFile, Audio());
        // A comment value is language:description:text, and a picture value is
        // path:type:description. The picture's description "okładka: tył" keeps its own colon, so
        // only the first two colons split. ASSERT here returns only from SetAll, not from the test
        // that called it.
        ASSERT_EQ(Set({"--comment", "pol:opis:Komentarz ż", "--comment", "deu::Hallo", "--lyrics",
                       "eng:zwrotka:la la", "--user-text", "poziom=A1 – start", "--user-url",
                       "strona=http://x.org/", "--picture", FPicture + ":4:okładka: tył", "--rating", "200",
                       "--play-counter", "77", "--private", "org.example=" + FPrivate}),
                  0)
            << FErr.toStdString();
    }

    QTemporaryDir FDir;
    QString FFile;
    QString FPicture;
    QString FPrivate;
    QString FOut;
    QString FErr;
};

// The frame lines expected after SetAll, in written order. POPM's rater is filled in by the tool,
// since no option sets it. APIC's 4 and 24 are the given type and Png's size, and PRIV's hex is
// the seven bytes of private.bin.
const QStringList AllFrames = {
    "COMM|pol|opis|Komentarz ż", "COMM|deu||Hallo",
    "USLT|eng|zwrotka|la la",    "TXXX|poziom|A1 – start",
    "WXXX|strona|http://x.org/", "APIC|okładka: tył|image/png|4|24",
    "POPM|Lernado|200|77",       "PRIV|org.example|00016f776e6564",
};

TEST_F(ToolId3Families, SetThenShowEveryFamily)
{
    struct TRow {
        const char* Name;
        QStringList Options;
        QStringList After;
    };
    // In "replace", the frame with the same language and description, or the same picture
    // description, is swapped in place. In "empty values delete", "*::" matches any language but
    // only the empty description, so the pol/opis comment stays and the deu one goes, while "*:*:"
    // and ":0:*" remove all lyrics and pictures. A language of "de" adds a new eng comment at the
    // end. POPM stays while its counter is not 0. An empty picture type gives 3, and a file of
    // unknown kind gives application/octet-stream.
    const TRow rows[] = {
        {"nothing more", {}, AllFrames},
        {"replace keeps the other frames",
         {"--comment", "pol:opis:nowy", "--picture", FPicture + ":3:okładka: tył"},
         {"COMM|pol|opis|nowy", AllFrames[1], AllFrames[2], AllFrames[3], AllFrames[4],
          "APIC|okładka: tył|image/png|3|24", AllFrames[6], AllFrames[7]}},
        {"empty values delete",
         {"--comment", "*::", "--lyrics", "*:*:", "--user-text", "poziom=", "--user-url",
          "strona=", "--picture", ":0:*", "--private", "org.example="},
         {AllFrames[0], AllFrames[6]}},
        {"a two-letter language means eng",
         {"--comment", "de::English"},
         AllFrames + QStringList{"COMM|eng||English"}},
        {"rating 0 keeps a counted frame",
         {"--rating", "0"},
         {AllFrames[0], AllFrames[1], AllFrames[2], AllFrames[3], AllFrames[4], AllFrames[5],
          "POPM|Lernado|0|77", AllFrames[7]}},
        {"rating and counter 0 delete",
         {"--rating", "0", "--play-counter", "0"},
         {AllFrames[0], AllFrames[1], AllFrames[2], AllFrames[3], AllFrames[4], AllFrames[5], AllFrames[7]}},
        {"a file of unknown kind",
         {"--picture", FPrivate + "::inny"},
         AllFrames + QStringList{"APIC|inny|application/octet-stream|3|7"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row begins again from the full tag.
        SetAll();
        ASSERT_EQ(Set(row.Options), 0) << FErr.toStdString();
        const QJsonObject shown = Show();
        EXPECT_EQ(Summary(shown), row.After);
    }
}

TEST_F(ToolId3Families, ShowReportsTheTagProperties)
{
    SetAll();
    const QJsonObject properties = Show()["properties"].toObject();
    // The expected comment is the deu frame's, the one with an empty description. Lyrics stays
    // empty although a USLT frame exists, because its description is not empty.
    EXPECT_EQ(properties["comment"].toString(), QStringLiteral("Hallo"));
    EXPECT_EQ(properties["lyrics"].toString(), QString());
    EXPECT_EQ(properties["rating"].toInt(), 200);
    EXPECT_EQ(properties["play_counter"].toInteger(), 77);
    // The text form lists the decoded fields too.
    ASSERT_EQ(Tool({QStringLiteral("show"), FFile}), 0);
    EXPECT_TRUE(FOut.contains(QStringLiteral("rater: Lernado")));
    EXPECT_TRUE(FOut.contains(QStringLiteral("content_description: okładka: tył")));
}

TEST_F(ToolId3Families, MutagenReadsWhatSetWrote)
{
    // An empty result means no interpreter with mutagen, and the test is skipped.
    const QString python = MutagenPython();
    if (python.isEmpty())
        GTEST_SKIP() << "no Python with mutagen";
    SetAll();
    QString out;
    ASSERT_EQ(RunProgram(python, {QStringLiteral("-c"), QString::fromLatin1(MutagenSummary), FFile}, &out),
              0);
    // Empty pieces are dropped, so the trailing newline adds no line.
    EXPECT_EQ(out.split('\n', Qt::SkipEmptyParts), AllFrames);
    // And show --json tells the same as mutagen, field for field.
    EXPECT_EQ(Summary(Show()), AllFrames);
}

TEST_F(ToolId3Families, BadValuesLeaveTheFileAlone)
{
    struct TRow {
        const char* Name;
        QStringList Options;
        int Status;
    };
    // Status 2 is for values rejected as given, and 1 for named files that cannot be read. 256 is
    // one past the byte range of a rating, and 4294967296 is one past the largest 32-bit counter.
    const TRow rows[] = {
        {"comment without fields", {"--comment", "pol"}, 2},
        {"comment language beyond Latin-1", {"--comment", "żół::x"}, 2},
        {"user text without =", {"--user-text", "poziom"}, 2},
        {"URL beyond Latin-1", {"--user-url", "a=http://ż.pl"}, 2},
        {"rating above 255", {"--rating", "256"}, 2},
        {"negative counter", {"--play-counter", "-1"}, 2},
        {"counter beyond 32 bits", {"--play-counter", "4294967296"}, 2},
        {"picture type not a number", {"--picture", FPicture + ":x"}, 2},
        {"missing picture file", {"--picture", FDir.filePath("none.png")}, 1},
        {"missing private file", {"--private", "o=" + FDir.filePath("none.bin")}, 1},
        {"option without value", {"--lyrics"}, 2},
    };
    // Read once: every row must leave these exact bytes and print something on stderr.
    SetAll();
    const QByteArray before = ReadFileBytes(FFile);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Set(row.Options), row.Status);
        EXPECT_FALSE(FErr.isEmpty());
        EXPECT_EQ(ReadFileBytes(FFile), before);
    }
}

} // namespace
