// lernado-tool id3: show, set and remove on files, run as the user runs them.
#include "support/TestCourse.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each call builds FakeMpegAudio(31) afresh. The checks compare file tails with a second call, so
// they need it to give the same bytes every time.
QByteArray Audio()
{
    return FakeMpegAudio(31);
}

// A 2.3 tag with a track frame "7" and 40 bytes of padding.
QByteArray TaggedStart()
{
    // The body is given with length 2 because it starts with a zero byte. "\0" and "7" are
    // separate literals so the compiler does not read "\07" as one octal escape.
    return QByteArray::fromHex("49443303000000000034") + QByteArray::fromHex("5452434B000000020000") +
           QByteArray("\0"
                      "7",
                      2) +
           QByteArray(40, '\0');
}

// Each test writes lesson.mp3 in its own temporary folder and runs the tool on it.
class ToolId3 : public ::testing::Test {
protected:
    // The tag writer's temporary files go into the test's folder, for this test only.
    std::unique_ptr<TPrivateTempDir> FTemp;

    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath(QStringLiteral("lesson.mp3"));
        FTemp = std::make_unique<TPrivateTempDir>(FDir.path());
    }

    // Output from an earlier run is cleared first, so every check sees only the latest run's
    // stdout and stderr.
    int Tool(const QStringList& AArguments)
    {
        FOut.clear();
        FErr.clear();
        return RunProgram(ToolPath(), QStringList{QStringLiteral("id3")} + AArguments, &FOut, &FErr);
    }

    // EXPECT rather than ASSERT, so a failed show still returns a parsed object and the test goes
    // on.
    QJsonObject Show()
    {
        EXPECT_EQ(Tool({QStringLiteral("show"), QStringLiteral("--json"), FFile}), 0) << FErr.toStdString();
        return QJsonDocument::fromJson(FOut.toUtf8()).object();
    }

    QTemporaryDir FDir;
    QString FFile;
    QString FOut;
    QString FErr;
};

