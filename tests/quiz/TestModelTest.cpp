/*
 * Tests for the quiz model. DrawTest turns a list of flashcards, a mode, a requested count and a
 * seeded TTestRandom into a TTest. The tests check each drawn question against the card it came
 * from, that the same seed gives the same draw, that small sources are refused and that the right
 * answer's place is spread evenly. The scoring on TTest, PercentResult and RoundHalfToEven is
 * checked from hand-built questions. Every card's texts carry its vector index, so QuestionCard
 * and AnswerCard can recover the card behind any question or answer text.
 */
#include "quiz/TestModel.h"
#include "platform/LernadoError.h"

#include <QHash>
#include <QSet>
#include <array>
#include <gtest/gtest.h>

namespace {

// Flashcards whose texts name their number, so that every answer can be traced to its card.
std::vector<std::unique_ptr<TRow>> MakeRows(int ACount)
{
    // The vector owns the cards, and ListOf only hands out raw pointers, so the rows must outlive
    // every list and test built from them. The Id is i + 1, but the texts carry i: card 3 has Id
    // 4, "org3" and "pl3", so a number read from a text is the card's index in the vector.
    std::vector<std::unique_ptr<TRow>> rows;
    for (int i = 0; i < ACount; ++i) {
        auto row = std::make_unique<TRow>();
        row->SetId(i + 1);
        row->SetGroupId(1);
        row->SetWordOrg(QStringLiteral("org%1").arg(i));
        row->SetWordTranslate(QStringLiteral("pl%1").arg(i));
        row->SetSentenceOrg(QStringLiteral("sentence%1").arg(i));
        row->SetWordOrgMP3(QStringLiteral("org%1.mp3").arg(i));
        row->SetWordTranslateMP3(QStringLiteral("pl%1.mp3").arg(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Builds a non-owning list in vector order; its pointers stay valid only while ARows lives.
TRowList ListOf(const std::vector<std::unique_ptr<TRow>>& ARows)
{
    TRowList list;
    for (const auto& row : ARows)
        list.append(row.get());
    return list;
}

// The card a question was drawn from, found by its question text.
int QuestionCard(const TTestQuestion& AQuestion, TTestMode AMode)
{
    // In tmPolAng the Polish word is asked, so its text starts with "pl". The other two modes ask
    // the foreign "org" word; for example "pl17" reads back as card 17.
    const QString prefix = AMode == TTestMode::tmPolAng ? QStringLiteral("pl") : QStringLiteral("org");
    EXPECT_TRUE(AQuestion.Question().startsWith(prefix)) << AQuestion.Question().toStdString();
    // toInt gives 0 for text it cannot read, which would look like card 0, so the prefix check
    // above is what catches a mismatched text.
    return AQuestion.Question().mid(prefix.size()).toInt();
}

// The card an answer text belongs to.
int AnswerCard(const QString& ACaption, TTestMode AMode)
{
    // Answers are Polish words only in tmAngPol. In tmPolAng and in the listening mode they are
    // foreign "org" words.
    const QString prefix = AMode == TTestMode::tmAngPol ? QStringLiteral("pl") : QStringLiteral("org");
    EXPECT_TRUE(ACaption.startsWith(prefix)) << ACaption.toStdString();
    return ACaption.mid(prefix.size()).toInt();
}

// The three modes that every drawing property is checked in.
constexpr std::array<TTestMode, 3> AllModes = {TTestMode::tmAngPol, TTestMode::tmPolAng,
                                               TTestMode::tmPolAngSample};

} // namespace

// ---------------------------------------------------------------------------------------------
// Drawing

struct TDrawCase {
    // How many cards MakeRows builds for the case.
    int SourceSize;
    // The question count passed to DrawTest, which may exceed the source size.
    int Requested;
};

class DrawTestProperties : public ::testing::TestWithParam<TDrawCase> {};

TEST_P(DrawTestProperties, HoldForEverySeedAndMode)
{
    const TDrawCase drawCase = GetParam();
    const auto rows = MakeRows(drawCase.SourceSize);
    const TRowList source = ListOf(rows);
    // The test holds as many questions as it can: {4, 20} gives 4 and {120, 40} gives 40.
    const int expected = std::min(drawCase.SourceSize, drawCase.Requested);
    for (const TTestMode mode : AllModes) {
        // 150 seeds for each of the three modes gives 450 draws for every size case.
        for (std::uint64_t seed = 1; seed <= 150; ++seed) {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << " seed " << seed);
            TTestRandom random(seed);
            const auto test = DrawTest(source, mode, drawCase.Requested, random);
            ASSERT_EQ(test->TestMode(), mode);
            ASSERT_EQ(test->QuestionCount(), expected);
            QSet<int> questionCards;
            for (const auto& question : test->TestQuestions()) {
                const int card = QuestionCard(*question, mode);
                // Asserted rather than expected, so that rows[card] below is never indexed out of
                // range.
                ASSERT_TRUE(card >= 0 && card < drawCase.SourceSize);
                EXPECT_FALSE(questionCards.contains(card)) << "card " << card << " asked twice";
                questionCards.insert(card);
                const TRow& row = *rows[static_cast<size_t>(card)];

                // A freshly drawn question has no stored answer; 0 marks unanswered.
                EXPECT_EQ(question->Answer(), 0);
                EXPECT_EQ(question->Sentence(), row.SentenceOrg());
                EXPECT_EQ(question->QuestionSample(),
                          mode == TTestMode::tmPolAngSample ? row.WordOrgMP3() : QString());
                // One right answer and three wrong ones taken from other cards, which is why a
                // source needs at least four cards.
                ASSERT_EQ(question->AnswerCount(), 4);
                int correct = 0;
                QSet<int> wrongCards;
                for (const auto& answer : question->AnswerList()) {
                    if (answer->IsCorrect()) {
                        ++correct;
                        EXPECT_EQ(answer->Caption(),
                                  mode == TTestMode::tmAngPol ? row.WordTranslate() : row.WordOrg());
                    } else {
                        const int wrongCard = AnswerCard(answer->Caption(), mode);
                        EXPECT_NE(wrongCard, card);
                        EXPECT_TRUE(wrongCard >= 0 && wrongCard < drawCase.SourceSize);
                        wrongCards.insert(wrongCard);
                    }
                }
                EXPECT_EQ(correct, 1);
                // The set drops duplicates, so a size of 3 means the three wrong answers come from
                // three different cards.
                EXPECT_EQ(wrongCards.size(), 3) << "wrong answers must come from three distinct cards";
                EXPECT_GE(question->CorrectAnswer(), 1);
                if (mode == TTestMode::tmPolAngSample) {
                    // In the listening mode the question text is the foreign word whose sample is
                    // played, and the right answer shows that same word.
                    EXPECT_EQ(question->AnswerAt(question->CorrectAnswer() - 1).Caption(),
                              question->Question());
                }
            }
            // Together with the count and no-duplicate checks this means all cards were used: for
            // {19, 20}, 19 questions come from 19 different cards.
            if (drawCase.SourceSize <= drawCase.Requested) {
                EXPECT_EQ(questionCards.size(), drawCase.SourceSize) << "every card becomes one question";
            }
        }
    }
}

// The sizes straddle the requested counts of 20 and 40 from both sides and include the smallest
// allowed source of 4. The lambda names each instance, for example "Source4Requested20".
INSTANTIATE_TEST_SUITE_P(Sizes, DrawTestProperties,
                         ::testing::Values(TDrawCase{4, 20}, TDrawCase{5, 40}, TDrawCase{19, 20},
                                           TDrawCase{20, 20}, TDrawCase{21, 20}, TDrawCase{40, 40},
                                           TDrawCase{120, 20}, TDrawCase{120, 40}),
                         [](const auto& AInfo) {
                             return "Source" + std::to_string(AInfo.param.SourceSize) + "Requested" +
                                    std::to_string(AInfo.param.Requested);
                         });

// With exactly four cards, each question's four answers must cover all of cards 0 to 3, and the
// flagged one must be the asked card.
TEST(DrawTest, SourceOfFourUsesTheOtherThreeCardsAsWrongAnswers)
{
    const auto rows = MakeRows(4);
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
        TTestRandom random(seed);
        const auto test = DrawTest(ListOf(rows), TTestMode::tmAngPol, 20, random);
        ASSERT_EQ(test->QuestionCount(), 4);
        for (const auto& question : test->TestQuestions()) {
            const int card = QuestionCard(*question, TTestMode::tmAngPol);
            QSet<int> all;
            for (const auto& answer : question->AnswerList())
                all.insert(AnswerCard(answer->Caption(), TTestMode::tmAngPol));
            EXPECT_EQ(all, (QSet<int>{0, 1, 2, 3}));
            EXPECT_EQ(
                AnswerCard(question->AnswerAt(question->CorrectAnswer() - 1).Caption(), TTestMode::tmAngPol),
                card);
        }
    }
}

// Drawing 20 of 60 cards: no seed may yield the cards in ascending list order, and over 100 seeds
// every card, the first and last included, must be asked at least once.
TEST(DrawTest, MoreCardsThanRequestedAreAskedInRandomOrderFromAllOverTheSource)
{
    const auto rows = MakeRows(60);
    int inListOrder = 0;
    QSet<int> everAsked;
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
        TTestRandom random(seed);
        const auto test = DrawTest(ListOf(rows), TTestMode::tmPolAng, 20, random);
        ASSERT_EQ(test->QuestionCount(), 20);
        QList<int> cards;
        for (const auto& question : test->TestQuestions())
            cards.append(QuestionCard(*question, TTestMode::tmPolAng));
        everAsked.unite(QSet<int>(cards.begin(), cards.end()));
        if (std::is_sorted(cards.begin(), cards.end()))
            ++inListOrder;
    }
    EXPECT_EQ(inListOrder, 0);
    EXPECT_EQ(everAsked.size(), 60) << "the first and last cards must be reachable too";
}

TEST(DrawTest, SameSeedDrawsTheSameTest)
{
    const auto rows = MakeRows(30);
    // Flattens a test into its question texts and answer captions, marking the right answer with
    // "*", so that both the order of questions and the place of each right answer are compared.
    const auto describe = [](const TTest& ATest) {
        QStringList texts;
        for (const auto& question : ATest.TestQuestions()) {
            texts << question->Question();
            for (const auto& answer : question->AnswerList())
                texts << answer->Caption() + (answer->IsCorrect() ? "*" : "");
        }
        return texts;
    };
    TTestRandom first(77);
    TTestRandom second(77);
    TTestRandom other(78);
    const auto a = DrawTest(ListOf(rows), TTestMode::tmAngPol, 20, first);
    const auto b = DrawTest(ListOf(rows), TTestMode::tmAngPol, 20, second);
    const auto c = DrawTest(ListOf(rows), TTestMode::tmAngPol, 20, other);
    EXPECT_EQ(describe(*a), describe(*b));
    // This relies on seeds 77 and 78 producing different draws.
    EXPECT_NE(describe(*a), describe(*c));
}

TEST(DrawTest, LeavesTheSourceListAndCardsAlone)
{
    const auto rows = MakeRows(10);
    const TRowList source = ListOf(rows);
    const TRowList before = source;
    TTestRandom random(5);
    // The returned test is discarded; only the source list and its cards are checked afterwards.
    DrawTest(source, TTestMode::tmPolAngSample, 20, random);
    // QList of pointers compares the pointers themselves, so this checks the same cards in the
    // same order.
    EXPECT_EQ(source, before);
    EXPECT_EQ(rows[3]->WordOrg(), QStringLiteral("org3"));
}

// Answer texts are never compared: only the flag says which answer is right.
TEST(DrawTest, SharedTranslationsStillGiveExactlyOneRightAnswer)
{
    // Every translation becomes "dom", so in tmAngPol all four captions of each question are
    // equal.
    auto rows = MakeRows(6);
    for (auto& row : rows)
        row->SetWordTranslate(QStringLiteral("dom"));
    TTestRandom random(3);
    const auto test = DrawTest(ListOf(rows), TTestMode::tmAngPol, 20, random);
    ASSERT_EQ(test->QuestionCount(), 6);
    for (const auto& question : test->TestQuestions()) {
        int flagged = 0;
        for (const auto& answer : question->AnswerList()) {
            EXPECT_EQ(answer->Caption(), QStringLiteral("dom"));
            flagged += answer->IsCorrect() ? 1 : 0;
        }
        EXPECT_EQ(flagged, 1);
    }
}

TEST(DrawTest, RefusesFewerThanFourCards)
{
    // Every source size below MinimumTestSource must throw ELernadoError.
    for (int size = 0; size < MinimumTestSource; ++size) {
        const auto rows = MakeRows(size);
        TTestRandom random(1);
        EXPECT_THROW(DrawTest(ListOf(rows), TTestMode::tmAngPol, 20, random), ELernadoError) << size;
    }
    // Nothing requested needs no cards.
    TTestRandom random(1);
    // An empty source with nothing requested gives an empty test instead of throwing.
    const auto empty = DrawTest({}, TTestMode::tmPolAng, 0, random);
    EXPECT_EQ(empty->QuestionCount(), 0);
}

// The right answer must be equally likely at each of the four places. Pearson's chi-square over
// 6000 seeded questions, three degrees of freedom: 30.67 is exceeded by chance with probability
// below one in a million.
TEST(DrawTest, RightAnswerPositionIsUniform)
{
    const auto rows = MakeRows(25);
    std::array<int, 4> counts{};
    int total = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        // Multiplying by 7919 spreads the seeds apart, and seed % 3 cycles the mode value through
        // 0, 1 and 2.
        TTestRandom random(seed * 7919);
        const auto test = DrawTest(ListOf(rows), static_cast<TTestMode>(seed % 3), 20, random);
        for (const auto& question : test->TestQuestions()) {
            ASSERT_GE(question->CorrectAnswer(), 1);
            ++counts[static_cast<size_t>(question->CorrectAnswer() - 1)];
            ++total;
        }
    }
    // 25 cards cover the 20 requested, so each of the 300 draws gives 20 questions: 300 × 20 =
    // 6000.
    ASSERT_EQ(total, 6000);
    // 1500 are expected at each place. A count of 1560 adds (60 × 60) / 1500 = 2.4 to the
    // statistic.
    const double expected = total / 4.0;
    double chiSquare = 0;
    for (const int count : counts)
        chiSquare += (count - expected) * (count - expected) / expected;
    EXPECT_LT(chiSquare, 30.67) << counts[0] << " " << counts[1] << " " << counts[2] << " " << counts[3];
}

