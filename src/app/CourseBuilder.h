#pragma once

#include "app/CourseSource.h"

#include <QByteArray>
#include <QString>
#include <functional>

// Builds a course the program can open: db.dat (a version-2 workbook, encoded), the spoken
// recordings of every text in mp3/ (espeak-ng, then LAME: constant bit rate, mono), the ten
// silence recordings, an intro and an outro, and the header picture in img/.

struct TCourseBuildOptions {
    QString ForeignVoice = QStringLiteral("en"); // espeak-ng voice of the foreign texts
    QString NativeVoice = QStringLiteral("pl");  // and of the Polish ones
    QString Title = QStringLiteral("Lernado CD");
    QString Picture;        // header picture to copy; empty: one is drawn with the title
    int Bitrate = 64;       // kbit/s
    int SampleRate = 22050; // Hz
    int Speed = 150;        // words a minute, a little slower than espeak-ng's own pace
    QString Intro;          // spoken at the start of a lesson; empty: a greeting with the title
    QString Outro;          // spoken at its end; empty: a closing phrase
};

enum class TRecordingKind { Word, Sentence, WordTranslate, SentenceTranslate, Comment };

// The recording name a workbook cell holds for a text of flashcard AId (the program appends
// ".mp3"): "0001_w", "0001_s", "0001_wt", "0001_st", "0001_c". A text with nothing to say (empty
// or blank) has no recording and an empty cell.
QString CourseRecordingName(int AId, TRecordingKind AKind, const QString& AText);

// The configuration a course's workbook carries besides its flashcards.
struct TCourseSettings {
    QString Title;
    QString Picture; // relative to the course directory
    bool Sentence = true;
    bool SentenceTranslate = true;
};
// Sentence flags: "TAK" when any flashcard has that text.
TCourseSettings CourseSettingsFor(const TCourseSource& ASource, const QString& ATitle,
                                  const QString& APicture);

// The version-2 workbook (.xls bytes): words sheet "Arkusz1", groups "Arkusz2", configuration
// "Arkusz3", each under a row of captions.
QByteArray ComposeCourseWorkbook(const TCourseSource& ASource, const TCourseSettings& ASettings);

// Reads the workbook the way the program does at start-up (configuration, groups, flashcards;
// the header picture must exist in ACourseDir) and throws ELernadoError unless it gives back
// exactly the source.
void VerifyCourseWorkbook(const QByteArray& AWorkbook, const TCourseSource& ASource,
                          const TCourseSettings& ASettings, const QString& ACourseDir);

// Throws ELernadoError unless LAME can write constant-bit-rate MP3 at these values.
void CheckMp3Format(int ABitrate, int ASampleRate);

struct TCourseBuildStep {
    int Done = 0; // recordings handled so far, this one included
    int Total = 0;
    QString Name;      // file name in mp3/
    bool Made = false; // false: an up-to-date recording was kept
};

struct TCourseBuildResult {
    int Cards = 0;
    int Groups = 0;
    int Made = 0;
    int Kept = 0;
    int Removed = 0; // recordings of an earlier build that the course no longer names
    qint64 Mp3Bytes = 0;
    double Mp3Seconds = 0;
    qint64 DatabaseBytes = 0;
};

// Builds the course into ACourseDir (created when missing). Restartable: recordings whose text,
// voice and format are unchanged since an earlier build are kept (mp3/.course-build.json
// remembers what each was made from); an interrupted build resumes where it stopped. db.dat is
// written last, complete or not at all, once it reads back. Throws ELernadoError.
TCourseBuildResult BuildCourse(const TCourseSource& ASource, const TCourseBuildOptions& AOptions,
                               const QString& ACourseDir,
                               const std::function<void(const TCourseBuildStep&)>& AProgress = {});
