/*
 * Drives the recording generation page through its widgets, with a browse page beside it, and
 * checks captions, defaults, page switching, the save dialog, the checks made before a run, and
 * whole runs. TPages builds a course folder holding the lesson fixture's recordings and fills a
 * vocabulary from Cards. It wires the generation page and the browse page to each other, hands the
 * browse page the vocabulary and shows the generation page. Each test ticks nodes in the browse
 * model and sets controls either by object name or through the page's members. It then presses the
 * start button and reads the log, the progress bar, the dialog calls recorded by TRecordingDialogs
 * and the files written into the course folder.
 */
#include "audio/ID3v2Tags.h"
#include "platform/MediaPlayer.h"
#include "recording/fmGenerate.h"
#include "support/TestCourse.h"
#include "support/TestSupport.h"
#include "vocabulary/fmBrowse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// "[yyyy-mm-dd hh:mm:ss] " in front of every log line.
const QString Stamp = QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )");

// The texts of one flashcard; an empty Sentence makes MakeRow give the card no sentence recording.
struct TCardText {
    QString Word, Translation, Sentence;
};

// The lesson fixture's recordings stand in for the flashcards' ones: card n speaks wn.mp3 and
// tn.mp3 where they exist.
const TCardText Cards[] = {
    {"apple", "jabłko", "An apple a day."},
    {"pear", "gruszka", "Pears are sweet."},
    {"plum", "śliwka", ""},
};

// Names every recording after the id, so card 2 gets w2.mp3, t2.mp3 and, having a sentence,
// s2.mp3. The sentence translation and the comment always get ".mp3", a name with nothing before
// the extension, which is reported as a missing file whenever those parts are asked for.
std::unique_ptr<TRow> MakeRow(int AId, int AGroup, const TCardText& AText)
{
    auto row = std::make_unique<TRow>();
    row->SetId(AId);
    row->SetGroupId(AGroup);
    row->SetWordOrg(AText.Word);
    row->SetWordTranslate(AText.Translation);
    row->SetSentenceOrg(AText.Sentence);
    row->SetWordOrgMP3(QStringLiteral("w%1.mp3").arg(AId));
    row->SetWordTranslateMP3(QStringLiteral("t%1.mp3").arg(AId));
    // A card without a sentence gets ".mp3" as well, so in the generation test card 3 ("plum")
    // logs a missing "<mp3 folder>.mp3" under the empty text "".
    row->SetSentenceOrgMP3(AText.Sentence.isEmpty() ? QStringLiteral(".mp3")
                                                    : QStringLiteral("s%1.mp3").arg(AId));
    row->SetSentenceTranslateMP3(".mp3");
    row->SetCommentMP3(".mp3");
    return row;
}

// A browse page with a fake player and the generation page beside it, on a course folder that
// holds the lesson fixture's recordings.
struct TPages {
    // Declared first, so it is built before the pages and is still alive while they are destroyed;
    // every dialog the pages open is recorded in its Calls.
    TRecordingDialogs Dialogs;
    TTestCourse Course{""};
    // The browse page plays through this player; tests keep the pointer to read its Commands and
    // IsPlaying.
    TFakeMediaPlayer* Player = new TFakeMediaPlayer;
    // Members are built in declaration order, so Course must come before Browse, which takes
    // Course.Dir() at construction.
    TframeBrowse Browse{nullptr, Course.Dir(), Player};
    TframeGenerate Generate{nullptr};