TEST(TestRandom, StaysInRange)
{
    TTestRandom random(11);
    std::array<int, 5> seen{};
    for (int i = 0; i < 2000; ++i) {
        // Random(n) must return a value from 0 to n − 1, so Random(1) can only be 0, and 2000
        // draws should hit all five values of Random(5).
        const int value = random.Random(5);
        ASSERT_TRUE(value >= 0 && value < 5) << value;
        ++seen[static_cast<size_t>(value)];
        ASSERT_EQ(random.Random(1), 0);
    }
    for (const int count : seen)
        EXPECT_GT(count, 0);
}

// ---------------------------------------------------------------------------------------------
// Questions and scoring

struct TMoveCase {
    // The 0-based place the right answer is moved to.
    int To;
    // The captions expected afterwards, in order.
    const char* Order;
};

TEST(TestQuestion, RightAnswerMovesToItsPlaceAndWrongAnswersKeepTheirOrder)
{
    const TMoveCase cases[] = {{0, "RABC"}, {1, "ARBC"}, {2, "ABRC"}, {3, "ABCR"}};
    for (const TMoveCase& moveCase : cases) {
        TTestQuestion question;
        question.AddAnswer("A", false);
        question.AddAnswer("B", false);
        question.AddAnswer("C", false);
        question.AddAnswer("R", true);
        // Moves R from index 3 while A, B and C keep their relative order: with To 1 the order is
        // "ARBC" and CorrectAnswer is 2, because it is 1-based.
        question.MoveAnswer(3, moveCase.To);
        QString order;
        for (const auto& answer : question.AnswerList())
            order += answer->Caption();
        EXPECT_EQ(order, QLatin1String(moveCase.Order));
        EXPECT_EQ(question.CorrectAnswer(), moveCase.To + 1);
    }
}

