// The course workbook: names, layout as the program reads it, and the read-back check.
#include "app/CourseBuilder.h"
#include "app/CourseStartup.h"
#include "platform/LernadoError.h"
#include "platform/WorkbookSource.h"
#include "support/TestSupport.h"
#include "vocabulary/Vocabulary.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A name is the id padded to four digits, an underscore and a suffix for the kind: 1 with Word
// gives 0001_w, and 42 with WordTranslate gives 0042_wt. A five-digit id keeps all its digits
// (12345_c). Text that is empty or only whitespace gives an empty name.
TEST(CourseBuilder, RecordingNames)
{
    struct TCase {
        int Id;
        TRecordingKind Kind;
        QString Text;
        QString Expected;
    };
    const TCase cases[] = {
        {1, TRecordingKind::Word, QStringLiteral("house"), QStringLiteral("0001_w")},
        {1, TRecordingKind::Sentence, QStringLiteral("It is."), QStringLiteral("0001_s")},
        {42, TRecordingKind::WordTranslate, QStringLiteral("dom"), QStringLiteral("0042_wt")},
        {999, TRecordingKind::SentenceTranslate, QStringLiteral("To jest."), QStringLiteral("0999_st")},
        {12345, TRecordingKind::Comment, QStringLiteral("Uwaga"), QStringLiteral("12345_c")},
        {7, TRecordingKind::Word, QString(), QString()},
        {7, TRecordingKind::Comment, QStringLiteral(" \t\n"), QString()}, // nothing to say
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CourseRecordingName(c.Id, c.Kind, c.Text), c.Expected)
            << c.Id << " " << c.Text.toStdString();
}

// The check judges bitrate and sample rate together. 8 kbit/s at 44100 Hz is rejected, although 8
// kbit/s passes at 8000 Hz and 44100 Hz passes at 320 kbit/s. A zero bitrate, 65 kbit/s and 22000
// Hz fail even with partners that pass elsewhere. Every rejection must throw ELernadoError.
TEST(CourseBuilder, Mp3FormatsLameCanWrite)
{
    struct TCase {
        int Bitrate;
        int SampleRate;
        bool Valid;
    };
    const TCase cases[] = {{64, 22050, true},   {32, 22050, true},  {8, 8000, true},   {160, 24000, true},
                           {192, 22050, false}, {320, 44100, true}, {32, 48000, true}, {8, 44100, false},
                           {64, 22000, false},  {0, 22050, false},  {65, 22050, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Bitrate) + " kbit/s " + std::to_string(c.SampleRate) + " Hz");
        if (c.Valid)
            EXPECT_NO_THROW(CheckMp3Format(c.Bitrate, c.SampleRate));
        else
            EXPECT_THROW(CheckMp3Format(c.Bitrate, c.SampleRate), ELernadoError);
    }
}

// The texts are ones a spreadsheet could reinterpret: a formula-like =1+1, bare digits, an emoji,
// a leading dash, a newline, typographic quotes in a group name, and a group with no name. The
// group of each card runs 5, 5, 2, 9, 5, so group 5 returns after other groups and forms a second
// run.
TCourseSource SampleSource()
{
    TCourseSource source;
    source.Groups = {{5, QStringLiteral("Dom")}, {2, QStringLiteral("Jedzenie – „owoce”")}, {9, QString()}};
    source.Cards = {
        {2, 5, QStringLiteral("house"), QStringLiteral("dom"), QStringLiteral("A big house."),
         QStringLiteral("Duży dom."), QString()},
        {3, 5, QStringLiteral("window"), QStringLiteral("okno"), QString(), QString(),
         QStringLiteral("Uwaga:\nokno")},
        {4, 2, QStringLiteral("apple"), QStringLiteral("jabłko"), QStringLiteral("=1+1"),
         QStringLiteral("2024"), QStringLiteral("😀")},
        {5, 9, QStringLiteral("-v"), QString(), QString(), QString(), QString()},
        {6, 5, QStringLiteral("door"), QStringLiteral("drzwi"), QString(), QString(), QString()},
    };
    return source;
}