    // ACards flashcards: the three of Cards (groups 1, 2, 1), then plain ones of group 3.
    explicit TPages(int ACards = 3)
    {
        // QFile::copy does not create folders, so the mp3 folder has to exist first.
        QDir().mkpath(Course.Mp3Dir());
        for (const QString& name : QDir(TestDataDir() + "/lesson").entryList({"*.mp3"}))
            QFile::copy(TestDataDir() + "/lesson/" + name, Course.Mp3Dir() + name);
        // Card 3's word recording is a copy of w1.mp3, while t3.mp3 stays missing; the generation
        // test relies on exactly this to see one logged missing translation.
        QFile::copy(Course.Mp3Dir() + "w1.mp3", Course.Mp3Dir() + "w3.mp3");
        TVocabulary vocabulary;
        // Group ids 0 to 3. Cards 1 and 3 go into group 1, card 2 into group 2, and every card
        // past the third into group 3.
        vocabulary.Groups = {{"(wszystko)", 0}, {"Owoce", 1}, {"Inne", 2}, {"Reszta", 3}};
        // With ACards of 86, ids 4 to 86 become "word4" … "word86", each with the translation "x",
        // no sentence and group 3.
        for (int i = 0; i < ACards; ++i)
            vocabulary.Rows.push_back(
                i < 3 ? MakeRow(i + 1, i == 1 ? 2 : 1, Cards[i])
                      : MakeRow(i + 1, 3, {QStringLiteral("word%1").arg(i + 1), "x", ""}));
        // The generation page reaches the ticked cards through FBrowse, and the browse page
        // reaches the generator through SetGenerator; both links are set before the vocabulary is
        // handed over.
        Generate.FBrowse = &Browse;
        Generate.SetApplicationTitle("Kurs – żółw");
        Browse.SetGenerator(&Generate);
        // The vocabulary is moved in, so the local one is left empty.
        Browse.Adopt(std::move(vocabulary));
        Generate.resize(800, 700);
        Generate.show();
    }
    // Looks a control up by object name among all descendants of the generation page. A missing
    // name fails the test but still returns null, so callers that dereference the result first
    // check it with ASSERT_NE where it matters.
    template <class T> T* Find(const char* AName)
    {
        T* control = Generate.findChild<T*>(QLatin1String(AName));
        EXPECT_NE(control, nullptr) << AName;
        return control;
    }
    // Node n is the (n+1)-th card in list order, so Tick({0, 1, 2}) ticks the three cards of
    // Cards.
    void Tick(std::initializer_list<int> ANodes)
    {
        for (int node : ANodes)
            Browse.Model().SetChecked(node, true);
    }
    // Names a file directly in the course folder, beside its mp3 folder, where the tests put the
    // recording and its companions.
    QString Out(const QString& AName) const { return Course.Dir() + AName; }
    // Drops empty lines so that the line counts compare only logged entries.
    QStringList LogLines()
    {
        return Find<QPlainTextEdit>("mmoLog")->toPlainText().split('\n', Qt::SkipEmptyParts);
    }
    // btn2 is the "Rozpocznij generowanie nagrania" button.
    void Start() { Find<QPushButton>("btn2")->click(); }
    // Keeps, in call order, the messages of the recorded dialogs of one kind, such as "error" or
    // "information".
    QStringList Messages(const QString& AKind) const
    {
        QStringList messages;
        for (const auto& call : Dialogs.Calls)
            if (call.Kind == AKind)
                messages << call.Message;
        return messages;
    }
};

// The TXT and LRC files start with the UTF-8 byte order mark and end lines with CR LF; the three
// mark bytes are cut off before decoding and splitting.
QStringList TextLines(const QByteArray& AContent)
{
    EXPECT_TRUE(AContent.startsWith("\xEF\xBB\xBF"));
    return QString::fromUtf8(AContent.mid(3)).split("\r\n", Qt::SkipEmptyParts);
}

} // namespace