TEST(TestQuestion, CorrectAnswerIsTheFirstFlaggedPosition)
{
    // With no answers at all, both the stored answer and the right answer are 0.
    TTestQuestion question;
    EXPECT_EQ(question.Answer(), 0);
    EXPECT_EQ(question.CorrectAnswer(), 0);
    question.AddAnswer("a", false);
    question.AddAnswer("b", false);
    EXPECT_EQ(question.CorrectAnswer(), 0);
    question.AddAnswer("c", true);
    question.AddAnswer("d", true);
    // Two answers are flagged, and the first one, "c" at index 2, gives the 1-based value 3.
    EXPECT_EQ(question.CorrectAnswer(), 3);
    EXPECT_EQ(question.AnswerAt(2).Caption(), QStringLiteral("c"));
    EXPECT_TRUE(question.AnswerAt(3).IsCorrect());
}

namespace {

// A test whose questions have their right answer at the given 1-based places and the given
// stored answers.
std::unique_ptr<TTest> MakeScoredTest(const QList<int>& ARight, const QList<int>& AAnswers)
{
    // Each question gets the captions "1" to "4" with place ARight[i] flagged. AAnswers is indexed
    // alongside, so it needs at least as many entries as ARight.
    auto test = std::make_unique<TTest>(TTestMode::tmAngPol);
    for (qsizetype i = 0; i < ARight.size(); ++i) {
        auto question = std::make_unique<TTestQuestion>();
        for (int place = 1; place <= 4; ++place)
            question->AddAnswer(QString::number(place), place == ARight[i]);
        // An answer of 0 leaves the question unanswered.
        question->SetAnswer(AAnswers[i]);
        test->AddQuestion(std::move(question));
    }
    return test;
}

} // namespace

