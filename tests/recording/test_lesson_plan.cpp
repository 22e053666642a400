/*
 * Checks how AddLessonItems lays out a lesson in a TMP3Generator, how CheckLesson validates the
 * word count and the target, and that GenerateLesson refuses a missing order. The TCards fixture
 * writes small recording files into a temporary mp3 folder and hands out rows. Items flattens the
 * generator's queue into "file|word" strings, so each test compares a single list. Every expected
 * list starts with the intro and a 3 s pause and ends with the outro, and Pause builds the name of
 * each pause item.
 */
#include "platform/LernadoError.h"
#include "recording/LessonPlan.h"
#include "recording/MP3Generator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two flashcards whose recordings all exist (AddFile looks only for the files), and a third whose
// sentence, sentence translation and comment cells were empty.
struct TCards {
    // Owns every file the fixture writes, so they are removed together with the fixture.
    QTemporaryDir Dir;
    // List hands out raw pointers into these rows, so the fixture must outlive any TRowList it
    // returns.
    std::vector<std::unique_ptr<TRow>> Rows;
    TCards()
    {
        // The mp3 folder must exist before the writes below, because WriteFileBytes throws when it
        // cannot open a file.
        QDir().mkpath(Mp3Dir());
        const QStringList texts[] = {{"apple", "jabłko", "An apple a day.", "Jabłko dziennie.", "policzalny"},
                                     {"pear", "gruszka", "Pears are sweet.", "Gruszki są słodkie.", "owoc"},
                                     {"plum", "śliwka", "", "", ""}};
        for (int i = 0; i < 3; ++i) {
            auto row = std::make_unique<TRow>();
            const QString n = QString::number(i + 1);
            // Only the first two cards get their own sentence, sentence translation and comment
            // recordings. The third gets the bare name ".mp3" for those, which is the path
            // EmptyCellsGiveLogLinesAndNoItems expects in its log lines.
            const bool full = i < 2;
            row->SetId(i + 1);
            row->SetWordOrg(texts[i][0]);
            row->SetWordTranslate(texts[i][1]);
            row->SetSentenceOrg(texts[i][2]);
            row->SetSentenceTranslate(texts[i][3]);
            row->SetComment(texts[i][4]);
            row->SetWordOrgMP3(n + "_w.mp3");
            row->SetWordTranslateMP3(n + "_wt.mp3");
            row->SetSentenceOrgMP3(full ? n + "_s.mp3" : ".mp3");
            row->SetSentenceTranslateMP3(full ? n + "_st.mp3" : ".mp3");
            row->SetCommentMP3(full ? n + "_c.mp3" : ".mp3");
            // Writes a three-byte "ID3" file for each real name and skips ".mp3", so the third
            // card's empty cells point at a file that does not exist.
            for (const QString& name : {row->WordOrgMP3(), row->WordTranslateMP3(), row->SentenceOrgMP3(),
                                        row->SentenceTranslateMP3(), row->CommentMP3()})
                if (name != ".mp3")
                    WriteFileBytes(Mp3Dir() + name, "ID3");
            Rows.push_back(std::move(row));
        }
        // The intro and outro recordings that every expected list begins and ends with.
        for (const char* name : {"000123.mp3", "100123.mp3"})
            WriteFileBytes(Mp3Dir() + name, "ID3");
    }
    QString Mp3Dir() const { return Dir.path() + "/mp3/"; }
    // Picks rows by zero-based index, e.g. {0, 1} gives apple and pear. An index of 3 or more is
    // out of range.
    TRowList List(std::initializer_list<int> AIndexes) const
    {
        TRowList list;
        for (int i : AIndexes)
            list << Rows[size_t(i)].get();
        return list;
    }
};

// The items as "file|word", the file without its folder.
QStringList Items(const TMP3Generator& AGenerator)
{
    QStringList items;
    // Walks Files() in queue order and drops the folder, e.g. the mp3 folder's 1_w.mp3 with the
    // word apple becomes "1_w.mp3|apple".
    for (const auto& item : AGenerator.Files())
        items << QFileInfo(item->FileName()).fileName() + "|" + item->Word();
    return items;
}

// Target keeps its default here. The three bools are, in order, sentence, sentence translation and
// comment.
TLessonSettings Settings(std::optional<TLessonOrder> AOrder, int ABetween, int AInside, bool ASentence,
                         bool ASentenceTranslation, bool AComment, int ASentencePause)
{
    TLessonSettings settings;
    settings.Order = AOrder;
    settings.PauseBetween = ABetween;
    settings.PauseInside = AInside;
    settings.Sentence = ASentence;
    settings.SentenceTranslation = ASentenceTranslation;
    settings.Comment = AComment;
    settings.SentencePause = ASentencePause;
    return settings;
}

