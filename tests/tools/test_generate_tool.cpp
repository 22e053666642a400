// lernado-tool generate on small courses made in the test: the workbook composed as the course
// builder composes it, the lesson fixture's recordings standing in for the spoken ones.
#include "app/CourseBuilder.h"
#include "app/dbcipher.h"
#include "support/TestCourse.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Matches the "[YYYY-MM-DD hh:mm:ss] " prefix of each log line; the raw string keeps the
// backslashes for QRegularExpression.
const QString Stamp = QStringLiteral(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )");

// A course of ACount flashcards: card n is "wordN"/"słowoN" in group AGroups[n-1] (1 when the
// list is shorter), with a sentence, a sentence translation and, on odd cards, a comment.
struct TToolCourse {
    TTestCourse Course{""};
    // Folder for the generated files, apart from the course folder.
    TPrivateTempDir Temp;

    explicit TToolCourse(int ACount, const QList<int>& AGroups = {})
    {
        TCourseSource source;
        for (int n = 1; n <= ACount; ++n) {
            TCourseCard card;
            // Card n takes AGroups[n-1]; cards past the list's end go to group 1.
            card.GroupId = n <= AGroups.size() ? AGroups[n - 1] : 1;
            card.WordOrg = QStringLiteral("word%1").arg(n);
            card.WordTranslate = QStringLiteral("słowo%1").arg(n);
            card.SentenceOrg = QStringLiteral("Sentence %1.").arg(n);
            card.SentenceTranslate = QStringLiteral("Zdanie %1.").arg(n);
            card.Comment = n % 2 ? QStringLiteral("Komentarz %1.").arg(n) : QString();
            source.Cards.push_back(card);
        }
        // The three groups always exist, whether any card uses them or not.
        for (int id : {1, 2, 3})
            source.Groups.push_back({id, QStringLiteral("Grupa %1").arg(id)});
        // The workbook is written plain, then encoded into db.dat with DatabaseKey. A failure
        // throws, so the test ends in an error instead of running on a course without db.dat.
        const TCourseSettings settings = CourseSettingsFor(source, "Kurs próbny", "img/header.png");
        WriteFileBytes(Course.Dir() + "plain.xls", ComposeCourseWorkbook(source, settings));
        if (!CryptFile(Course.Dir() + "plain.xls", Course.Dir() + "db.dat", DatabaseKey, true))
            throw std::runtime_error("cannot encode the workbook");
        // Only db.dat is left of the workbook in the course folder.
        QFile::remove(Course.Dir() + "plain.xls");

        const QString fixture = TestDataDir() + "/lesson/";
        // The lesson fixture gives the two recordings the tool logs as Intro and Outro, and
        // silences of 1, 2 and 3 s only. A pause of 5 s therefore has no file, which
        // FailuresKeepEarlierFilesAndLeaveNothingBehind relies on.
        for (const char* name : {"000123.mp3", "100123.mp3", "000001s.mp3", "000002s.mp3", "000003s.mp3"})
            QFile::copy(fixture + name, Mp3(name));
        for (int n = 1; n <= ACount; ++n) {
            // Card numbers are padded to four digits: card 3 gives 0003_w.mp3, 0003_wt.mp3,
            // 0003_s.mp3, 0003_st.mp3 and 0003_c.mp3.
            const QString id = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
            // Odd and even cards take different fixture files for word and translation, so
            // neighbouring cards do not share those recordings. Every card's sentence and sentence
            // translation come from the same two files.
            QFile::copy(fixture + (n % 2 ? "w1.mp3" : "w2.mp3"), Mp3(id + "_w.mp3"));
            QFile::copy(fixture + (n % 2 ? "t1.mp3" : "t2.mp3"), Mp3(id + "_wt.mp3"));
            QFile::copy(fixture + "s1.mp3", Mp3(id + "_s.mp3"));
            QFile::copy(fixture + "t2.mp3", Mp3(id + "_st.mp3"));
            // Only odd cards have a comment, so only they get a _c recording.
            if (n % 2)
                QFile::copy(fixture + "w2.mp3", Mp3(id + "_c.mp3"));
        }
    }
    QString Mp3(const QString& AName) const { return Course.Mp3Dir() + AName; }
    QString Out(const QString& AName) const { return Temp.Path() + AName; }

