#pragma once

#include "vocabulary/Vocabulary.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

// The kind of test; the ordinal is the item index of the page's test-type selector.
enum class TTestMode {
    tmAngPol = 0,      // foreign word -> Polish translation
    tmPolAng = 1,      // Polish translation -> foreign word
    tmPolAngSample = 2 // listening exercise: the recording of the foreign word -> the written word
};

// One answer of a question.
class TTestAnswer {
public:
    TTestAnswer(const QString& ACaption, bool AIsCorrect) : FIsCorrect(AIsCorrect), FCaption(ACaption) {}

    bool IsCorrect() const { return FIsCorrect; }
    void SetIsCorrect(bool AValue) { FIsCorrect = AValue; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }

private:
    bool FIsCorrect = false;
    QString FCaption;
};

// One question: a prompt, the flashcard's sentence, an optional recording and its answers.
class TTestQuestion {
public:
    using TAnswerList = std::vector<std::unique_ptr<TTestAnswer>>;

    // The user's choice as a 1-based position in AnswerList; 0 means not answered.
    qint32 Answer() const { return FAnswer; }
    void SetAnswer(qint32 AValue) { FAnswer = AValue; }
    // The recording file name as the flashcard holds it; empty outside the listening exercise.
    const QString& QuestionSample() const { return FQuestionSample; }
    void SetQuestionSample(const QString& AValue) { FQuestionSample = AValue; }
    const QString& Question() const { return FQuestion; }
    void SetQuestion(const QString& AValue) { FQuestion = AValue; }
    const QString& Sentence() const { return FSentence; }
    void SetSentence(const QString& AValue) { FSentence = AValue; }

    const TAnswerList& AnswerList() const { return FAnswerList; }
    int AnswerCount() const { return static_cast<int>(FAnswerList.size()); }
    // The answer at a 0-based position.
    const TTestAnswer& AnswerAt(int AIndex) const
    {
        return *FAnswerList.at(static_cast<std::size_t>(AIndex));
    }

    void AddAnswer(const QString& ACaption, bool AIsCorrect);
    // Moves the answer at AFrom to ATo (0-based); the answers between shift by one place.
    void MoveAnswer(int AFrom, int ATo);

    // The 1-based position of the first right answer, 0 if there is none.
    qint32 CorrectAnswer() const;

private:
    qint32 FAnswer = 0;
    QString FQuestionSample;
    QString FQuestion;
    TAnswerList FAnswerList;
    QString FSentence;
};

// One test: its questions in the order they are numbered from 1.
class TTest {
public:
    using TQuestionList = std::vector<std::unique_ptr<TTestQuestion>>;

    explicit TTest(TTestMode ATestMode) : FTestMode(ATestMode) {}

    TTestMode TestMode() const { return FTestMode; }
    const TQuestionList& TestQuestions() const { return FTestQuestions; }
    int QuestionCount() const { return static_cast<int>(FTestQuestions.size()); }
    // The question at a 0-based position.
    TTestQuestion& QuestionAt(int AIndex) const
    {
        return *FTestQuestions.at(static_cast<std::size_t>(AIndex));
    }
    void AddQuestion(std::unique_ptr<TTestQuestion> AQuestion);

    qint32 CorrectAnswers() const;
    // Unanswered questions count as incorrect.
    qint32 InCorrectAnswers() const;
    // True when every question has an answer; true for a test without questions.
    bool IsAllAnswer() const;

private:
    TTestMode FTestMode;
    TQuestionList FTestQuestions;
};

// The generator the drawing uses; Random(n) is uniform over 0 .. n-1.
class TTestRandom {
public:
    explicit TTestRandom(std::uint64_t ASeed = 0) : FEngine(ASeed) {}

    void Seed(std::uint64_t ASeed) { FEngine.seed(ASeed); }
    void SeedFromClock();
    int Random(int AN);

private:
    std::mt19937_64 FEngine;
};

// The one generator of the program, seeded anew before each drawing.
TTestRandom& ProcessRandom();

// The fewest flashcards a drawing works with: one for the question, three for wrong answers.
constexpr int MinimumTestSource = 4;

// Draws a test of min(ACount, ASource.size()) questions from distinct flashcards of ASource, each
// with three wrong answers from three other flashcards and the right answer at a random place.
// The flashcards are only read. Throws ELernadoError when ACount is positive and ASource holds
// fewer than MinimumTestSource flashcards.
std::unique_ptr<TTest> DrawTest(const TRowList& ASource, TTestMode AMode, int ACount, TTestRandom& ARandom);

// ANumerator / ADenominator rounded to the nearest integer, an exact half to the even
// neighbour. Both non-negative; a zero denominator gives 0.
qint64 RoundHalfToEven(qint64 ANumerator, qint64 ADenominator);

// The score as a whole percentage of ACount questions; 0 for an empty test.
int PercentResult(int ACorrect, int ACount);