const QString Intro = "000123.mp3|Intro";
const QString Outro = "100123.mp3|Outro";
QString Pause(int ASeconds)
{
    // Pause(4) gives "000004s.mp3|#PAUSE#". The value 10 needs its own branch because the padding
    // assumes one digit; it gives "000010s.mp3" rather than "0000010s.mp3".
    return ASeconds == 10 ? "000010s.mp3|#PAUSE#" : QString("00000%1s.mp3|#PAUSE#").arg(ASeconds);
}

} // namespace

// Each case runs on a fresh generator over apple and pear. Comparing whole lists checks both where
// each pause sits and how many there are.
TEST(LessonPlan, ItemsFollowTheOrderAndExtrasTables)
{
    using O = TLessonOrder;
    struct TCase {
        const char* Name;
        TLessonSettings Settings;
        QStringList Expected; // between intro (with its 3 s) and outro
    };
    // How to read the table: the between pause follows the word block, the inside pause sits
    // between word and translation, and the sentence pause follows each extra. For example, the
    // second case with between 10 and inside 1 gives apple, 1 s, jabłko, 10 s. A pause of 0 adds
    // no item, as the third and fifth cases show.
    const TCase cases[] = {
        {"word only: P1 after each word; the inside pause plays no part",
         Settings(O::Word, 4, 7, false, false, false, 3),
         {"1_w.mp3|apple", Pause(4), "2_w.mp3|pear", Pause(4)}},
        {"word then translation: P2 inside the pair, P1 after it",
         Settings(O::WordTranslation, 10, 1, false, false, false, 3),
         {"1_w.mp3|apple", Pause(1), "1_wt.mp3|jabłko", Pause(10), "2_w.mp3|pear", Pause(1),
          "2_wt.mp3|gruszka", Pause(10)}},
        {"translation then word; a pause of 0 adds nothing",
         Settings(O::TranslationWord, 5, 0, false, false, false, 3),
         {"1_wt.mp3|jabłko", "1_w.mp3|apple", Pause(5), "2_wt.mp3|gruszka", "2_w.mp3|pear", Pause(5)}},
        {"word only with all three extras and the sentence pause 2",
         Settings(O::Word, 3, 3, true, true, true, 2),
         {"1_w.mp3|apple", Pause(3), "1_s.mp3|An apple a day.", Pause(2), "1_st.mp3|Jabłko dziennie.",
          Pause(2), "1_c.mp3|policzalny", Pause(2), "2_w.mp3|pear", Pause(3), "2_s.mp3|Pears are sweet.",
          Pause(2), "2_st.mp3|Gruszki są słodkie.", Pause(2), "2_c.mp3|owoc", Pause(2)}},
        {"word then translation with the sentence, sentence pause 0",
         Settings(O::WordTranslation, 2, 1, true, false, false, 0),
         {"1_w.mp3|apple", Pause(1), "1_wt.mp3|jabłko", Pause(2), "1_s.mp3|An apple a day.", "2_w.mp3|pear",
          Pause(1), "2_wt.mp3|gruszka", Pause(2), "2_s.mp3|Pears are sweet."}},
        {"translation then word with sentence translation and comment, sentence pause 10",
         Settings(O::TranslationWord, 1, 2, false, true, true, 10),
         {"1_wt.mp3|jabłko", Pause(2), "1_w.mp3|apple", Pause(1), "1_st.mp3|Jabłko dziennie.", Pause(10),
          "1_c.mp3|policzalny", Pause(10), "2_wt.mp3|gruszka", Pause(2), "2_w.mp3|pear", Pause(1),
          "2_st.mp3|Gruszki są słodkie.", Pause(10), "2_c.mp3|owoc", Pause(10)}},
        {"the comment alone",
         Settings(O::Word, 0, 0, false, false, true, 1),
         {"1_w.mp3|apple", "1_c.mp3|policzalny", Pause(1), "2_w.mp3|pear", "2_c.mp3|owoc", Pause(1)}},
        {"without an order the pair is left out, the extras stay",
         Settings(std::nullopt, 3, 3, true, false, false, 1),
         {"1_s.mp3|An apple a day.", Pause(1), "2_s.mp3|Pears are sweet.", Pause(1)}},
    };
    TCards cards;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new generator per case keeps items from one case out of the next.
        TMP3Generator generator;
        QStringList log;
        // All files exist here, so any log line means an item pointed at a wrong name.
        generator.SetLog([&](const QString& ALine) { log << ALine; });
        AddLessonItems(generator, c.Settings, cards.List({0, 1}), cards.Mp3Dir());
        // The intro and its 3 s come first whatever the case's pauses, and the outro comes last.
        const QStringList expected = QStringList{Intro, Pause(3)} + c.Expected + QStringList{Outro};
        EXPECT_EQ(Items(generator), expected);
        EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
        // Every file path, intro and outro included, must sit directly in the fixture's mp3
        // folder.
        for (const auto& item : generator.Files())
            EXPECT_EQ(QFileInfo(item->FileName()).path() + "/", cards.Mp3Dir())
                << "all in the recording folder";
    }
}

