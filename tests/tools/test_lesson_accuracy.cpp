// A realistic lesson end to end: a spoken course built with lernado-tool course build (89
// flashcards with sentences, their translations and some comments), an 85-flashcard lesson with
// every extra, and every LRC line held against where mpg123 actually plays its recording.
//
// Where a recording starts in the decoded lesson: decoding is local to the frames, so the
// samples a recording adds to the stream depend on the recording itself and on what comes just
// before it (the first file's header frame is skipped, a later one plays as silence, a decoder
// resyncs over tags between the files). So the samples of item j inside the lesson are
// decode(item j-1 + item j) - decode(item j-1), each pair joined byte for byte and decoded with
// mpg123 -q --no-gapless -m -s; the first item adds decode(item 0). A recording's position is the
// sum over the items before it. That the sum over all items equals the decode of the whole lesson,
// sample for sample, checks the method itself.
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>

namespace {

constexpr int SampleRate = 22050; // what the course builder records at

// Samples mpg123 decodes from a file, every frame played.
qint64 DecodedSamples(const QString& AFileName)
{
    QProcess process;
    process.start("mpg123", {"-q", "--no-gapless", "-m", "-s", AFileName});
    process.waitForFinished(120000);
    return process.readAllStandardOutput().size() / 2;
}

// The course, built once for all tests, and its VBR twin.
class LessonAccuracy : public ::testing::Test {
protected:
    static QTemporaryDir* Dir;
    static QString Cbr() { return Dir->filePath("cbr") + "/"; }
    static QString Vbr() { return Dir->filePath("vbr") + "/"; }