    struct TRun {
        int Status;
        QString Out, Err;
    };
    // Runs "generate --course" on this course's folder with AArguments appended, keeping exit
    // status, stdout and stderr.
    TRun Generate(const QStringList& AArguments) const
    {
        TRun run;
        run.Status = RunProgram(ToolPath(), QStringList{"generate", "--course", Course.Dir()} + AArguments,
                                &run.Out, &run.Err);
        return run;
    }
};

// Lines of a companion file, after checking its BOM and CR LF endings.
QStringList CompanionLines(const QString& AFileName)
{
    const QByteArray content = ReadFileBytes(AFileName);
    EXPECT_TRUE(content.startsWith("\xEF\xBB\xBF")) << AFileName.toStdString();
    EXPECT_TRUE(content.endsWith("\r\n")) << AFileName.toStdString();
    // Equal counts mean no line ends in a bare LF.
    EXPECT_EQ(content.count("\r\n"), content.count('\n')) << "every line ends in CR LF";
    // mid(3) drops the three BOM bytes, and SkipEmptyParts drops the empty piece after the final
    // CR LF.
    return QString::fromUtf8(content.mid(3)).split("\r\n", Qt::SkipEmptyParts);
}

// The log lines (time stamp removed) of a run's stderr.
QStringList LogLines(const QString& AErr)
{
    QStringList lines;
    // Lines without the stamp, such as usage text or a final error line, are left out, so an empty
    // list means the generation never started.
    const QRegularExpression stamped("^" + Stamp + "(.*)$");
    for (const QString& line : AErr.split('\n', Qt::SkipEmptyParts))
        if (const auto match = stamped.match(line); match.hasMatch())
            lines << match.captured(1);
    return lines;
}

QString Missing(const QString& AWord, const QString& AFile)
{
    // The log line for a source recording that does not exist, with the spoken text in quotes.
    return QStringLiteral("\"%1\" -> Nie istnieje plik źródłowy: %2").arg(AWord, AFile);
}

} // namespace