struct TScoreCase {
    const char* Name;
    QList<int> Right;
    QList<int> Answers;
    int Correct;
    int InCorrect;
    bool AllAnswered;
};

TEST(TestScore, CountsAndCompleteness)
{
    // An empty test counts as fully answered, and an unanswered question counts as incorrect. In
    // "mixed with a gap", questions 1 and 3 are right, the 0 on question 2 and the 1 against a
    // right answer of 4 are wrong, which gives 2 and 2, not all answered.
    const TScoreCase cases[] = {
        {"empty test", {}, {}, 0, 0, true},
        {"nothing answered", {1, 2, 3}, {0, 0, 0}, 0, 3, false},
        {"all right", {1, 4, 2}, {1, 4, 2}, 3, 0, true},
        {"all wrong", {1, 4, 2}, {2, 3, 1}, 0, 3, true},
        {"answer 3 with the right answer at place 3", {3}, {3}, 1, 0, true},
        {"mixed with a gap", {1, 2, 3, 4}, {1, 0, 3, 1}, 2, 2, false},
        {"last one unanswered", {2, 2}, {2, 0}, 1, 1, false},
    };
    for (const TScoreCase& scoreCase : cases) {
        SCOPED_TRACE(scoreCase.Name);
        const auto test = MakeScoredTest(scoreCase.Right, scoreCase.Answers);
        EXPECT_EQ(test->CorrectAnswers(), scoreCase.Correct);
        EXPECT_EQ(test->InCorrectAnswers(), scoreCase.InCorrect);
        EXPECT_EQ(test->IsAllAnswer(), scoreCase.AllAnswered);
    }
}