TEST(GeneratePage, CaptionsAndInitialState)
{
    TPages pages;
    struct TCaption {
        const char* Name;
        QString Text;
    };
    const TCaption captions[] = {
        {"lbl11", "Ilość wybranych słówek: 0"},
        {"rbWord", "Słówko"},
        {"rbWordTranslate", "Słówko -> Tłumaczenie"},
        {"rbTranslateWord", "Tłumaczenie -> Słówko"},
        {"chkAddSentence", "Dołączaj zdanie"},
        {"lblAfterSentencePause", "Przerwa po zdaniu:"},
        {"lblAfterSentencePauseSek", "sek."},
        {"chkAddSentenceTranslate", "Dołączaj tłumaczenie zdania"},
        {"chkAddComment", "Dołączaj komentarz"},
        {"chkLRC", "Generuj plik *.LRC (Format tekstowy dla urządzeń odtwarzających)"},
        {"chkTXT", "Generuj plik *.TXT (Wykaz słówek z nagrania)"},
        {"btn2", "Rozpocznij generowanie nagrania"},
        {"lbl12", "Przebieg generowania:"},
    };
    // Reading the "text" property works the same for labels, buttons, radio buttons and check
    // boxes, so one table covers them all.
    for (const TCaption& c : captions) {
        QWidget* control = pages.Find<QWidget>(c.Name);
        ASSERT_NE(control, nullptr);
        const QString text = control->property("text").toString();
        EXPECT_EQ(text, c.Text) << c.Name;
    }
    const TCaption groups[] = {{"grp2", "Krok 1: Kolejność elementów w nagraniu:"},
                               {"grp1", "Krok 2: Lokalizacja nagrania"},
                               {"grp3", "Krok 3: Opcje dodatkowe"}};
    for (const TCaption& c : groups)
        EXPECT_EQ(pages.Find<QGroupBox>(c.Name)->title(), c.Text) << c.Name;

    // Each pause page: its rows of caption, spin edit and unit.
    struct TPausePage {
        const char* Page;
        QStringList Labels;
        QStringList Spins;
    };
    const QString between = "Odstęp czasowy między kolejnymi słówkami:";
    const TPausePage pausePages[] = {
        {"ts1", {between, "sek."}, {"spedtWord_Time1"}},
        {"ts2",
         {"Odstęp czasowy między słówkiem a tłumaczeniem:", "sek.", between, "sek."},
         {"spedtWordTranslate_Time2", "spedtWordTranslate_Time1"}},
        {"ts3",
         {"Odstęp czasowy między tłumaczeniem a słówkiem:", "sek.", between, "sek."},
         {"spedtTranslateWord_Time2", "spedtTranslateWord_Time1"}},
    };
    for (const TPausePage& p : pausePages) {
        QWidget* page = pages.Find<QWidget>(p.Page);
        ASSERT_NE(page, nullptr);
        QStringList labels;
        // The expected lists follow the order in which findChildren returns a page's labels, each
        // caption followed by its unit.
        for (QLabel* label : page->findChildren<QLabel*>())
            labels << label->text();
        EXPECT_EQ(labels, p.Labels) << p.Page;
        for (const QString& spin : p.Spins)
            EXPECT_NE(page->findChild<QSpinBox*>(spin), nullptr) << spin.toStdString() << " on " << p.Page;
    }

    // All six spin edits 0..10, value 3; check boxes unchecked; target empty and read-only.
    for (const char* name : {"spedtWord_Time1", "spedtWordTranslate_Time2", "spedtWordTranslate_Time1",
                             "spedtTranslateWord_Time2", "spedtTranslateWord_Time1", "spedtFInalTime"}) {
        QSpinBox* spin = pages.Find<QSpinBox>(name);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->minimum(), 0) << name;
        EXPECT_EQ(spin->maximum(), 10) << name;
        EXPECT_EQ(spin->value(), 3) << name;
    }
    for (const char* name :
         {"chkAddSentence", "chkAddSentenceTranslate", "chkAddComment", "chkLRC", "chkTXT"})
        EXPECT_FALSE(pages.Find<QCheckBox>(name)->isChecked()) << name;
    EXPECT_TRUE(pages.Find<QLineEdit>("edtFileName")->text().isEmpty());
    EXPECT_TRUE(pages.Find<QLineEdit>("edtFileName")->isReadOnly());
    EXPECT_TRUE(pages.Find<QPlainTextEdit>("mmoLog")->isReadOnly());
    // At rest the bar spans 0 to 100; a run replaces the maximum with its item count.
    QProgressBar* progress = pages.Find<QProgressBar>("pbr1");
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 100);
    EXPECT_EQ(progress->value(), 0);

    // Word then translation is chosen, its page shown; the radio buttons switch pages.
    EXPECT_FALSE(pages.Find<QRadioButton>("rbWord")->isChecked());
    EXPECT_TRUE(pages.Find<QRadioButton>("rbWordTranslate")->isChecked());
    EXPECT_FALSE(pages.Find<QRadioButton>("rbTranslateWord")->isChecked());
    QStackedWidget* pgc1 = pages.Find<QStackedWidget>("pgc1");
    EXPECT_EQ(pgc1->currentWidget()->objectName(), "ts2");
    // The last step returns to rbWord from ts2, so switching away from each of the three pages is
    // covered.
    const std::pair<const char*, const char*> switches[] = {
        {"rbWord", "ts1"}, {"rbTranslateWord", "ts3"}, {"rbWordTranslate", "ts2"}, {"rbWord", "ts1"}};
    for (const auto& [radio, page] : switches) {
        pages.Find<QRadioButton>(radio)->click();
        EXPECT_TRUE(pages.Find<QRadioButton>(radio)->isChecked());
        EXPECT_EQ(pgc1->currentWidget()->objectName(), page) << radio;
    }
}