TEST(ToolGenerate, SelectionTakesFlashcardsInListOrder)
{
    // Six cards in groups 1, 2, 1, 3, 2, 3, so group 2 holds cards 2 and 5 and group 3 holds cards
    // 4 and 6.
    TToolCourse course(6, {1, 2, 1, 3, 2, 3});
    struct TCase {
        QStringList Selection;
        QStringList Words;
    };
    // The order given to --cards and spaces after commas do not matter: "5,1,3" comes out as
    // word1, word3, word5.
    const TCase cases[] = {
        {{"--all"}, {"word1", "word2", "word3", "word4", "word5", "word6"}},
        {{"--group", "2"}, {"word2", "word5"}},
        {{"--group", "3"}, {"word4", "word6"}},
        {{"--cards", "5,1,3"}, {"word1", "word3", "word5"}},
        {{"--cards", "6, 2"}, {"word2", "word6"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Selection.join(' ').toStdString());
        const auto run =
            course.Generate(c.Selection + QStringList{"--order", "word", "--txt", "-o", course.Out("l.mp3")});
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        EXPECT_EQ(CompanionLines(course.Out("l.txt")), QStringList{"Intro"} + c.Words + QStringList{"Outro"});
    }
}

TEST(ToolGenerate, DefaultsAreThePagesInitialState)
{
    TToolCourse course(2);
    // Word then translation, 3 s inside and between, no extras, no companions.
    const auto plain = course.Generate({"--all", "-o", course.Out("plain.mp3")});
    ASSERT_EQ(plain.Status, 0) << plain.Err.toStdString();
    EXPECT_FALSE(QFile::exists(course.Out("plain.lrc")));
    EXPECT_FALSE(QFile::exists(course.Out("plain.txt")));
    const auto spelled =
        course.Generate({"--all", "--order", "word-translation", "--pause-between", "3", "--pause-inside",
                         "3", "--sentence-pause", "3", "-o", course.Out("spelled.mp3")});
    ASSERT_EQ(spelled.Status, 0) << spelled.Err.toStdString();
    // Equal bytes show the defaults are word then translation with 3 s pauses.
    EXPECT_EQ(ReadFileBytes(course.Out("plain.mp3")), ReadFileBytes(course.Out("spelled.mp3")));
    const auto other = course.Generate({"--all", "--pause-inside", "2", "-o", course.Out("other.mp3")});
    ASSERT_EQ(other.Status, 0) << other.Err.toStdString();
    // Changing a single pause from 3 to 2 s must change the output, so the equality above proves
    // something.
    EXPECT_NE(ReadFileBytes(course.Out("plain.mp3")), ReadFileBytes(course.Out("other.mp3")))
        << "a pause changes the recording";
}

TEST(ToolGenerate, OrdersExtrasCompanionsAndLog)
{
    TToolCourse course(2);
    const auto run = course.Generate({"--all", "--order", "translation-word", "--sentence",
                                      "--sentence-translation", "--comment", "--sentence-pause", "1", "--lrc",
                                      "--txt", "-o", course.Out("lesson.mp3")});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // Nothing goes to stdout; the log is on stderr.
    EXPECT_TRUE(run.Out.isEmpty());
    // Card 2 has no comment: its cell is empty, so the program looks for ".mp3".
    EXPECT_EQ(LogLines(run.Err),
              QStringList({"Inicjowanie generowania...", Missing("", course.Mp3(".mp3")), "Gotowe"}));

    // Intro, 5 lines for card 1, 4 for card 2 (which has no comment) and Outro make 11 lines,
    // checked as exact bytes with BOM and CR LF.
    const QStringList txt = {"Intro",  "słowo1", "word1",       "Sentence 1.", "Zdanie 1.", "Komentarz 1.",
                             "słowo2", "word2",  "Sentence 2.", "Zdanie 2.",   "Outro"};
    EXPECT_EQ(ReadFileBytes(course.Out("lesson.txt")), "\xEF\xBB\xBF" + (txt.join("\r\n") + "\r\n").toUtf8());

    const QStringList lrc = CompanionLines(course.Out("lesson.lrc"));
    ASSERT_EQ(lrc.size(), txt.size());
    const QRegularExpression line(R"(^\[(\d\d):(\d\d)\.(\d\d\d)\](.*)$)");
    qint64 last = -1;
    for (int i = 0; i < lrc.size(); ++i) {
        const auto match = line.match(lrc[i]);
        ASSERT_TRUE(match.hasMatch()) << lrc[i].toStdString();
        EXPECT_EQ(match.captured(4), txt[i]);
        // Converts the time to milliseconds: [01:02.345] gives 62345.
        const qint64 ms = match.captured(1).toLongLong() * 60000 + match.captured(2).toLongLong() * 1000 +
                          match.captured(3).toLongLong();
        // Times must rise strictly, from the first line on, since last starts at −1.
        EXPECT_GT(ms, last) << lrc[i].toStdString();
        last = ms;
    }
    EXPECT_TRUE(lrc[0].startsWith("[00:00.000]"));
    // Translation then word with no pause between them: the word starts where the translation ends,
    // after the intro (1.3 s of tone) and its 3 s of silence.
    EXPECT_TRUE(lrc[1].startsWith("[00:04.")) << lrc[1].toStdString();

    // The tag texts, read by mutagen.
    QString tags;
    // Prints TIT2, TPE1, TALB and TCON joined by |, then the tag's minor version and TYER, falling
    // back to TDRC.
    ASSERT_EQ(RunProgram("/usr/bin/python3",
                         {"-c",
                          "import sys, mutagen.id3\n"
                          "t = mutagen.id3.ID3(sys.argv[1])\n"
                          "print('|'.join(str(t[k]) for k in ('TIT2', 'TPE1', 'TALB', 'TCON')))\n"
                          "print(t.version[1], str(t.get('TYER', t.get('TDRC'))))",
                          course.Out("lesson.mp3")},
                         &tags),
              0);
    EXPECT_EQ(tags.trimmed(),
              "Vokary mp3 aktywny trening|Morvin www.lernado.example|Kurs próbny|Languages\n3 2012")
        << "the intro's ID3v2.3 tag keeps its version";
}

TEST(ToolGenerate, ChecksAndBadInput)
{
    // 86 cards, one past the limit of 85.
    TToolCourse course(86);
    const QString out = course.Out("lesson.mp3");
    struct TCase {
        const char* Name;
        QStringList Arguments;
        QString Error; // the last line of stderr
    };
    // Card 90 does not exist, so nothing is selected. The fourth case shows the count is checked
    // before the missing target.
    const TCase cases[] = {
        {"no flashcard", {"--cards", "90", "-o", out}, "Należy wybrać przynajmniej jedno słówko!"},
        {"86 flashcards", {"--all", "-o", out}, "Nie można wybrać więcej niż 85 słówek!"},
        {"no target", {"--cards", "1"}, "Proszę podać plik docelowy!"},
        {"no target and too many", {"--all"}, "Nie można wybrać więcej niż 85 słówek!"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto run = course.Generate(c.Arguments);
        EXPECT_EQ(run.Status, 1);
        // Only the last stderr line is compared, so earlier lines may hold anything.
        EXPECT_EQ(run.Err.trimmed().split('\n').last(), c.Error);
        EXPECT_TRUE(LogLines(run.Err).isEmpty()) << "nothing started";
        // No output file is made when a check fails.
        EXPECT_FALSE(QFile::exists(out));
    }

    // 85 are allowed.
    QStringList first85;
    for (int n = 1; n <= 85; ++n)
        first85 << QString::number(n);
    const auto run = course.Generate({"--cards", first85.join(','), "--order", "word", "--txt", "-o", out});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // 85 word lines plus Intro and Outro.
    EXPECT_EQ(CompanionLines(course.Out("lesson.txt")).size(), 85 + 2);

    // Usage errors are not generations either.
    for (const QStringList& arguments :
         {QStringList{"-o", out}, QStringList{"--all", "--order", "sideways", "-o", out},
          QStringList{"--all", "--pause-between", "11", "-o", out},
          QStringList{"--all", "--bogus", "-o", out}, QStringList{"--cards", "1,x", "-o", out}})
        EXPECT_EQ(course.Generate(arguments).Status, 2) << arguments.join(' ').toStdString();
}

TEST(ToolGenerate, MissingRecordingsAreLoggedAndSkipped)
{
    TToolCourse course(3);
    // Card 2's translation, card 3's word, and both Intro and Outro are removed.
    for (const char* name : {"0002_wt.mp3", "0003_w.mp3", "000123.mp3", "100123.mp3"})
        ASSERT_TRUE(QFile::remove(course.Mp3(name)));
    const auto run = course.Generate(
        {"--all", "--pause-inside", "1", "--pause-between", "2", "--txt", "-o", course.Out("lesson.mp3")});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // Each missing file is logged once, in play order, and generation goes on.
    EXPECT_EQ(
        LogLines(run.Err),
        QStringList({"Inicjowanie generowania...", Missing("Intro", course.Mp3("000123.mp3")),
                     Missing("słowo2", course.Mp3("0002_wt.mp3")), Missing("word3", course.Mp3("0003_w.mp3")),
                     Missing("Outro", course.Mp3("100123.mp3")), "Gotowe"}));
    // Lines whose recordings are missing, Intro and Outro included, are left out of the text too.
    EXPECT_EQ(CompanionLines(course.Out("lesson.txt")), QStringList({"word1", "słowo1", "word2", "słowo3"}));
    // What is left is joined: word1 + 1 s, słowo1 + 2 s, word2 + 1 s, słowo3 + 2 s.
    const qint64 expectedSize =
        QFileInfo(course.Mp3("0001_w.mp3")).size() + QFileInfo(course.Mp3("0001_wt.mp3")).size() +
        QFileInfo(course.Mp3("0002_w.mp3")).size() + QFileInfo(course.Mp3("0003_wt.mp3")).size() +
        2 * QFileInfo(course.Mp3("000001s.mp3")).size() + 2 * QFileInfo(course.Mp3("000002s.mp3")).size();
    // The first recording has no tag of its own: a new one is put in front.
    EXPECT_GT(QFileInfo(course.Out("lesson.mp3")).size(), expectedSize);
    // The last pause, 2 s after słowo3, stays even though the Outro is missing.
    EXPECT_TRUE(ReadFileBytes(course.Out("lesson.mp3")).endsWith(ReadFileBytes(course.Mp3("000002s.mp3"))));
}

TEST(ToolGenerate, FailuresKeepEarlierFilesAndLeaveNothingBehind)
{
    TToolCourse course(2);
    const QString out = course.Out("lesson.mp3");
    // Earlier files at the target names, a regular file to be used as a folder, and a folder named
    // like an MP3.
    WriteFileBytes(out, "earlier recording");
    WriteFileBytes(course.Out("lesson.lrc"), "earlier lyrics");
    WriteFileBytes(course.Out("blocker"), "a regular file");
    QDir().mkpath(course.Out("folder.mp3"));
    struct TCase {
        const char* Name;
        QStringList Arguments;
        QString Mentions; // in the error
    };
    // Each case fails at a different point: no 5 s silence in the fixture, a path through a
    // regular file, a folder that does not exist, and a target that is a folder.
    const TCase cases[] = {
        {"missing silence file", {"--all", "--pause-between", "5", "--lrc", "-o", out}, "000005s.mp3"},
        {"target inside a regular file",
         {"--all", "-o", course.Out("blocker/lesson.mp3")},
         "blocker/lesson.mp3"},
        {"target in a missing folder", {"--all", "-o", course.Out("none/lesson.mp3")}, "none/lesson.mp3"},
        {"target is a folder", {"--all", "-o", course.Out("folder.mp3")}, "folder.mp3"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto run = course.Generate(c.Arguments);
        EXPECT_EQ(run.Status, 1);
        EXPECT_TRUE(run.Err.contains(c.Mentions)) << run.Err.toStdString();
        // Neither the done log line nor the success message may appear.
        EXPECT_FALSE(LogLines(run.Err).contains("Gotowe"));
        EXPECT_FALSE(run.Err.contains("Plik został wygenerowany!"));
    }
    // The earlier MP3 and LRC are left as they were.
    EXPECT_EQ(ReadFileBytes(out), QByteArray("earlier recording"));
    EXPECT_EQ(ReadFileBytes(course.Out("lesson.lrc")), QByteArray("earlier lyrics"));
    EXPECT_EQ(ReadFileBytes(course.Out("blocker")), QByteArray("a regular file"));
    EXPECT_TRUE(QFileInfo(course.Out("folder.mp3")).isDir());
    // Hidden entries are listed too, so a temporary file with a leading dot would also show.
    EXPECT_EQ(QDir(course.Temp.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"blocker", "folder.mp3", "lesson.lrc", "lesson.mp3"}))
        << "no temporary file left";
}

TEST(ToolGenerate, UnwritableFolder)
{
    // The check needs a folder the process cannot write to, which root still can; the case through
    // a regular file then covers this path.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; the target inside a regular file stands in";
    TToolCourse course(1);
    QDir().mkpath(course.Out("locked"));
    // The owner may read and enter the folder but not write to it.
    QFile::setPermissions(course.Out("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto run = course.Generate({"--all", "-o", course.Out("locked/lesson.mp3")});
    // Write access is given back right after the run, before any check, so the folder can be
    // removed later.
    QFile::setPermissions(course.Out("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Err.contains("locked/lesson.mp3")) << run.Err.toStdString();
    // A failed run leaves nothing in the folder.
    EXPECT_TRUE(QDir(course.Out("locked")).isEmpty());
}