// Every test gets its own directory holding img/header.png, a 40×56 picture. The settings name
// that relative path, and both ReadConfiguration and VerifyCourseWorkbook resolve it against this
// directory. ASSERT in SetUp stops the test if the directory or the picture cannot be made.
class CourseWorkbook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(QDir(FDir.path()).mkpath(QStringLiteral("img")));
        QImage picture(40, 56, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(FDir.filePath(QStringLiteral("img/header.png"))));
    }
    QTemporaryDir FDir;
};

TEST_F(CourseWorkbook, ReadsBackAsTheProgramReadsIt)
{
    const TCourseSource source = SampleSource();
    const TCourseSettings settings =
        CourseSettingsFor(source, QStringLiteral("Kurs próbny"), QStringLiteral("img/header.png"));
    const QByteArray workbook = ComposeCourseWorkbook(source, settings);
    const QString fileName = FDir.filePath(QStringLiteral("course.xls"));
    WriteFileBytes(fileName, workbook);

    TWorkbookConnection connection;
    connection.SetConnectionString(BuildConnectionString(fileName, false));
    connection.Connect();
    EXPECT_EQ(connection.SheetNames(),
              (QStringList{QStringLiteral("Arkusz1"), QStringLiteral("Arkusz2"), QStringLiteral("Arkusz3")}));
    TCourseConfig config;
    QString picture;
    TCourseStartupHooks hooks;
    hooks.Picture = [&](const QString& AFileName) { picture = AFileName; };
    // The course directory is passed with a trailing slash, and the hook receives it joined with
    // the relative picture name, FDir/img/header.png. The version text 2.0 is read as database
    // version 2.
    ReadConfiguration(connection, FDir.path() + QLatin1Char('/'), config, hooks);
    EXPECT_EQ(config.Version, QStringLiteral("2.0"));
    EXPECT_EQ(config.DatabaseVersion, 2);
    EXPECT_EQ(config.Title, QStringLiteral("Kurs próbny"));
    EXPECT_EQ(picture, FDir.path() + QStringLiteral("/img/header.png"));
    EXPECT_TRUE(config.Sentence);
    EXPECT_TRUE(config.SentenceTranslate);

    TVocabulary vocabulary;
    LoadVocabulary(connection, config.DatabaseVersion, vocabulary);
    ASSERT_EQ(vocabulary.Rows.size(), 5u);
    // Row Ids follow card order counting from 1, not the first value of each card. The window card
    // comes second, so it gets Id 2 and recordings named 0002_w.mp3 and so on, even though its own
    // first value is 3.
    const TRow& window = *vocabulary.Rows[1];
    EXPECT_EQ(window.Id(), 2);
    EXPECT_EQ(window.GroupId(), 5);
    EXPECT_EQ(window.WordOrgMP3(), QStringLiteral("0002_w.mp3"));
    EXPECT_EQ(window.WordTranslateMP3(), QStringLiteral("0002_wt.mp3"));
    EXPECT_EQ(window.SentenceOrgMP3(), QStringLiteral(".mp3")); // empty text, empty cell
    EXPECT_EQ(window.Comment(), QStringLiteral("Uwaga:\nokno"));
    EXPECT_EQ(window.CommentMP3(), QStringLiteral("0002_c.mp3"));
    const TRow& apple = *vocabulary.Rows[2];
    EXPECT_EQ(apple.SentenceOrg(), QStringLiteral("=1+1"));
    EXPECT_EQ(apple.SentenceTranslate(), QStringLiteral("2024")); // text stays text
    EXPECT_EQ(apple.SentenceTranslateMP3(), QStringLiteral("0003_st.mp3"));
    EXPECT_EQ(apple.Comment(), QStringLiteral("😀"));
    EXPECT_EQ(vocabulary.Rows[3]->WordOrg(), QStringLiteral("-v"));

    // Groups 5, 5, 2, 9, 5 in card order make four runs (5, 2, 9, then 5 again). LoadVocabulary
    // puts the all-groups entry with id 0 in front, so there are five entries and Dom appears
    // twice.
    ASSERT_EQ(vocabulary.Groups.size(), 5u); // "(wszystko)", then every run of a group
    const std::pair<qint32, QString> groups[] = {{0, AllGroupsCaption()},
                                                 {5, QStringLiteral("Dom")},
                                                 {2, QStringLiteral("Jedzenie – „owoce”")},
                                                 {9, QString()},
                                                 {5, QStringLiteral("Dom")}};
    for (size_t i = 0; i < vocabulary.Groups.size(); ++i) {
        EXPECT_EQ(vocabulary.Groups[i].Id, groups[i].first) << i;
        EXPECT_EQ(vocabulary.Groups[i].Name, groups[i].second) << i;
    }
    connection.Disconnect();

    // The read-back check of these same bytes against the unchanged source and settings must pass,
    // after the connection has been closed.
    EXPECT_NO_THROW(VerifyCourseWorkbook(workbook, source, settings, FDir.path()));
}

