/*
 * Builds one training recording from the ticked flashcards. CheckLesson rejects bad input before
 * any work starts. GenerateLesson then sets up an assembler with the tag texts, target and
 * companion files, and AddLessonItems queues the intro, each card's recordings with their pauses,
 * and the outro. Generate then joins the queued files.
 */
#include "recording/LessonPlan.h"

#include "platform/LernadoError.h"
#include "recording/MP3Generator.h"

QString PublisherName()
{
    return QStringLiteral("Morvin");
}

QString PublisherAddress()
{
    return QStringLiteral("www.lernado.example");
}

QString ProductPageUrl()
{
    return QStringLiteral("https://www.lernado.example/lernado-cd/");
}

void CheckLesson(int ACheckedCount, const TLessonSettings& ASettings)
{
    if (ACheckedCount < 1)
        throw ELernadoError(QStringLiteral("Należy wybrać przynajmniej jedno słówko!"));
    // The message text repeats the limit itself, so it has to change together with MaxLessonCards.
    if (ACheckedCount > MaxLessonCards)
        throw ELernadoError(QStringLiteral("Nie można wybrać więcej niż 85 słówek!"));
    if (ASettings.Target.isEmpty())
        throw ELernadoError(QStringLiteral("Proszę podać plik docelowy!"));
}

void AddLessonItems(TMP3Generator& AGenerator, const TLessonSettings& ASettings, const TRowList& ACards,
                    const QString& AMp3Dir)
{
    const int between = ASettings.PauseBetween;
    // Word order plays no translation after the word, so the inside pause is dropped: with
    // PauseInside 3 this gives 0 in Word order and 3 in the others.
    const int inside = ASettings.Order == TLessonOrder::Word ? 0 : ASettings.PauseInside;
    // AddFile follows each file with silence files: one 10-second file per whole ten seconds, then
    // one for the rest. A pause of 3 queues a single 3-second file, and 23 queues two 10-second
    // files and one 3-second file.
    AGenerator.AddFile(AMp3Dir + QStringLiteral("000123.mp3"), 3, QStringLiteral("Intro"));
    for (const TRow* card : ACards) {
        const TRow& r = *card;
        // Without an order the pair is left out; the page stops before that happens.
        if (ASettings.Order)
            switch (*ASettings.Order) {
            case TLessonOrder::Word:
                // Alone in the pair, the word takes the between pause that otherwise follows the
                // second recording.
                AGenerator.AddFile(AMp3Dir + r.WordOrgMP3(), between, r.WordOrg());
                break;
            case TLessonOrder::WordTranslation:
                AGenerator.AddFile(AMp3Dir + r.WordOrgMP3(), inside, r.WordOrg());
                AGenerator.AddFile(AMp3Dir + r.WordTranslateMP3(), between, r.WordTranslate());
                break;
            case TLessonOrder::TranslationWord:
                AGenerator.AddFile(AMp3Dir + r.WordTranslateMP3(), inside, r.WordTranslate());
                AGenerator.AddFile(AMp3Dir + r.WordOrgMP3(), between, r.WordOrg());
                break;
            }
        // The extras come after the pair in a fixed order: sentence, translation, comment. A
        // missing source file is only logged by AddFile and left out.
        if (ASettings.Sentence)
            AGenerator.AddFile(AMp3Dir + r.SentenceOrgMP3(), ASettings.SentencePause, r.SentenceOrg());
        if (ASettings.SentenceTranslation)
            AGenerator.AddFile(AMp3Dir + r.SentenceTranslateMP3(), ASettings.SentencePause,
                               r.SentenceTranslate());
        if (ASettings.Comment)
            AGenerator.AddFile(AMp3Dir + r.CommentMP3(), ASettings.SentencePause, r.Comment());
    }
    AGenerator.AddFile(AMp3Dir + QStringLiteral("100123.mp3"), 0, QStringLiteral("Outro"));
}

void GenerateLesson(const TLessonSettings& ASettings, const TRowList& ACards, const QString& AMp3Dir,
                    const std::function<void(const QString&)>& ALog,
                    const std::function<void(int AStep, int ATotal)>& AProgress)
{
    // AddLessonItems would silently drop every pair without an order, so the order is checked here
    // before anything is logged or built.
    if (!ASettings.Order)
        throw ELernadoError(QStringLiteral("Nieznana kolejność!"));
    if (ALog)
        ALog(FormatLogLine(QStringLiteral("Inicjowanie generowania...")));
    TMP3Generator generator;
    generator.SetLog(ALog);
    generator.SetID3_Title(QStringLiteral("Vokary mp3 aktywny trening"));
    generator.SetID3_Artist(PublisherName() + QLatin1Char(' ') + PublisherAddress());
    generator.SetID3_Album(ASettings.Album);
    generator.SetID3_Genre(QStringLiteral("Languages"));
    generator.SetID3_Year(QStringLiteral("2012"));
    generator.SetFileNameMP3(ASettings.Target);
    generator.SetGenerateLRC(ASettings.LRC);
    generator.SetGenerateTXT(ASettings.TXT);
    generator.SetOnProgress(AProgress);
    // The log and progress callbacks are set before the items are added, so every skipped file and
    // every step reaches them.
    AddLessonItems(generator, ASettings, ACards, AMp3Dir);
    generator.Generate();
    if (ALog)
        ALog(FormatLogLine(QStringLiteral("Gotowe")));
}