// Uses 0 and 10 for every pause to show that neither changes the 3 s after the intro or the
// outro's zero pause.
TEST(LessonPlan, IntroHasThreeSecondsAndOutroNone)
{
    TCards cards;
    // Whatever the pauses, the intro is followed by 3 s and the outro by nothing.
    for (int pause : {0, 10}) {
        TMP3Generator generator;
        AddLessonItems(generator, Settings(TLessonOrder::Word, pause, pause, true, true, true, pause),
                       cards.List({0}), cards.Mp3Dir());
        const QStringList items = Items(generator);
        // Stops the iteration before last() could read an empty list.
        ASSERT_GE(items.size(), 3);
        EXPECT_EQ(items.mid(0, 2), QStringList({Intro, Pause(3)})) << pause;
        EXPECT_EQ(items.last(), Outro) << pause;
        // Checks the field itself, because a 0 s pause adds no item and would not show in Items.
        EXPECT_EQ(generator.Files().back()->PauseAfterFile(), 0);
    }
}

// Row index 2 is plum. Each of its three empty cells produces a log line and no item, while the
// word and the translation still play.
TEST(LessonPlan, EmptyCellsGiveLogLinesAndNoItems)
{
    TCards cards;
    TMP3Generator generator;
    QStringList log;
    generator.SetLog([&](const QString& ALine) { log << ALine; });
    AddLessonItems(generator, Settings(TLessonOrder::WordTranslation, 3, 3, true, true, true, 2),
                   cards.List({2}), cards.Mp3Dir());
    EXPECT_EQ(Items(generator),
              QStringList({Intro, Pause(3), "3_w.mp3|plum", Pause(3), "3_wt.mp3|śliwka", Pause(3), Outro}));
    ASSERT_EQ(log.size(), 3) << "sentence, sentence translation, comment";
    // Each line must be a bracketed timestamp, an empty quoted word and the message naming the
    // missing ".mp3" file. Escaping keeps the folder path literal in the pattern.
    const QRegularExpression line(
        R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] "" -> Nie istnieje plik źródłowy: )" +
        QRegularExpression::escape(cards.Mp3Dir() + ".mp3") + "$");
    for (const QString& l : log)
        EXPECT_TRUE(line.match(l).hasMatch()) << l.toStdString();
}

// CheckLesson tests the word count before the target. A count of 0 or 86 gives the count error
// even when a target is given, while 1 and 85, the bounds that pass, reach the target check.
TEST(LessonPlan, ChecksInOrder)
{
    struct TCase {
        int Count;
        QString Target;
        QString Error;
    };
    const TCase cases[] = {{0, "", "Należy wybrać przynajmniej jedno słówko!"},
                           {0, "x.mp3", "Należy wybrać przynajmniej jedno słówko!"},
                           {86, "", "Nie można wybrać więcej niż 85 słówek!"},
                           {86, "x.mp3", "Nie można wybrać więcej niż 85 słówek!"},
                           {1, "", "Proszę podać plik docelowy!"},
                           {85, "", "Proszę podać plik docelowy!"},
                           {1, "x.mp3", ""},
                           {85, "x.mp3", ""}};
    for (const TCase& c : cases) {
        TLessonSettings settings;
        settings.Target = c.Target;
        // A case that expects an error but gets none fails on EXPECT_TRUE, and a wrong message
        // fails on EXPECT_EQ.
        try {
            CheckLesson(c.Count, settings);
            EXPECT_TRUE(c.Error.isEmpty()) << c.Count;
        } catch (const ELernadoError& error) {
            EXPECT_EQ(error.Message(), c.Error) << c.Count;
        }
    }
}

// Without an order, GenerateLesson must throw before logging anything or creating the target file.
TEST(LessonPlan, NoOrderStopsTheGeneration)
{
    TCards cards;
    QStringList log;
    TLessonSettings settings = Settings(std::nullopt, 3, 3, false, false, false, 3);
    // The target lies inside the fixture's temporary folder, so the exists check cannot see a file
    // left by another run.
    settings.Target = cards.Dir.filePath("lesson.mp3");
    try {
        GenerateLesson(settings, cards.List({0}), cards.Mp3Dir(), [&](const QString& ALine) { log << ALine; },
                       {});
        FAIL() << "no error";
    } catch (const ELernadoError& error) {
        EXPECT_EQ(error.Message(), "Nieznana kolejność!");
    }
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(settings.Target));
}