// A question built without a right answer must not score its missing answer as right.
TEST(TestScore, UnansweredQuestionWithoutRightAnswerIsNotCorrect)
{
    // Both the stored answer and CorrectAnswer are 0 here, so plainly comparing them would wrongly
    // count the question as right.
    TTest test(TTestMode::tmPolAng);
    auto question = std::make_unique<TTestQuestion>();
    question->AddAnswer("x", false);
    test.AddQuestion(std::move(question));
    EXPECT_EQ(test.CorrectAnswers(), 0);
    EXPECT_EQ(test.InCorrectAnswers(), 1);
}

struct TPercentCase {
    int Correct;
    int Count;
    int Percent;
};

TEST(TestScore, PercentRoundsHalfToEven)
{
    // Percent is 100 × Correct / Count with halves rounded to even: 1/40 is 2.5, giving 2; 3/40 is
    // 7.5, giving 8; 5/8 is 62.5, giving 62; 3/8 is 37.5, giving 38. A count of 0 gives 0.
    const TPercentCase cases[] = {
        {13, 20, 65}, {1, 40, 2},  {3, 40, 8},   {7, 20, 35},   {0, 20, 0}, {20, 20, 100}, {40, 40, 100},
        {5, 40, 12},  {7, 40, 18}, {1, 3, 33},   {2, 3, 67},    {1, 8, 12}, {3, 8, 38},    {5, 8, 62},
        {0, 0, 0},    {1, 19, 5},  {10, 19, 53}, {19, 19, 100}, {0, 4, 0},  {1, 4, 25},
    };
    for (const TPercentCase& percentCase : cases)
        EXPECT_EQ(PercentResult(percentCase.Correct, percentCase.Count), percentCase.Percent)
            << percentCase.Correct << " of " << percentCase.Count;
}

TEST(TestScore, RoundHalfToEvenOnHalves)
{
    // Each row is numerator, denominator and expected result: 1/2 = 0.5 gives 0, 3/2 = 1.5 gives
    // 2, 5/2 = 2.5 gives 2, 11/4 = 2.75 gives 3. A zero denominator gives 0.
    const std::array<std::array<qint64, 3>, 8> cases = {{
        {1, 2, 0},
        {3, 2, 2},
        {5, 2, 2},
        {7, 2, 4},
        {9, 4, 2},
        {11, 4, 3},
        {0, 7, 0},
        {7, 0, 0},
    }};
    for (const auto& row : cases)
        EXPECT_EQ(RoundHalfToEven(row[0], row[1]), row[2]) << row[0] << "/" << row[1];
}