// The answer goes into the target as it stands: no ".mp3" is added to "/other/druga lekcja". An
// empty answer counts as a cancel and keeps the previous target, but the dialog was still opened,
// which makes three calls in all.
TEST(GeneratePage, SaveDialogSetsTheTarget)
{
    TPages pages;
    QLineEdit* target = pages.Find<QLineEdit>("edtFileName");
    pages.Dialogs.SaveAnswer = "/some/where/lekcja.mp3";
    pages.Find<QToolButton>("btn1")->click();
    ASSERT_EQ(pages.Dialogs.Calls.size(), 1);
    EXPECT_EQ(pages.Dialogs.Calls[0].Kind, "save");
    EXPECT_EQ(pages.Dialogs.Calls[0].Caption, "Zapisz...");
    EXPECT_TRUE(pages.Dialogs.Calls[0].Message.contains("*.mp3")) << "the MP3 filter";
    EXPECT_EQ(target->text(), "/some/where/lekcja.mp3");

    pages.Dialogs.SaveAnswer = "/other/druga lekcja";
    pages.Find<QToolButton>("btn1")->click();
    EXPECT_EQ(target->text(), "/other/druga lekcja") << "the dialog's name unchanged";

    pages.Dialogs.SaveAnswer.clear(); // cancelled
    pages.Find<QToolButton>("btn1")->click();
    EXPECT_EQ(target->text(), "/other/druga lekcja");
    EXPECT_EQ(pages.Dialogs.Calls.size(), 3);
}