TEST_F(ToolId3, SetThenShowThenRemove)
{
    struct TRow {
        const char* Name;
        QByteArray Start;
        QStringList Options;
        QStringList IDs;
        QString Title;
        QString Genre;
        QString Year;
    };
    // IDs is the frame order show must report. In the first row the options begin with --year, yet
    // TYER comes last; " 99 " comes back trimmed and padded to four digits, and "speech" comes
    // back as "Speech". The other rows start from TaggedStart, whose TRCK frame stays first, and
    // an empty --title leaves no TIT2.
    const TRow rows[] = {
        {"all five on an untagged file",
         {},
         {"--year", " 99 ", "--title", "Zażółć gęślą jaźń", "--artist", "Lernado", "--album", "Angielski",
          "--genre", "speech"},
         {"TIT2", "TPE1", "TALB", "TCON", "TYER"},
         QStringLiteral("Zażółć gęślą jaźń"),
         QStringLiteral("Speech"),
         QStringLiteral("0099")},
        {"one text keeps the other frames",
         TaggedStart(),
         {"--title", "Lekcja"},
         {"TRCK", "TIT2"},
         QStringLiteral("Lekcja"),
         QString(),
         QString()},
        {"an empty text deletes its frame",
         TaggedStart(),
         {"--title", "", "--year", "2012"},
         {"TRCK", "TYER"},
         QString(),
         QString(),
         QStringLiteral("2012")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row rewrites the file from scratch, so rows do not depend on each other.
        WriteFileBytes(FFile, row.Start + Audio());
        ASSERT_EQ(Tool(QStringList{QStringLiteral("set"), FFile} + row.Options), 0) << FErr.toStdString();
        // set prints the writer's result code on stdout.
        EXPECT_TRUE(FOut.contains(QStringLiteral("write: MP3ERR_None")));

        const QJsonObject shown = Show();
        EXPECT_EQ(shown["result"].toString(), QStringLiteral("MP3ERR_None"));
        // Major version 3 holds also for the first row, where the file had no tag, so a new tag is
        // written as 2.3.
        EXPECT_EQ(shown["version"].toObject()["major"].toInt(), 3);
        QStringList ids;
        for (const QJsonValue& frame : shown["frames"].toArray())
            ids << frame.toObject()["id"].toString();
        EXPECT_EQ(ids, row.IDs);
        const QJsonObject texts = shown["texts"].toObject();
        EXPECT_EQ(texts["title"].toString(), row.Title);
        EXPECT_EQ(texts["genre"].toString(), row.Genre);
        EXPECT_EQ(texts["year"].toString(), row.Year);
        const QJsonObject first = shown["frames"].toArray().at(0).toObject();
        EXPECT_EQ(first["type"].toString(), QStringLiteral("FT_TextFrame"));
        // Holds in every row, so also for the TRCK frame carried over from TaggedStart.
        EXPECT_TRUE(first["flags"].toObject()["tag_alter_preservation"].toBool());
        const qint64 size = shown["size"].toInteger();
        // show reports the tag's size, and all bytes after it must still be the audio, so set
        // rewrites only the tag in front.
        EXPECT_EQ(ReadFileBytes(FFile).mid(size), Audio());

        // The text form of show, checked for the same result and version.
        EXPECT_EQ(Tool({QStringLiteral("show"), FFile}), 0);
        EXPECT_TRUE(FOut.contains(QStringLiteral("Result: MP3ERR_None")));
        EXPECT_TRUE(FOut.contains(QStringLiteral("version 2.3.0")));

        EXPECT_EQ(Tool({QStringLiteral("remove"), FFile}), 0);
        // remove gives back exactly the audio. show on the untagged file still exits 0, as Show
        // expects, while reporting ID3ERR_NoTag.
        EXPECT_EQ(ReadFileBytes(FFile), Audio());
        EXPECT_EQ(Show()["result"].toString(), QStringLiteral("ID3ERR_NoTag"));
    }
    // Only the writer's own temporary files could have been here, and none is left.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList({"lesson.mp3"}));
}

TEST_F(ToolId3, FailuresAndUsage)
{
    WriteFileBytes(FFile, Audio());
    const QString missing = FDir.filePath(QStringLiteral("missing.mp3"));
    struct TRow {
        QStringList Arguments;
        int Status;
        const char* Error; // on stderr
    };
    // Status 1 rows expect the named error code on stderr, and status 2 rows a usage message.
    // remove on the untagged lesson.mp3 gives ID3ERR_NoTag, and set on the folder path gives
    // MP3ERR_FOpenRW.
    const TRow rows[] = {
        {{"show", missing}, 1, "MP3ERR_NoFile"},
        {{"set", missing, "--title", "x"}, 1, "MP3ERR_NoFile"},
        {{"remove", missing}, 1, "MP3ERR_NoFile"},
        {{"remove", FFile}, 1, "ID3ERR_NoTag"},
        {{"set", FDir.path(), "--title", "x"}, 1, "MP3ERR_FOpenRW"},
        {{"show"}, 2, "Usage"},
        {{"show", "--xml", FFile}, 2, "Usage"},
        {{"set", FFile, "--title"}, 2, "Usage"},
        {{"set", FFile, "--comment", "x"}, 2, "Usage"},
        {{"set", "--title", "x"}, 2, "Usage"},
        {{"remove"}, 2, "Usage"},
        {{"rename", FFile}, 2, "Usage"},
        {{}, 2, "Usage"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Arguments.join(' ').toStdString());
        EXPECT_EQ(Tool(row.Arguments), row.Status);
        EXPECT_TRUE(FErr.contains(QLatin1String(row.Error))) << FErr.toStdString();
    }
    // No row may have changed lesson.mp3, and set on a missing file must not have created it.
    EXPECT_EQ(ReadFileBytes(FFile), Audio());
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ToolId3, ShowsFrameContentsOfEveryKind)
{
    // A 2.3 tag with a comment, a user text, a URL and a compressed frame kept raw.
    auto frame = [](const char* AID, const QByteArray& ABody, char AFormat = 0) {
        // The frame header is the four-letter ID, the body size in four bytes high byte first, a
        // zero flag byte, then AFormat as the second flag byte. A 14-byte body gives size bytes 00
        // 00 00 0E.
        QByteArray bytes(AID);
        const auto size = static_cast<std::uint32_t>(ABody.size());
        for (int shift : {24, 16, 8, 0})
            bytes += static_cast<char>((size >> shift) & 0xFF);
        return bytes + QByteArray(1, '\0') + QByteArray(1, AFormat) + ABody;
    };
    // Explicit lengths keep the zero bytes inside the bodies: 1 + 3 + 4 + 1 + 5 = 14 for COMM and
    // 1 + 5 + 1 + 7 = 14 for TXXX.
    const QByteArray frames = frame("COMM", QByteArray("\0pol"
                                                       "opis\0tekst",
                                                       14)) +
                              frame("TXXX", QByteArray("\0klucz\0"
                                                       "wartosc",
                                                       14)) +
                              frame("WOAR", "http://a") + frame("TIT2", QByteArray("\0\0\0\x09x", 5), '\x80');
    // The two appended bytes carry the frames' size, 7 bits each. The frames take 24 + 24 + 18 +
    // 15 = 81 bytes, giving 0 and 81; from 16384 bytes on, the high byte would pass 0x7F.
    QByteArray tag("ID3\x03\0\0\0\0", 8);
    tag += static_cast<char>(frames.size() >> 7);
    tag += static_cast<char>(frames.size() & 0x7F);
    WriteFileBytes(FFile, tag + frames + Audio());
    const QJsonArray shown = Show()["frames"].toArray();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].toObject()["language"].toString(), QStringLiteral("pol"));
    EXPECT_EQ(shown[0].toObject()["content_description"].toString(), QStringLiteral("opis"));
    EXPECT_EQ(shown[0].toObject()["text"].toString(), QStringLiteral("tekst"));
    EXPECT_EQ(shown[1].toObject()["type"].toString(), QStringLiteral("FT_UserTextFrame"));
    EXPECT_EQ(shown[1].toObject()["text"].toString(), QStringLiteral("wartosc"));
    EXPECT_EQ(shown[2].toObject()["url"].toString(), QStringLiteral("http://a"));
    // The last frame, built with '\x80' as its second flag byte, must be reported as compressed
    // and not parsable, with no text field.
    EXPECT_FALSE(shown[3].toObject()["parsable"].toBool());
    EXPECT_TRUE(shown[3].toObject()["flags"].toObject()["compression"].toBool());
    EXPECT_FALSE(shown[3].toObject().contains(QStringLiteral("text")));
}

} // namespace
