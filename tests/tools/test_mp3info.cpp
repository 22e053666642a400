// lernado-tool mp3info: one line per file, every file processed whatever it holds.
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Joins the name onto the mp3 folder under the test data directory without checking that the file
// exists, so a name like missing.mp3 serves as a path that was never created.
QString Fixture(const char* AName)
{
    return QDir(TestDataDir()).filePath(QStringLiteral("mp3/") + AName);
}

// Splits the tool's output on line feeds and skips empty pieces, so a trailing newline adds no
// object. Each line must parse as JSON on its own; a line that fails is reported but its empty
// object is still appended, so the size check against the file count still lines up.
QList<QJsonObject> JsonLines(const QString& AOut)
{
    QList<QJsonObject> objects;
    for (const QString& line : AOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        objects.append(document.object());
    }
    return objects;
}

// The five inputs are a VBR fixture, a tagged fixture, a zero-byte file, 4000 bytes of 'x' with no
// frame in them, and a path never written. The tool must still exit 0 and answer one line per
// file, in argument order.
TEST(Mp3Info, JsonLinePerFileWithEveryKey)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.mp3");
    WriteFileBytes(empty, QByteArray());
    const QString junk = dir.filePath("junk.mp3");
    WriteFileBytes(junk, QByteArray(4000, 'x'));
    const QStringList files = {Fixture("vbr_mpeg1_mono.mp3"), Fixture("tagged_mpeg1_mono_48k.mp3"), empty,
                               junk, dir.filePath("missing.mp3")};
    QString out;
    ASSERT_EQ(RunProgram(ToolPath(), QStringList{"mp3info", "--json"} + files, &out), 0);
    const QList<QJsonObject> lines = JsonLines(out);
    ASSERT_EQ(lines.size(), files.size());

    // Both lists are sorted before comparing, so key order in the output does not matter, but
    // every line must carry exactly these 16 keys, failed files included.
    const QStringList keys = {"file",    "read",       "valid",        "duration",  "bitrate", "samplerate",
                              "version", "layer",      "channel_mode", "emphasis",  "frames",  "encoder",
                              "vbr",     "vbr_frames", "id3v1",        "id3v2_size"};
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        QStringList actual = lines[i].keys();
        QStringList expected = keys;
        actual.sort();
        expected.sort();
        EXPECT_EQ(actual, expected);
        // The echoed name ties line i to files[i], which the checks by index below rely on.
        EXPECT_EQ(lines[i]["file"].toString(), files[i]);
    }

    const QJsonObject vbr = lines[0];
    EXPECT_TRUE(vbr["read"].toBool());
    EXPECT_TRUE(vbr["valid"].toBool());
    // Duration follows from the frame count: 28 frames of 1152 samples at 44100 Hz is 32256 /
    // 44100 ≈ 0.7314 s, and the 1e-9 tolerance allows no other way of estimating it.
    EXPECT_NEAR(vbr["duration"].toDouble(), 28 * 1152.0 / 44100, 1e-9);
    EXPECT_EQ(vbr["samplerate"].toInt(), 44100);
    EXPECT_EQ(vbr["version"].toString(), "MPEG 1");
    EXPECT_EQ(vbr["layer"].toString(), "Layer III");
    EXPECT_EQ(vbr["channel_mode"].toString(), "Mono");
    EXPECT_EQ(vbr["emphasis"].toString(), "None");
    EXPECT_EQ(vbr["vbr"].toString(), "Xing");
    // The frame count read from the Xing header must agree with the frames actually counted in the
    // file.
    EXPECT_EQ(vbr["vbr_frames"].toInt(), 28);
    EXPECT_EQ(vbr["frames"].toInt(), 28);
    EXPECT_EQ(vbr["encoder"].toString(), "LAME 3.10");
    EXPECT_FALSE(vbr["id3v1"].toBool());
    EXPECT_EQ(vbr["id3v2_size"].toInt(), 0);

    const QJsonObject tagged = lines[1];
    EXPECT_TRUE(tagged["valid"].toBool());
    // A fixed 32 kbit/s and an empty vbr string mark a file without a VBR header; both tags are
    // found, with the ID3v2 block reported as 299 bytes.
    EXPECT_EQ(tagged["bitrate"].toInt(), 32);
    EXPECT_EQ(tagged["vbr"].toString(), "");
    EXPECT_TRUE(tagged["id3v1"].toBool());
    EXPECT_EQ(tagged["id3v2_size"].toInt(), 299);
    EXPECT_NEAR(tagged["duration"].toDouble(), 0.872, 1e-9);

    // Unreadable files answer read false; a file without frames is read but not valid.
    EXPECT_FALSE(lines[2]["read"].toBool());
    EXPECT_TRUE(lines[3]["read"].toBool());
    EXPECT_FALSE(lines[3]["valid"].toBool());
    // A file that is read but holds no frame still fills every field, with an unknown version and
    // a zero duration.
    EXPECT_EQ(lines[3]["version"].toString(), "MPEG ?");
    EXPECT_EQ(lines[3]["duration"].toDouble(), 0);
    // The never-created path behaves like the zero-byte file: read is false.
    EXPECT_FALSE(lines[4]["read"].toBool());
}

TEST(Mp3Info, TextLinePerFile)
{
    // A file name with placeholders in it is printed as it is.
    QTemporaryDir dir;
    // The name holds %1 and %2, so any placeholder formatting applied to the output line would
    // alter it; the check on lines[3] demands it unchanged.
    const QString odd = dir.filePath("%1 %2.mp3");
    WriteFileBytes(odd, ReadFileBytes(Fixture("vbr_mpeg1_mono.mp3")));
    QString out;
    ASSERT_EQ(RunProgram(ToolPath(),
                         {"mp3info", Fixture("cbr_mpeg2_mono_short.mp3"), Fixture("missing.mp3"),
                          Fixture("layer2_mpeg2_mono.mp2"), odd},
                         &out),
              0);
    // Lines follow argument order, and the missing fixture still gets a line beginning with its
    // name and a colon while the exit status stays 0.
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[3].startsWith(odd + ": MPEG 1, Layer III,")) << lines[3].toStdString();
    // 16 kbit/s at 22050 Hz, mono, with a duration of 1.071 s printed to three decimals.
    EXPECT_TRUE(lines[0].contains("MPEG 2, Layer III, 16 kbit/s, 22050 Hz, Mono")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("1.071 s")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(Fixture("missing.mp3") + ": ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains("Layer II")) << lines[2].toStdString();
}

TEST(Mp3Info, UsageErrors)
{
    // Usage errors exit with 2, help exits with 0, and after "--" the text "--json" is taken as a
    // file name; that file is missing, yet the exit status is still 0.
    const struct {
        const char* Name;
        QStringList Arguments;
        int Status;
    } cases[] = {
        {"no file", {"mp3info"}, 2},
        {"only the switch", {"mp3info", "--json"}, 2},
        {"unknown switch", {"mp3info", "--xml", Fixture("vbr_mpeg1_mono.mp3")}, 2},
        {"help", {"mp3info", "--help"}, 0},
        {"a file named like a switch after --", {"mp3info", "--", "--json"}, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        QString out;
        QString err;
        EXPECT_EQ(RunProgram(ToolPath(), row.Arguments, &out, &err), row.Status);
        // The usage text on stderr is required only for the rows that fail with status 2.
        if (row.Status == 2) {
            EXPECT_TRUE(err.contains("Usage: lernado-tool mp3info")) << err.toStdString();
        }
    }
}

} // namespace