    static void SetUpTestSuite()
    {
        Dir = new QTemporaryDir;
        QString err;
        ASSERT_EQ(RunProgram(ToolPath(),
                             {"course", "build", TestDataDir() + "/course/lesson.csv", "--out", Cbr()},
                             nullptr, &err, 600000),
                  0)
            << err.toStdString();
        // The twin: every recording encoded again by LAME in VBR mode, so each starts with a Xing
        // header frame and a LAME tag; words carry ID3v1 and ID3v2 tags, sentences an ID3v1 block,
        // sentence translations an ID3v2 tag, the intro an ID3v2 tag; the silences are VBR too.
        QDir().mkpath(Vbr() + "mp3");
        for (const QString name : {"db.dat", "img/header.png"}) {
            QDir().mkpath(QFileInfo(Vbr() + name).path());
            QFile::copy(Cbr() + name, Vbr() + name);
        }
        for (const QString& name : QDir(Cbr() + "mp3").entryList({"*.mp3"})) {
            QStringList options;
            if (name.endsWith("_w.mp3"))
                options = {"-V", "5", "--tt", "w", "--add-id3v2"};
            else if (name.endsWith("_wt.mp3"))
                options = {"-V", "7"};
            else if (name.endsWith("_s.mp3"))
                options = {"-V", "4", "--id3v1-only", "--tt", "s"};
            else if (name.endsWith("_st.mp3"))
                options = {"-V", "6", "--id3v2-only", "--tt", "st"};
            else if (name == "000123.mp3")
                options = {"-V", "5", "--id3v2-only", "--tt", "Intro"};
            else if (name.endsWith("s.mp3"))
                options = {"-V", "9"};
            else
                options = {"-V", "3"};
            ASSERT_EQ(RunProgram("lame", QStringList{"--quiet", "--mp3input"} + options +
                                             QStringList{Cbr() + "mp3/" + name, Vbr() + "mp3/" + name}),
                      0)
                << name.toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        delete Dir;
        Dir = nullptr;
    }

    struct TItem {
        QString File; // in mp3/
        QString Word; // empty for silence
    };

    // The lesson's items as the order and extras tables give them, from the course as the program
    // reads it: intro and 3 s, each flashcard's pair and extras with their pauses, outro. A
    // recording that does not exist is left out with its pause.
    static QList<TItem> ExpectedItems(const QString& ACourse, int ACards, bool ATranslationFirst,
                                      int ABetween, int AInside, int ASentencePause)
    {
        QString out;
        RunProgram(ToolPath(), {"course", "show", ACourse, "--json"}, &out);
        const QJsonArray cards = QJsonDocument::fromJson(out.toUtf8()).object()["cards"].toArray();
        QList<TItem> items;
        const auto add = [&](const QString& AFile, int APause, const QString& AWord) {
            if (!QFileInfo(ACourse + "mp3/" + AFile).isFile())
                return;
            items.append(TItem{AFile, AWord});
            if (APause >= 10)
                items.append(TItem{"000010s.mp3", QString()});
            if (APause % 10)
                items.append(TItem{QString("00000%1s.mp3").arg(APause % 10), QString()});
        };
        add("000123.mp3", 3, "Intro");
        for (int i = 0; i < ACards; ++i) {
            const QJsonObject c = cards[i].toObject();
            const QString w = c["WordOrgMP3"].toString(), t = c["WordTranslateMP3"].toString();
            if (ATranslationFirst) {
                add(t, AInside, c["WordTranslate"].toString());
                add(w, ABetween, c["WordOrg"].toString());
            } else {
                add(w, AInside, c["WordOrg"].toString());
                add(t, ABetween, c["WordTranslate"].toString());
            }
            add(c["SentenceOrgMP3"].toString(), ASentencePause, c["SentenceOrg"].toString());
            add(c["SentenceTranslateMP3"].toString(), ASentencePause, c["SentenceTranslate"].toString());
            add(c["CommentMP3"].toString(), ASentencePause, c["Comment"].toString());
        }
        add("100123.mp3", 0, "Outro");
        return items;
    }

    // Checks the LRC file of a generated lesson against the decoded positions of its items, and
    // the lengths players report against a full decode. Answers the worst LRC error in ms.
    static double CheckLesson(const QString& ACourse, const QString& ALesson, const QList<TItem>& AItems)
    {
        const QString mp3 = ACourse + "mp3/";
        QTemporaryDir work;
        QHash<QString, qint64> cache;
        const auto decode = [&](const QStringList& AFiles) {
            const QString key = AFiles.join('|');
            if (const auto known = cache.constFind(key); known != cache.cend())
                return *known;
            QByteArray joined;
            for (const QString& file : AFiles)
                joined += ReadFileBytes(mp3 + file);
            WriteFileBytes(work.filePath("part.mp3"), joined);
            return cache[key] = DecodedSamples(work.filePath("part.mp3"));
        };
        QList<qint64> positions{0};
        qint64 position = decode({AItems[0].File});
        for (int j = 1; j < AItems.size(); ++j) {
            positions << position;
            position += decode({AItems[j - 1].File, AItems[j].File}) - decode({AItems[j - 1].File});
        }
        const qint64 whole = DecodedSamples(ALesson);
        EXPECT_EQ(position, whole) << "the items' samples add up to the decoded lesson";

        // One LRC line per recording, in order, within 50 ms of where its recording plays.
        const QByteArray lrc = ReadFileBytes(QString(ALesson).replace(".mp3", ".lrc"));
        EXPECT_TRUE(lrc.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(lrc.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        const QRegularExpression format(R"(^\[(\d\d+):(\d\d)\.(\d\d\d)\](.*)$)");
        int line = 0;
        double worst = 0;
        for (int j = 0; j < AItems.size(); ++j) {
            if (AItems[j].Word.isNull())
                continue;
            if (line >= lines.size()) {
                ADD_FAILURE() << "too few LRC lines";
                break;
            }
            const auto match = format.match(lines[line++]);
            EXPECT_TRUE(match.hasMatch()) << lines[line - 1].toStdString();
            EXPECT_EQ(match.captured(4), AItems[j].Word);
            const double time = match.captured(1).toInt() * 60.0 + match.captured(2).toInt() +
                                match.captured(3).toInt() / 1000.0;
            const double error = (time - double(positions[j]) / SampleRate) * 1000.0;
            EXPECT_LE(std::abs(error), 50.0) << lines[line - 1].toStdString();
            if (std::abs(error) > std::abs(worst))
                worst = error;
        }
        EXPECT_EQ(line, lines.size()) << "one line per recording";

        // Players' lengths against the full decode.
        const double decoded = double(whole) / SampleRate;
        ExpectReportedLength(ALesson, decoded);
        std::cout << "  " << QFileInfo(ALesson).fileName().toStdString() << ": " << AItems.size()
                  << " items, " << lines.size() << " LRC lines, worst LRC error " << worst << " ms; decoded "
                  << decoded << " s\n";
        return worst;
    }

    static QStringList First85()
    {
        QStringList ids;
        for (int n = 1; n <= 85; ++n)
            ids << QString::number(n);
        return {"--cards", ids.join(',')};
    }
};

QTemporaryDir* LessonAccuracy::Dir = nullptr;

} // namespace

TEST_F(LessonAccuracy, CbrCourseWordThenTranslation)
{
    const QString lesson = Dir->filePath("cbr-lesson.mp3");
    QString err;
    ASSERT_EQ(RunProgram(ToolPath(),
                         QStringList{"generate", "--course", Cbr()} + First85() +
                             QStringList{"--sentence", "--sentence-translation", "--comment", "--lrc",
                                         "--txt", "-o", lesson},
                         nullptr, &err),
              0)
        << err.toStdString();
    const QList<TItem> items = ExpectedItems(Cbr(), 85, false, 3, 3, 3);
    QStringList words;
    for (const TItem& item : items)
        if (!item.Word.isNull())
            words << item.Word;
    EXPECT_EQ(ReadFileBytes(Dir->filePath("cbr-lesson.txt")),
              "\xEF\xBB\xBF" + (words.join("\r\n") + "\r\n").toUtf8());
    CheckLesson(Cbr(), lesson, items);
}

TEST_F(LessonAccuracy, VbrCourseTranslationThenWordPastAnHour)
{
    const QString lesson = Dir->filePath("vbr-lesson.mp3");
    QString err;
    ASSERT_EQ(RunProgram(ToolPath(),
                         QStringList{"generate", "--course", Vbr()} + First85() +
                             QStringList{"--order", "translation-word", "--pause-between", "10",
                                         "--pause-inside", "10", "--sentence-pause", "10", "--sentence",
                                         "--sentence-translation", "--comment", "--lrc", "-o", lesson},
                         nullptr, &err),
              0)
        << err.toStdString();
    const QList<TItem> items = ExpectedItems(Vbr(), 85, true, 10, 10, 10);
    CheckLesson(Vbr(), lesson, items);
    const QByteArray lrc = ReadFileBytes(Dir->filePath("vbr-lesson.lrc"));
    EXPECT_TRUE(lrc.contains("\r\n[6")) << "minutes past 59 go on";
}
