/*
 * Runs lernado-tool as a separate process to exercise its db and course subcommands, checking exit
 * status, stdout, stderr and the files left behind. The statuses follow one scheme: 0 for success,
 * 1 when the input cannot be handled, and 2 for a command line the tool rejects. The db tests
 * round-trip a workbook through encode and decode. The course tests read a test course with
 * "course show" and also check that no lekeltmpDB.dat is left under the path of a TPrivateTempDir.
 */
#include "support/TestCourse.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ToolDb, EncodeThenDecodeGivesTheWorkbookBack)
{
    QTemporaryDir dir;
    const QString workbook = TestDataDir() + "/workbooks/course_v2.xls";
    // The round trip must give back the workbook byte for byte.
    ASSERT_EQ(RunProgram(ToolPath(), {"db", "encode", workbook, dir.filePath("db.dat")}), 0);
    ASSERT_EQ(RunProgram(ToolPath(), {"db", "decode", dir.filePath("db.dat"), dir.filePath("back.xls")}), 0);
    EXPECT_EQ(ReadFileBytes(dir.filePath("back.xls")), ReadFileBytes(workbook));
    // The encoded file must differ from the workbook, so encode is not a plain copy.
    EXPECT_NE(ReadFileBytes(dir.filePath("db.dat")), ReadFileBytes(workbook));
}

TEST(ToolDb, UsageAndFailures)
{
    QTemporaryDir dir;
    QString err;
    // A missing input file is a failure with status 1, not a usage error, and the message on
    // stderr names the file.
    EXPECT_EQ(RunProgram(ToolPath(), {"db", "decode", dir.filePath("none.dat"), dir.filePath("x.xls")},
                         nullptr, &err),
              1);
    EXPECT_TRUE(err.contains("none.dat")) << err.toStdString();
    // An unknown db action, a missing argument, no arguments at all and an unknown command are all
    // rejected with status 2.
    EXPECT_EQ(RunProgram(ToolPath(), {"db", "shuffle", "a", "b"}), 2);
    EXPECT_EQ(RunProgram(ToolPath(), {"db", "decode", "a"}), 2);
    EXPECT_EQ(RunProgram(ToolPath(), {}), 2);
    EXPECT_EQ(RunProgram(ToolPath(), {"frobnicate"}), 2);
    QString out;
    // Help goes to stdout with status 0 and also lists the course subcommands.
    EXPECT_EQ(RunProgram(ToolPath(), {"--help"}, &out), 0);
    EXPECT_TRUE(out.contains("course show"));
}

TEST(ToolCourse, ShowJsonGivesConfigurationGroupsAndCards)
{
    TTestCourse course("course_v2.xls");
    TPrivateTempDir temp;
    QString out;
    ASSERT_EQ(RunProgram(ToolPath(), {"course", "show", course.Dir(), "--json"}, &out), 0);
    const QJsonObject root = QJsonDocument::fromJson(out.toUtf8()).object();
    const QJsonObject config = root["config"].toObject();
    EXPECT_EQ(config["version"].toString(), "2.0");
    EXPECT_EQ(config["title"].toString(), "Kurs testowy");
    EXPECT_EQ(config["picture"].toString(), "img/header.png");
    EXPECT_TRUE(config["sentence"].toBool());
    EXPECT_TRUE(config["sentence_translation"].toBool());

    const QJsonArray groups = root["groups"].toArray();
    // The first group is the all-entries one, so group ids line up with list positions: the group
    // at index 2 has id 2.
    ASSERT_EQ(groups.size(), 5);
    EXPECT_EQ(groups[0].toObject()["name"].toString(), "(wszystko)");
    EXPECT_EQ(groups[2].toObject()["id"].toInt(), 2);
    EXPECT_EQ(groups[2].toObject()["name"].toString(), "Podróże");

    const QJsonArray cards = root["cards"].toArray();
    ASSERT_EQ(cards.size(), 6);
    const QJsonObject first = cards[0].toObject();
    // The JSON of a card carries all 12 fields, the recording names among them.
    EXPECT_EQ(first.size(), 12) << "every field of a flashcard";
    EXPECT_EQ(first["Id"].toInt(), 1);
    EXPECT_EQ(first["WordTranslate"].toString(), "jabłko");
    EXPECT_EQ(first["CommentMP3"].toString(), "0001_c.mp3");
    EXPECT_FALSE(QFileInfo::exists(temp.Path() + "lekeltmpDB.dat"));
}

TEST(ToolCourse, ShowFailsWithTheProgramsMessage)
{
    TTestCourse course("version_200.xls");
    TPrivateTempDir temp;
    QString err;
    EXPECT_EQ(RunProgram(ToolPath(), {"course", "show", course.Dir()}, nullptr, &err), 1);
    // After trimming, stderr holds nothing but the program's own message for an unknown database
    // version, and the unknown switch on the next call is rejected with status 2.
    EXPECT_EQ(err.trimmed(), "Nieznana wersja bazy danych: 2.00");
    EXPECT_FALSE(QFileInfo::exists(temp.Path() + "lekeltmpDB.dat"));
    EXPECT_EQ(RunProgram(ToolPath(), {"course", "show", "--bogus"}), 2);
}