TEST_F(CourseWorkbook, SentenceFlagsFollowTheTexts)
{
    TCourseSource source = SampleSource();
    // CourseSettingsFor derives both flags from the cards. With sentences left on some cards,
    // Sentence stays true; once every sentence translation is cleared, SentenceTranslate is false.
    for (TCourseCard& card : source.Cards)
        card.SentenceTranslate.clear();
    TCourseSettings settings =
        CourseSettingsFor(source, QStringLiteral("T"), QStringLiteral("img/header.png"));
    EXPECT_TRUE(settings.Sentence);
    EXPECT_FALSE(settings.SentenceTranslate);
    for (TCourseCard& card : source.Cards)
        card.SentenceOrg.clear();
    settings = CourseSettingsFor(source, QStringLiteral("T"), QStringLiteral("img/header.png"));
    EXPECT_FALSE(settings.Sentence);

    const QString fileName = FDir.filePath(QStringLiteral("course.xls"));
    WriteFileBytes(fileName, ComposeCourseWorkbook(source, settings));
    TWorkbookConnection connection;
    connection.SetConnectionString(BuildConnectionString(fileName, false));
    connection.Connect();
    TCourseConfig config;
    // The workbook is written with both flags false and must read back that way. The default hooks
    // set no picture callback.
    ReadConfiguration(connection, FDir.path() + QLatin1Char('/'), config, {});
    EXPECT_FALSE(config.Sentence);
    EXPECT_FALSE(config.SentenceTranslate);
}

// The read-back check must catch a workbook that differs from its source.
TEST_F(CourseWorkbook, VerificationCatchesDifferences)
{
    const TCourseSource source = SampleSource();
    const TCourseSettings settings =
        CourseSettingsFor(source, QStringLiteral("T"), QStringLiteral("img/header.png"));
    const QByteArray workbook = ComposeCourseWorkbook(source, settings);
    // Each change alters exactly one thing: a comment, a sentence that was empty, the card count,
    // a group id (which also reshapes the group runs), a group name, the title, a sentence flag,
    // or the picture path.
    const std::vector<std::function<void(TCourseSource&, TCourseSettings&)>> changes = {
        [](TCourseSource& s, TCourseSettings&) { s.Cards[2].Comment = QStringLiteral("inny"); },
        [](TCourseSource& s, TCourseSettings&) { s.Cards[1].SentenceOrg = QStringLiteral("x"); },
        [](TCourseSource& s, TCourseSettings&) { s.Cards.pop_back(); },
        [](TCourseSource& s, TCourseSettings&) { s.Cards[4].GroupId = 2; },
        [](TCourseSource& s, TCourseSettings&) { s.Groups[0].Name = QStringLiteral("Dom!"); },
        [](TCourseSource&, TCourseSettings& t) { t.Title = QStringLiteral("U"); },
        [](TCourseSource&, TCourseSettings& t) { t.SentenceTranslate = false; },
        [](TCourseSource&, TCourseSettings& t) { t.Picture = QStringLiteral("img/missing.png"); },
    };
    // Each change is applied to fresh copies, so every run differs from the workbook in that one
    // way only. The index in the message names a change that went unnoticed.
    for (size_t i = 0; i < changes.size(); ++i) {
        TCourseSource other = source;
        TCourseSettings otherSettings = settings;
        changes[i](other, otherSettings);
        EXPECT_THROW(VerifyCourseWorkbook(workbook, other, otherSettings, FDir.path()), ELernadoError) << i;
    }
    // Without the header picture beside it the course would not start.
    ASSERT_TRUE(QFile::remove(FDir.filePath(QStringLiteral("img/header.png"))));
    // The original source and settings, which pass elsewhere, must now fail only because
    // img/header.png is gone.
    EXPECT_THROW(VerifyCourseWorkbook(workbook, source, settings, FDir.path()), ELernadoError);
}

} // namespace
