/*
 * Builds and scores multiple-choice vocabulary tests. DrawTest copies the flashcard list and picks
 * each question's row only from the part not yet used, moving that row to the end so it cannot be
 * picked again. It then takes three wrong answers from a fresh copy, appends the right answer and
 * moves it to a random one of four places. TTest scores by comparing each question's 1-based
 * Answer with the position of its first right answer, and PercentResult turns that count into a
 * rounded percentage. ProcessRandom hands out one shared generator, which callers seed before
 * drawing.
 */
#include "quiz/TestModel.h"

#include "platform/LernadoError.h"

#include <algorithm>
#include <chrono>

void TTestQuestion::AddAnswer(const QString& ACaption, bool AIsCorrect)
{
    FAnswerList.push_back(std::make_unique<TTestAnswer>(ACaption, AIsCorrect));
}

// Indices outside the list, or equal ones, change nothing. Example: [w0,w1,w2,R] with
// MoveAnswer(3,1) rotates the range 1..3 and gives [w0,R,w1,w2].
void TTestQuestion::MoveAnswer(int AFrom, int ATo)
{
    const auto size = static_cast<int>(FAnswerList.size());
    if (AFrom < 0 || AFrom >= size || ATo < 0 || ATo >= size || AFrom == ATo)
        return;
    const auto begin = FAnswerList.begin();
    if (AFrom < ATo)
        std::rotate(begin + AFrom, begin + AFrom + 1, begin + ATo + 1);
    else
        std::rotate(begin + ATo, begin + AFrom, begin + AFrom + 1);
}

qint32 TTestQuestion::CorrectAnswer() const
{
    for (std::size_t i = 0; i < FAnswerList.size(); ++i)
        if (FAnswerList[i]->IsCorrect())
            return static_cast<qint32>(i + 1);
    return 0;
}

void TTest::AddQuestion(std::unique_ptr<TTestQuestion> AQuestion)
{
    FTestQuestions.push_back(std::move(AQuestion));
}

qint32 TTest::CorrectAnswers() const
{
    // A question without a right answer must not count its missing answer as right.
    return static_cast<qint32>(
        std::count_if(FTestQuestions.begin(), FTestQuestions.end(), [](const auto& AQuestion) {
            return AQuestion->Answer() != 0 && AQuestion->Answer() == AQuestion->CorrectAnswer();
        }));
}

qint32 TTest::InCorrectAnswers() const
{
    // Unanswered questions and questions without a right answer both land here.
    return QuestionCount() - CorrectAnswers();
}

bool TTest::IsAllAnswer() const
{
    return std::none_of(FTestQuestions.begin(), FTestQuestions.end(),
                        [](const auto& AQuestion) { return AQuestion->Answer() == 0; });
}

void TTestRandom::SeedFromClock()
{
    // The clock's tick count is the seed, so two drawings within one tick draw the same test.
    Seed(static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

int TTestRandom::Random(int AN)
{
    // For zero or one choice the engine is not advanced.
    if (AN <= 1)
        return 0;
    return std::uniform_int_distribution<int>(0, AN - 1)(FEngine);
}

TTestRandom& ProcessRandom()
{
    static TTestRandom random;
    return random;
}

namespace {

QString WrongAnswerText(const TRow& ARow, TTestMode AMode)
{
    return AMode == TTestMode::tmAngPol ? ARow.WordTranslate() : ARow.WordOrg();
}

// Moving an entry to the end keeps the not-yet-used entries at the front of the list.
void MoveToEnd(TRowList& AList, qsizetype AIndex)
{
    // QList::move shifts the entries after AIndex forward one place: [a,b,c,d] with index 1 gives
    // [a,c,d,b].
    AList.move(AIndex, AList.size() - 1);
}

} // namespace

std::unique_ptr<TTest> DrawTest(const TRowList& ASource, TTestMode AMode, int ACount, TTestRandom& ARandom)
{
    auto test = std::make_unique<TTest>(AMode);
    TRowList source = ASource;
    // An empty test cannot be shown or scored either, so an empty source is refused too.
    if (ACount > 0 && source.size() < MinimumTestSource)
        throw ELernadoError(QStringLiteral("Do wylosowania testu potrzeba przynajmniej czterech słówek."));

    // Asking for 20 questions from 12 flashcards gives 12 questions, and a negative count gives
    // none.
    const auto count = static_cast<int>(std::clamp<qsizetype>(ACount, 0, source.size()));
    const int size = static_cast<int>(source.size());
    for (int k = 0; k < count; ++k) {
        auto question = std::make_unique<TTestQuestion>();
        // The used rows sit at the tail, so Random(size - k) reaches only unused ones: with 12
        // rows, k=0 picks from 0..11 and k=1 from 0..10.
        const int i = ARandom.Random(size - k);
        const TRow& row = *source[i];
        QString rightText;
        switch (AMode) {
        case TTestMode::tmAngPol:
            question->SetQuestion(row.WordOrg());
            rightText = row.WordTranslate();
            break;
        case TTestMode::tmPolAng:
            question->SetQuestion(row.WordTranslate());
            rightText = row.WordOrg();
            break;
        case TTestMode::tmPolAngSample:
            question->SetQuestion(row.WordOrg());
            question->SetQuestionSample(row.WordOrgMP3());
            rightText = row.WordOrg();
            break;
        }
        question->SetSentence(row.SentenceOrg());
        MoveToEnd(source, i);

        // The copy is taken after the question's row moved to the end, so Random(size - 1 - j)
        // never reaches it, and each picked wrong answer is moved out of reach too. Rows used by
        // earlier questions stay eligible as wrong answers. With 4 rows, j=0 picks from the three
        // others.
        TRowList candidates = source;
        for (int j = 0; j < 3; ++j) {
            const int m = ARandom.Random(size - 1 - j);
            question->AddAnswer(WrongAnswerText(*candidates[m], AMode), false);
            MoveToEnd(candidates, m);
        }
        question->AddAnswer(rightText, true);
        // The right answer starts at index 3 and goes to slot 0..3; the wrong answers after that
        // slot shift back by one.
        question->MoveAnswer(3, ARandom.Random(4));
        test->AddQuestion(std::move(question));
    }
    return test;
}

qint64 RoundHalfToEven(qint64 ANumerator, qint64 ADenominator)
{
    if (ADenominator <= 0 || ANumerator <= 0)
        return 0;
    const qint64 quotient = ANumerator / ADenominator;
    const qint64 twiceRemainder = 2 * (ANumerator % ADenominator);
    // 7 of 40 gives 700/40 = 17 remainder 20, which is an exact half, and because 17 is odd the
    // result is 18. 1 of 8 gives 12.5, which rounds to the even 12.
    if (twiceRemainder > ADenominator || (twiceRemainder == ADenominator && quotient % 2 != 0))
        return quotient + 1;
    return quotient;
}

int PercentResult(int ACorrect, int ACount)
{
    // The product is formed in 64 bits, so a large count cannot overflow int.
    return static_cast<int>(RoundHalfToEven(static_cast<qint64>(ACorrect) * 100, ACount));
}
