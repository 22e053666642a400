#pragma once

#include "vocabulary/Vocabulary.h"

#include <QString>
#include <functional>
#include <optional>

class TMP3Generator;

// The publisher, named in the artist text of every generated recording.
QString PublisherName();
QString PublisherAddress();
QString ProductPageUrl();

// The order of word and translation in a lesson.
enum class TLessonOrder { Word, WordTranslation, TranslationWord };

// The choices of one training recording, as the generation page or the command line gives them.
struct TLessonSettings {
    std::optional<TLessonOrder> Order = TLessonOrder::WordTranslation;
    int PauseBetween = 3; // after each flashcard's pair (or word)
    int PauseInside = 3;  // between word and translation
    bool Sentence = false;
    bool SentenceTranslation = false;
    bool Comment = false;
    int SentencePause = 3; // after each sentence, sentence translation and comment
    bool LRC = false;
    bool TXT = false;
    QString Target;
    QString Album; // the application title
};

// The largest number of flashcards one recording takes.
constexpr int MaxLessonCards = 85;

// The checks before anything starts: 1 to 85 ticked flashcards and a target. Throws
// ELernadoError with the message the user sees.
void CheckLesson(int ACheckedCount, const TLessonSettings& ASettings);

// Everything after the checks: a new assembler with the tag texts, target and companions; the
// intro with 3 seconds of silence; for each flashcard in list order its pair and the chosen
// extras, each followed by its pause; the outro; then the recording is generated. Log lines go
// to ALog, progress reports to AProgress. Throws ELernadoError ("Nieznana kolejność!" without an
// order, or whatever stops the generation).
void GenerateLesson(const TLessonSettings& ASettings, const TRowList& ACards, const QString& AMp3Dir,
                    const std::function<void(const QString&)>& ALog,
                    const std::function<void(int AStep, int ATotal)>& AProgress);

// The assembler calls of a lesson, without generating: for tests and for the command line's
// dry runs. The generator receives the items of GenerateLesson.
void AddLessonItems(TMP3Generator& AGenerator, const TLessonSettings& ASettings, const TRowList& ACards,
                    const QString& AMp3Dir);