// Each case sets up what an earlier run would leave behind and a playing player, then checks that
// a failed check changes none of it. The limit is 85 ticked cards: 86 is refused and 85 runs. The
// "no target" case ticks one card, so only the target check can fail.
TEST(GeneratePage, ChecksStopBeforeAnythingChanges)
{
    struct TCase {
        const char* Name;
        int Cards;
        int Ticked;
        bool Target;
        QString Error; // empty: the generation runs
    };
    const TCase cases[] = {
        {"nothing ticked", 3, 0, true, "Należy wybrać przynajmniej jedno słówko!"},
        {"86 ticked", 86, 86, true, "Nie można wybrać więcej niż 85 słówek!"},
        {"no target", 3, 1, false, "Proszę podać plik docelowy!"},
        {"85 ticked", 86, 85, true, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPages pages(c.Cards);
        for (int node = 0; node < c.Ticked; ++node)
            pages.Browse.Model().SetChecked(node, true);
        // What an earlier generation left: a log, a full progress bar, a recording.
        QPlainTextEdit* log = pages.Find<QPlainTextEdit>("mmoLog");
        QProgressBar* progress = pages.Find<QProgressBar>("pbr1");
        log->setPlainText("earlier log");
        progress->setMaximum(7);
        progress->setValue(7);
        WriteFileBytes(pages.Out("lesson.mp3"), "earlier recording");
        if (c.Target)
            pages.Generate.edtFileName->setText(pages.Out("lesson.mp3"));
        // Playing and then clearing the commands lets any "close" sent by the start button show up
        // in Commands.
        pages.Browse.PlayMP3("w1.mp3");
        pages.Player->Commands.clear();

        pages.Start();

        if (!c.Error.isEmpty()) {
            ASSERT_EQ(pages.Dialogs.Calls.size(), 1);
            EXPECT_EQ(pages.Dialogs.Calls[0].Kind, "error");
            EXPECT_EQ(pages.Dialogs.Calls[0].Message, c.Error);
            EXPECT_EQ(log->toPlainText(), "earlier log");
            EXPECT_EQ(progress->maximum(), 7);
            EXPECT_EQ(progress->value(), 7);
            EXPECT_EQ(ReadFileBytes(pages.Out("lesson.mp3")), QByteArray("earlier recording"));
            EXPECT_TRUE(pages.Player->Commands.isEmpty()) << "the player is left alone";
        } else {
            EXPECT_TRUE(pages.Messages("error").isEmpty())
                << pages.Messages("error").join('\n').toStdString();
            EXPECT_EQ(pages.Messages("information"), QStringList{"Plik został wygenerowany!"});
            // A successful run overwrites the earlier recording at the same target.
            EXPECT_NE(ReadFileBytes(pages.Out("lesson.mp3")), QByteArray("earlier recording"));
        }
    }
}

// Turns on sentences, LRC and TXT with pauses of 1 s and 2 s and no final pause, ticks the three
// cards and starts while a recording plays.
TEST(GeneratePage, GeneratesWithLogProgressAndCompletionMessage)
{
    TPages pages;
    pages.Tick({0, 1, 2});
    pages.Generate.edtFileName->setText(pages.Out("lesson.mp3"));
    pages.Generate.chkAddSentence->setChecked(true);
    pages.Generate.chkLRC->setChecked(true);
    pages.Generate.chkTXT->setChecked(true);
    pages.Generate.spedtWordTranslate_Time2->setValue(1);
    pages.Generate.spedtWordTranslate_Time1->setValue(2);
    pages.Generate.spedtFInalTime->setValue(0);
    pages.Find<QPlainTextEdit>("mmoLog")->setPlainText("earlier log");
    pages.Browse.PlayMP3("w1.mp3");
    ASSERT_TRUE(pages.Player->IsPlaying());
    pages.Player->Commands.clear();

    pages.Start();

    // The player was closed before anything was read.
    EXPECT_FALSE(pages.Player->IsPlaying());
    EXPECT_EQ(pages.Player->Commands.value(0), "close");

    // The log starts afresh; t3.mp3 does not exist and card 3 has no sentence.
    const QString mp3 = pages.Course.Mp3Dir();
    // Missing files are logged in the order they are met: card 2's sentence, then card 3's
    // translation, then card 3's empty sentence.
    const QStringList log = pages.LogLines();
    const QStringList expected = {
        "Inicjowanie generowania...",
        QString("\"Pears are sweet.\" -> Nie istnieje plik źródłowy: %1s2.mp3").arg(mp3),
        QString("\"śliwka\" -> Nie istnieje plik źródłowy: %1t3.mp3").arg(mp3),
        QString("\"\" -> Nie istnieje plik źródłowy: %1.mp3").arg(mp3),
        "Gotowe",
    };
    ASSERT_EQ(log.size(), expected.size()) << log.join('\n').toStdString();
    for (int i = 0; i < log.size(); ++i) {
        const QRegularExpression line(Stamp + QRegularExpression::escape(expected[i]) + "$");
        EXPECT_TRUE(line.match(log[i]).hasMatch()) << log[i].toStdString();
    }

    // Intro + 3 s; w1 + 1 s, t1 + 2 s, s1; w2 + 1 s, t2 + 2 s; w3 + 1 s; outro.
    QProgressBar* progress = pages.Find<QProgressBar>("pbr1");
    // Counting each recording and each silence as one item, the existing comment's groups give 2 +
    // 5 + 4 + 2 + 1 = 14; missing recordings add neither themselves nor their pauses.
    EXPECT_EQ(progress->maximum(), 14);
    EXPECT_EQ(progress->value(), progress->maximum());

    ASSERT_EQ(pages.Dialogs.Calls.size(), 1);
    EXPECT_EQ(pages.Dialogs.Calls[0].Kind, "information");
    EXPECT_EQ(pages.Dialogs.Calls[0].Caption, "Komunikat");
    EXPECT_EQ(pages.Dialogs.Calls[0].Message, "Plik został wygenerowany!");

    // Only recordings that were found appear, so "Pears are sweet." is absent and card 3 shows
    // just "plum"; the LRC has one line for each of the same 8 entries.
    EXPECT_EQ(
        TextLines(ReadFileBytes(pages.Out("lesson.txt"))),
        QStringList({"Intro", "apple", "jabłko", "An apple a day.", "pear", "gruszka", "plum", "Outro"}));
    EXPECT_EQ(TextLines(ReadFileBytes(pages.Out("lesson.lrc"))).size(), 8);

    // The tag texts.
    TID3v2Tag tag;
    QFile file(pages.Out("lesson.mp3"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_EQ(tag.ReadFromStream(&file), MP3ERR_None);
    EXPECT_EQ(tag.Title(), "Vokary mp3 aktywny trening");
    EXPECT_EQ(tag.Artist(), "Morvin www.lernado.example");
    // The album carries the application title that TPages set on the page.
    EXPECT_EQ(tag.Album(), "Kurs – żółw");
    EXPECT_EQ(tag.Genre(), "Languages");
    EXPECT_EQ(tag.Year(), "2012");
}

// Ticked cards still count when the filter hides them, and they are taken in list order rather
// than in visible order. With translation before word, each card's translation comes first. Card
// 2's sentence is left out because sentences are off. Card 3 has no t3.mp3, so only "plum"
// appears.
TEST(GeneratePage, TickedEntriesHiddenByTheFilterComeInListOrder)
{
    TPages pages;
    pages.Tick({0, 1, 2});
    // Show group 2 only: the first and the third flashcard are hidden but stay ticked.
    pages.Browse.Model().ApplyFilter(2, QString());
    ASSERT_FALSE(pages.Browse.Model().IsVisible(0));
    ASSERT_TRUE(pages.Browse.Model().IsVisible(1));
    ASSERT_FALSE(pages.Browse.Model().IsVisible(2));
    pages.Generate.rbTranslateWord->click();
    pages.Generate.spedtTranslateWord_Time2->setValue(0);
    pages.Generate.spedtTranslateWord_Time1->setValue(0);
    pages.Generate.edtFileName->setText(pages.Out("lesson.mp3"));
    pages.Generate.chkTXT->setChecked(true);

    pages.Start();

    ASSERT_EQ(pages.Messages("information"), QStringList{"Plik został wygenerowany!"});
    EXPECT_EQ(TextLines(ReadFileBytes(pages.Out("lesson.txt"))),
              QStringList({"Intro", "jabłko", "apple", "gruszka", "pear", "plum", "Outro"}));
}

TEST(GeneratePage, FailedGenerationShowsTheErrorAndKeepsNoFile)
{
    TPages pages;
    pages.Tick({0});
    pages.Generate.edtFileName->setText(pages.Out("lesson.mp3"));
    pages.Generate.chkLRC->setChecked(true);
    // Removing the three-second silence makes the run fail at the pause after the intro, before
    // any card is joined.
    ASSERT_TRUE(QFile::remove(pages.Course.Mp3Dir() + "000003s.mp3")); // the intro's pause

    pages.Start();

    const QStringList errors = pages.Messages("error");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("000003s.mp3")) << errors[0].toStdString();
    EXPECT_TRUE(pages.Messages("information").isEmpty());
    const QStringList log = pages.LogLines();
    ASSERT_GE(log.size(), 2);
    EXPECT_TRUE(QRegularExpression(Stamp + "Inicjowanie generowania...$").match(log.first()).hasMatch());
    EXPECT_TRUE(log.last().contains("000003s.mp3")) << log.last().toStdString();
    EXPECT_FALSE(log.join('\n').contains("Gotowe"));
    EXPECT_FALSE(QFile::exists(pages.Out("lesson.mp3")));
    EXPECT_FALSE(QFile::exists(pages.Out("lesson.lrc")));
    // Listing only files, including hidden ones, skips the mp3 folder, so the course folder must
    // hold no file at all: no recording, no LRC and no leftover temporary file.
    EXPECT_EQ(QDir(pages.Course.Dir()).entryList(QDir::Files | QDir::Hidden), QStringList())
        << "no temporary file left";
}
