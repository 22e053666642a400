/*
 * Widget tests for the test page TframeTest, wired to a TframeBrowse that holds a small course
 * built into a temporary folder. The fixture finds controls by object name, drives them with
 * clicks and key events, and reads back texts, colours, visibility and the page's TTest. Dialogs
 * go to TRecordingDialogs and sound to TFakeMediaPlayer, so the tests can check messages, Yes/No
 * choices and played files without real windows or audio. The tests follow the page from its
 * settings through a running test and the results panel to review, and check that a refused start
 * leaves the running test as it was.
 */
#include "platform/MediaPlayer.h"
#include "quiz/fmTest.h"
#include "support/TestSupport.h"
#include "vocabulary/fmBrowse.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Error texts expected when too few words are ticked, or when the chosen group is too small.
const QString TooFewTicked = QStringLiteral("Należy wybrać przynajmniej cztery słówka!");
const QString TooSmallGroup =
    QStringLiteral("Wybrana grupa tematyczna musi zawierać przynajmniej cztery słówka!");
// Colours are compared exactly, so Green has to be (0, 128, 0) as the page paints it.
const QColor Black(0, 0, 0);
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

struct TCourseGroup {
    QString Name;
    // Group id written into each of the group's cards.
    qint32 Id;
    // How many cards the group gets.
    int Cards;
};

// The browse page with a small course of its own (groups "Dom" 30 cards, "Praca" 12, "Mały" 2)
// and a test page wired to it, both driven through controls found by their names.
class TestPage : public ::testing::Test {
protected:
    // Card numbers run on across groups: "Dom" holds cards 0 to 29, "Praca" 30 to 41 and "Mały" 42
    // and 43.
    void SetUp() override { Build({{"Dom", 1, 30}, {"Praca", 2, 12}, {"Mały", 3, 2}}); }

    void Build(const QList<TCourseGroup>& AGroups)
    {
        // Stops the build at once if the temporary folder could not be created.
        ASSERT_TRUE(Dir.isValid());
        // The page is released before the browser because it was handed a raw pointer to it
        // through SetBrowser.
        Page.reset();
        Browse.reset();
        // Samples are written under mp3 in the course folder, where Mp3() later looks for them.
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("mp3")));
        TVocabulary vocabulary;
        // The first group entry is the all-groups caption with id 0, ahead of the real groups.
        vocabulary.Groups.push_back({AllGroupsCaption(), 0});
        // One running number across all groups gives every card a unique id, word and sample name.
        int number = 0;
        for (const TCourseGroup& group : AGroups) {
            vocabulary.Groups.push_back({group.Name, group.Id});
            for (int i = 0; i < group.Cards; ++i, ++number) {
                auto row = std::make_unique<TRow>();
                row->SetId(number + 1);
                row->SetGroupId(group.Id);
                row->SetWordOrg(QStringLiteral("word%1").arg(number));
                row->SetWordTranslate(QStringLiteral("słowo%1").arg(number));
                row->SetSentenceOrg(QStringLiteral("This is sentence %1.").arg(number));
                row->SetWordOrgMP3(QStringLiteral("w%1.mp3").arg(number));
                // Each card's sample file exists on disk, filled with 16 bytes.
                WriteFileBytes(Dir.path() + QStringLiteral("/mp3/w%1.mp3").arg(number),
                               QByteArray(16, '\xff'));
                vocabulary.Rows.push_back(std::move(row));
            }
        }
        // The fixture keeps this pointer so it can read the files the fake player recorded.
        Player = new TFakeMediaPlayer;
        // The course path is given with a trailing slash.
        Browse = std::make_unique<TframeBrowse>(nullptr, Dir.path() + QLatin1Char('/'), Player);
        Browse->Adopt(std::move(vocabulary));
        Page = std::make_unique<TframeTest>(nullptr);
        Page->SetBrowser(Browse.get());
        // Sized and shown so that isVisible, geometry and grab reflect a real layout.
        Page->resize(900, 680);
        Page->show();
    }

    template <typename T> T* Control(const char* AName) const
    {
        // EXPECT instead of ASSERT, so a missing control reports its name and the caller gets
        // null.
        T* control = Page->findChild<T*>(QLatin1String(AName));
        EXPECT_NE(control, nullptr) << AName;
        return control;
    }
    QLabel* Label(const char* AName) const { return Control<QLabel>(AName); }
    QPushButton* Button(const char* AName) const { return Control<QPushButton>(AName); }
    QWidget* Widget(const char* AName) const { return Control<QWidget>(AName); }
    QList<QRadioButton*> Answers() const
    {
        // The buttons A to D stand for answer places 1 to 4, that is list indices 0 to 3.
        return {Control<QRadioButton>("rbAnswerA"), Control<QRadioButton>("rbAnswerB"),
                Control<QRadioButton>("rbAnswerC"), Control<QRadioButton>("rbAnswerD")};
    }

    void Tick(int ACount)
    {
        // Ticks the first ACount nodes and unticks the rest, so each call replaces the previous
        // selection.
        for (int node = 0; node < Browse->NodeCount(); ++node)
            Browse->Model().SetChecked(node, node < ACount);
    }
    void Start(int ATestType, int ANumbersIndex)
    {
        // Type index 0, 1 and 2 are the foreign-to-Polish, Polish-to-foreign and listening tests;
        // numbers index 0 is 20 questions and 1 is 40.
        Control<QComboBox>("cbTestType")->setCurrentIndex(ATestType);
        Control<QComboBox>("cbQuestionNumbers")->setCurrentIndex(ANumbersIndex);
        Button("btn1")->click();
    }
    void ChooseGroup(const QString& AName)
    {
        // Choosing the group source enables the group combo and fills it on first use.
        Control<QRadioButton>("rbCategory")->click();
        auto* groups = Control<QComboBox>("cmbGroup");
        const int index = groups->findText(AName);
        ASSERT_GE(index, 0) << AName.toStdString();
        groups->setCurrentIndex(index);
    }

    // ActiveQuestion is 1-based, while QuestionAt takes a 0-based index.
    const TTestQuestion& Shown() const { return Page->Test()->QuestionAt(Page->ActiveQuestion() - 1); }
    // Checks the answer button of the right or of a wrong answer of the question shown.
    void AnswerShown(bool ARight)
    {
        const int right = Shown().CorrectAnswer();
        ASSERT_GE(right, 1);
        // Index right % 4 is the button for place right + 1 (wrapping from 4 to 1), so it always
        // differs from the right button at right − 1: a right answer at 4 picks button 0, one at 2
        // picks button 2.
        Answers()[ARight ? right - 1 : right % 4]->click();
    }
    // Answers every question in order, the first ARight right and the rest wrong, then ends.
    void AnswerAllAndEnd(int ARight)
    {
        // Asserting the active number checks that each Next click moves exactly one question on.
        const int count = Page->Test()->QuestionCount();
        for (int n = 1; n <= count; ++n) {
            ASSERT_EQ(Page->ActiveQuestion(), n);
            AnswerShown(n <= ARight);
            // No Next on the last question, where that button is disabled.
            if (n < count)
                Button("btnNext")->click();
        }
        Button("btnEndTest")->click();
    }
    QColor QuestionColor() const { return Label("lblQuestion")->palette().color(QPalette::WindowText); }
    QStringList Played() const { return Player->Played; }
    // The full path of a sample as the page hands it to the player.
    QString Mp3(const QString& AName) const { return Dir.path() + QStringLiteral("/mp3/") + AName; }

    // Declared first, so it is destroyed last, after the page and browser that use its files.
    QTemporaryDir Dir;
    // Records every dialog call; YesAnswer decides what a question dialog returns.
    TRecordingDialogs Dialogs;
    TFakeMediaPlayer* Player = nullptr;
    std::unique_ptr<TframeBrowse> Browse;
    std::unique_ptr<TframeTest> Page;
};

QStringList Items(const QComboBox* ACombo)
{
    QStringList items;
    for (int i = 0; i < ACombo->count(); ++i)
        items << ACombo->itemText(i);
    return items;
}

} // namespace

TEST_F(TestPage, StartsWithTheSettingsOnly)
{
    EXPECT_EQ(Control<QGroupBox>("grp3")->title(), QStringLiteral("Ustawienia testu"));
    EXPECT_EQ(Control<QGroupBox>("grp2")->title(), QStringLiteral("Test"));
    EXPECT_EQ(Label("lbl4")->text(), QStringLiteral("Rodzaj ćwiczeń"));
    EXPECT_EQ(Label("Label2")->text(), QStringLiteral("Ilość pytań"));
    EXPECT_EQ(Label("Label3")->text(), QStringLiteral("Zestaw pytań"));
    auto* testType = Control<QComboBox>("cbTestType");
    EXPECT_EQ(Items(testType), (QStringList{"Test Obce -> PL", "Test PL -> Obce", "Ćwiczenie - Słuchanie"}));
    EXPECT_EQ(testType->currentIndex(), 0);
    auto* numbers = Control<QComboBox>("cbQuestionNumbers");
    EXPECT_EQ(Items(numbers), (QStringList{"20", "40"}));
    EXPECT_EQ(numbers->currentIndex(), 0);
    EXPECT_EQ(Control<QRadioButton>("rbSelectedWords")->text(), QStringLiteral("Zaznaczone słówka"));
    EXPECT_TRUE(Control<QRadioButton>("rbSelectedWords")->isChecked());
    EXPECT_EQ(Control<QRadioButton>("rbCategory")->text(), QStringLiteral("Grupa tematyczna"));
    EXPECT_FALSE(Control<QRadioButton>("rbCategory")->isChecked());
    auto* groups = Control<QComboBox>("cmbGroup");
    EXPECT_EQ(Items(groups), QStringList{"(wszystko)"});
    EXPECT_FALSE(groups->isEnabled());
    EXPECT_EQ(Button("btn1")->text(), QStringLiteral("Rozpocznij test"));

    // grp2 stays hidden until a test starts. isVisibleTo checks that the sentence and tips are
    // also hidden inside grp2, apart from grp2's own state.
    EXPECT_FALSE(Widget("grp2")->isVisible());
    EXPECT_FALSE(Widget("pnlResults")->isVisible());
    EXPECT_FALSE(Widget("lblSentence")->isVisibleTo(Widget("grp2")));
    EXPECT_FALSE(Widget("lblTips")->isVisibleTo(Widget("grp2")));
    EXPECT_EQ(Button("btnPrevious")->text(), QStringLiteral("Poprzednie pytanie"));
    EXPECT_EQ(Button("btnNext")->text(), QStringLiteral("Następne pytanie"));
    EXPECT_TRUE(Button("btnNext")->isDefault());
    EXPECT_EQ(Button("btnEndTest")->text(), QStringLiteral("Zakończ"));
    EXPECT_EQ(
        Label("lblTips")->text(),
        QStringLiteral("* Przejrzyj pytania testowe. Słowa, dla których udzieliłeś poprawnych odpowiedzi, "
                       "oznaczono zielonym kolorem, w przypadku błędnych - kolorem czerwonym. Możesz "
                       "poprawiać swoje odpowiedzi. "));
    EXPECT_EQ(Label("Label1")->text(), QStringLiteral("Wyniki"));
    EXPECT_EQ(Button("BitBtn1")->text(), QStringLiteral("Ok"));
    EXPECT_TRUE(Label("lblQuestion")->font().bold());
    // The question is printed larger than its "Pytanie n z m" number.
    EXPECT_GT(Label("lblQuestion")->font().pointSizeF(), Label("lblQuestionNumber")->font().pointSizeF());
    EXPECT_TRUE(Label("lblSentence")->font().bold());
    EXPECT_TRUE(Label("lblSentence")->wordWrap());
    EXPECT_TRUE(Label("lblTips")->wordWrap());
    EXPECT_EQ(Label("lblCorrectAnswers")->palette().color(QPalette::WindowText), Green);
    EXPECT_EQ(Label("lblInCorrectAnswers")->palette().color(QPalette::WindowText), Red);
    EXPECT_EQ(Label("lblPercentResult")->palette().color(QPalette::WindowText), Black);
    EXPECT_TRUE(Label("lblPercentResult")->font().bold());
    // No test exists until one is started.
    EXPECT_EQ(Page->Test(), nullptr);
    EXPECT_TRUE(Dialogs.Calls.isEmpty());
}

TEST_F(TestPage, RunningResultsAndReviewStates)
{
    // 25 ticked cards with 20 requested give a full 20-question test.
    Tick(25);
    Start(0, 0);
    ASSERT_NE(Page->Test(), nullptr);
    // Running.
    EXPECT_TRUE(Widget("grp2")->isVisible());
    EXPECT_TRUE(Widget("grp2")->isEnabled());
    EXPECT_TRUE(Widget("grp3")->isEnabled());
    EXPECT_TRUE(Button("btnEndTest")->isEnabled());
    EXPECT_TRUE(Widget("lblQuestion")->isVisible());
    EXPECT_FALSE(Widget("lblSentence")->isVisible());
    EXPECT_FALSE(Widget("lblTips")->isVisible());
    EXPECT_FALSE(Widget("pnlResults")->isVisible());
    EXPECT_FALSE(Widget("btnPlay")->isVisible());
    EXPECT_EQ(QuestionColor(), Black);
    EXPECT_EQ(Label("lblQuestionNumber")->text(), QStringLiteral("Pytanie 1 z 20"));
    EXPECT_EQ(Label("lblQuestion")->text(), Shown().Question());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Answers()[i]->text(), Shown().AnswerAt(i).Caption());
        EXPECT_FALSE(Answers()[i]->isChecked());
    }

    // All 20 answered right, so ending shows 100% without asking anything.
    AnswerAllAndEnd(20);
    // Results: a fully answered test asks nothing.
    EXPECT_TRUE(Dialogs.Calls.isEmpty());
    EXPECT_TRUE(Widget("pnlResults")->isVisible());
    // While results are up, both group boxes are disabled; only the panel's Ok stays usable.
    EXPECT_FALSE(Widget("grp2")->isEnabled());
    EXPECT_FALSE(Widget("grp3")->isEnabled());
    EXPECT_FALSE(Button("btnEndTest")->isEnabled());
    EXPECT_TRUE(Button("BitBtn1")->isEnabled());
    EXPECT_EQ(Label("lblPercentResult")->text(), QStringLiteral("100%"));
    const QRect panel = Widget("pnlResults")->geometry();
    // The panel lies outside both group boxes, so disabling them does not disable it, and it fits
    // inside the page.
    EXPECT_FALSE(Widget("grp2")->isAncestorOf(Widget("pnlResults")));
    EXPECT_FALSE(Widget("grp3")->isAncestorOf(Widget("pnlResults")));
    EXPECT_TRUE(Page->rect().contains(panel));

    Button("BitBtn1")->click();
    // Review: the question shown at the end comes back, coloured and with its sentence.
    EXPECT_FALSE(Widget("pnlResults")->isVisible());
    EXPECT_TRUE(Widget("grp2")->isEnabled());
    EXPECT_TRUE(Widget("grp3")->isEnabled());
    // End stays disabled in review, since the test is already scored.
    EXPECT_FALSE(Button("btnEndTest")->isEnabled());
    EXPECT_TRUE(Widget("lblSentence")->isVisible());
    EXPECT_TRUE(Widget("lblTips")->isVisible());
    EXPECT_TRUE(Widget("lblQuestion")->isVisible());
    EXPECT_EQ(Page->ActiveQuestion(), 20);
    EXPECT_EQ(Label("lblQuestionNumber")->text(), QStringLiteral("Pytanie 20 z 20"));
    EXPECT_EQ(Label("lblSentence")->text(), Shown().Sentence());
    EXPECT_EQ(QuestionColor(), Green);
    EXPECT_TRUE(Answers()[Shown().CorrectAnswer() - 1]->isChecked());

    // Starting again from the review begins a running test.
    const TTest* reviewed = Page->Test();
    // Starting from review replaces the reviewed test with a new one, so the pointer changes.
    Start(1, 0);
    EXPECT_NE(Page->Test(), reviewed);
    EXPECT_EQ(Page->Test()->TestMode(), TTestMode::tmPolAng);
    EXPECT_EQ(Page->ActiveQuestion(), 1);
    EXPECT_TRUE(Button("btnEndTest")->isEnabled());
    EXPECT_FALSE(Widget("lblSentence")->isVisible());
    EXPECT_FALSE(Widget("lblTips")->isVisible());
    EXPECT_EQ(QuestionColor(), Black);
    for (QRadioButton* answer : Answers())
        EXPECT_FALSE(answer->isChecked());
}

TEST_F(TestPage, NineteenTickedGiveNineteenQuestions)
{
    // Fewer ticked cards than the 20 requested make one question per card.
    Tick(19);
    Start(0, 0);
    ASSERT_NE(Page->Test(), nullptr);
    EXPECT_EQ(Page->Test()->QuestionCount(), 19);
    EXPECT_EQ(Label("lblQuestionNumber")->text(), QStringLiteral("Pytanie 1 z 19"));
    EXPECT_FALSE(Button("btnPrevious")->isEnabled());
    // Previous is disabled on the first question and Next on the last; both are enabled in
    // between.
    EXPECT_TRUE(Button("btnNext")->isEnabled());
    Button("btnNext")->click();
    EXPECT_EQ(Label("lblQuestionNumber")->text(), QStringLiteral("Pytanie 2 z 19"));
    EXPECT_TRUE(Button("btnPrevious")->isEnabled());
    EXPECT_TRUE(Button("btnNext")->isEnabled());
    // 17 more clicks move from question 2 to question 19.
    for (int n = 3; n <= 19; ++n)
        Button("btnNext")->click();
    EXPECT_EQ(Label("lblQuestionNumber")->text(), QStringLiteral("Pytanie 19 z 19"));
    EXPECT_TRUE(Button("btnPrevious")->isEnabled());
    EXPECT_FALSE(Button("btnNext")->isEnabled());
    Button("btnPrevious")->click();
    EXPECT_EQ(Label("lblQuestionNumber")->text(), QStringLiteral("Pytanie 18 z 19"));
}

TEST_F(TestPage, AnswersAreKeptWhenMovingBackAndForth)
{
    Tick(30);
    Start(0, 0);
    // Button index 2 stores answer 3, because stored answers are 1-based.
    Answers()[2]->click();
    Button("btnNext")->click();
    for (QRadioButton* answer : Answers())
        EXPECT_FALSE(answer->isChecked()) << "the next question starts unanswered";
    Answers()[0]->click();
    Button("btnPrevious")->click();
    EXPECT_TRUE(Answers()[2]->isChecked());
    EXPECT_EQ(Page->Test()->QuestionAt(0).Answer(), 3);
    EXPECT_EQ(Page->Test()->QuestionAt(1).Answer(), 1);
}

TEST_F(TestPage, EnterPressesNext)
{
    Tick(30);
    Start(0, 0);
    // Return on an answer button acts as Next, since btnNext is the default button.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(Answers()[0], &enter);
    EXPECT_EQ(Page->ActiveQuestion(), 2);
    // While the results are up the page is locked; Enter closes the panel through its button.
    Dialogs.YesAnswer = true;
    Button("btnEndTest")->click();
    ASSERT_TRUE(Widget("pnlResults")->isVisible());
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(Button("BitBtn1"), &again);
    EXPECT_FALSE(Widget("pnlResults")->isVisible());
    // Closing the results returns to the question that was shown, still 2.
    EXPECT_EQ(Page->ActiveQuestion(), 2);
}

TEST_F(TestPage, CheckedAnswerRoundTrips)
{
    Tick(30);
    Start(0, 0);
    // Covers places 4 to 1 and then 0, which must leave all four buttons unchecked.
    for (int value = 4; value >= 0; --value) {
        Page->SetCheckedAnswer(value);
        EXPECT_EQ(Page->GetCheckedAnswer(), value);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Answers()[i]->isChecked(), i + 1 == value) << value;
    }
}

struct TScoreCase {
    int NumbersIndex;
    int Questions;
    int Right;
    // Expected text of the percent label.
    const char* Percent;
};

TEST_F(TestPage, ScoreLabels)
{
    // 13/20 = 65%, 1/40 = 2.5% shown as 2%, 3/40 = 7.5% shown as 8%, 7/20 = 35%, 40/40 = 100%.
    const TScoreCase cases[] = {
        {0, 20, 13, "65%"}, {1, 40, 1, "2%"}, {1, 40, 3, "8%"}, {0, 20, 7, "35%"}, {1, 40, 40, "100%"},
    };
    // 44 ticked cards cover both the 20 and 40 question counts.
    Tick(44);
    for (const TScoreCase& scoreCase : cases) {
        SCOPED_TRACE(scoreCase.Percent);
        Start(0, scoreCase.NumbersIndex);
        ASSERT_EQ(Page->Test()->QuestionCount(), scoreCase.Questions);
        AnswerAllAndEnd(scoreCase.Right);
        EXPECT_EQ(Label("lblCorrectAnswers")->text(), QStringLiteral("Poprawne: %1").arg(scoreCase.Right));
        EXPECT_EQ(Label("lblInCorrectAnswers")->text(),
                  QStringLiteral("Niepoprawne: %1").arg(scoreCase.Questions - scoreCase.Right));
        EXPECT_EQ(Label("lblPercentResult")->text(), QLatin1String(scoreCase.Percent));
        // Closes the results so the next case starts from review, which begins a new test.
        Button("BitBtn1")->click();
    }
    EXPECT_TRUE(Dialogs.Calls.isEmpty());
}

TEST_F(TestPage, EndingUnansweredAsksFirst)
{
    Tick(20);
    Start(0, 0);
    Button("btnNext")->click();
    Button("btnNext")->click();
    // The recorder answers No, which must keep the test running.
    Dialogs.YesAnswer = false;
    Button("btnEndTest")->click();
    ASSERT_EQ(Dialogs.Calls.size(), 1);
    EXPECT_EQ(Dialogs.Calls[0].Kind, QStringLiteral("question"));
    EXPECT_EQ(Dialogs.Calls[0].Caption, QStringLiteral("Zakończ"));
    EXPECT_EQ(Dialogs.Calls[0].Message,
              QStringLiteral("Nie padła odpowiedź na wszystkie pytania.\r\nCzy zakończyć test ?"));
    // No: the same question stays, the test runs on.
    EXPECT_FALSE(Widget("pnlResults")->isVisible());
    EXPECT_TRUE(Button("btnEndTest")->isEnabled());
    EXPECT_EQ(Page->ActiveQuestion(), 3);
    EXPECT_EQ(Label("lblQuestionNumber")->text(), QStringLiteral("Pytanie 3 z 20"));

    Dialogs.YesAnswer = true;
    Button("btnEndTest")->click();
    ASSERT_EQ(Dialogs.Calls.size(), 2);
    EXPECT_TRUE(Widget("pnlResults")->isVisible());
    EXPECT_EQ(Label("lblCorrectAnswers")->text(), QStringLiteral("Poprawne: 0"));
    // The 20 questions were left unanswered, and each counts as wrong.
    EXPECT_EQ(Label("lblInCorrectAnswers")->text(), QStringLiteral("Niepoprawne: 20"));
    EXPECT_EQ(Label("lblPercentResult")->text(), QStringLiteral("0%"));

    Button("BitBtn1")->click();
    EXPECT_EQ(Page->ActiveQuestion(), 3);
    // Review opens on the question shown when the test ended, and an unanswered question there is
    // coloured red.
    EXPECT_EQ(QuestionColor(), Red) << "an unanswered question is red in review";
}

TEST_F(TestPage, ReviewColoursFollowChangedAnswersWhileTheScoreStays)
{
    Tick(20);
    Start(0, 0);
    // Question 1 right, 2 wrong and 3 right, the other 17 unanswered: 2 right, 18 wrong, 10%.
    AnswerShown(true);
    Button("btnNext")->click();
    AnswerShown(false);
    Button("btnNext")->click();
    AnswerShown(true);
    Button("btnEndTest")->click(); // question 3 shown; the rest unanswered
    Button("BitBtn1")->click();

    EXPECT_EQ(Page->ActiveQuestion(), 3);
    EXPECT_EQ(QuestionColor(), Green);
    EXPECT_EQ(Page->QuestionColor(), Green);
    Button("btnPrevious")->click();
    EXPECT_EQ(QuestionColor(), Red);
    EXPECT_EQ(Page->QuestionColor(), Red);
    EXPECT_EQ(Label("lblSentence")->text(), Shown().Sentence());
    Button("btnPrevious")->click();
    EXPECT_EQ(QuestionColor(), Green);
    EXPECT_EQ(Label("lblSentence")->text(), Shown().Sentence());

    // Questions 1 and 3 made wrong, question 2 made right: the colours follow, the score shown
    // does not.
    AnswerShown(false);
    Button("btnNext")->click();
    AnswerShown(true);
    Button("btnNext")->click();
    AnswerShown(false);
    Button("btnPrevious")->click();
    // From question 3, Previous shows 2 (now green), then 1 (now red), and two Next clicks return
    // to 3 (now red).
    EXPECT_EQ(QuestionColor(), Green);
    Button("btnPrevious")->click();
    EXPECT_EQ(QuestionColor(), Red);
    Button("btnNext")->click();
    Button("btnNext")->click();
    EXPECT_EQ(QuestionColor(), Red);
    EXPECT_EQ(Page->Test()->CorrectAnswers(), 1);
    // The result labels still show the score taken when the test ended.
    EXPECT_EQ(Label("lblCorrectAnswers")->text(), QStringLiteral("Poprawne: 2"));
    EXPECT_EQ(Label("lblInCorrectAnswers")->text(), QStringLiteral("Niepoprawne: 18"));
    EXPECT_EQ(Label("lblPercentResult")->text(), QStringLiteral("10%"));
    EXPECT_FALSE(Widget("pnlResults")->isVisible());
}

TEST_F(TestPage, ListeningExercisePlaysOnEveryMoveButNotOnOk)
{
    Tick(30);
    // Type index 2 is the listening exercise, which plays the first sample as soon as it starts.
    Start(2, 0);
    ASSERT_EQ(Page->Test()->TestMode(), TTestMode::tmPolAngSample);
    EXPECT_FALSE(Widget("lblQuestion")->isVisible());
    EXPECT_TRUE(Widget("btnPlay")->isVisible());
    // QuestionSample holds just the file name; Mp3 turns it into the path the player receives.
    const QString first = Mp3(Page->Test()->QuestionAt(0).QuestionSample());
    const QString second = Mp3(Page->Test()->QuestionAt(1).QuestionSample());
    EXPECT_EQ(Played(), QStringList{first});
    Button("btnNext")->click();
    EXPECT_EQ(Played(), (QStringList{first, second}));
    Button("btnPrevious")->click();
    EXPECT_EQ(Played(), (QStringList{first, second, first}));
    // The play button replays the current sample.
    Control<QToolButton>("btnPlay")->click();
    EXPECT_EQ(Played(), (QStringList{first, second, first, first}));
    // Answer buttons show written words; the right one is the word heard.
    EXPECT_EQ(Answers()[Shown().CorrectAnswer() - 1]->text(), Shown().Question());

    Dialogs.YesAnswer = true;
    Button("btnEndTest")->click();
    const qsizetype before = Played().size();
    // Ok on the results only closes the panel; review then shows the written question.
    Button("BitBtn1")->click();
    EXPECT_EQ(Played().size(), before) << "closing the results plays nothing";
    EXPECT_TRUE(Widget("lblQuestion")->isVisible());
    EXPECT_EQ(Label("lblQuestion")->text(), Shown().Question());
    Button("btnNext")->click();
    EXPECT_EQ(Played().size(), before + 1) << "moving in review plays again";

    // A written test starts without sound and without the play button.
    Start(0, 0);
    Button("btnNext")->click();
    EXPECT_EQ(Played().size(), before + 1);
    EXPECT_FALSE(Widget("btnPlay")->isVisible());
    EXPECT_TRUE(Widget("lblQuestion")->isVisible());
}

TEST_F(TestPage, TooFewTickedIsRefusedAndTheRunningTestStays)
{
    // Three ticked cards are refused with an error, and no test is made.
    Tick(3);
    Start(0, 0);
    ASSERT_EQ(Dialogs.Calls.size(), 1);
    EXPECT_EQ(Dialogs.Calls[0].Kind, QStringLiteral("error"));
    EXPECT_EQ(Dialogs.Calls[0].Message, TooFewTicked);
    EXPECT_EQ(Page->Test(), nullptr);
    EXPECT_FALSE(Widget("grp2")->isVisible());

    // Four ticked cards are the least that is accepted, giving 4 questions.
    Tick(4);
    Start(0, 0);
    ASSERT_NE(Page->Test(), nullptr);
    EXPECT_EQ(Page->Test()->QuestionCount(), 4);
    Button("btnNext")->click();
    const TTest* running = Page->Test();

    // With nothing ticked, the refused start leaves the running test at question 2 and running.
    Tick(0);
    Start(1, 1);
    ASSERT_EQ(Dialogs.Calls.size(), 2);
    EXPECT_EQ(Dialogs.Calls[1].Message, TooFewTicked);
    EXPECT_EQ(Page->Test(), running);
    EXPECT_EQ(Page->ActiveQuestion(), 2);
    EXPECT_EQ(Label("lblQuestionNumber")->text(), QStringLiteral("Pytanie 2 z 4"));
    EXPECT_TRUE(Button("btnEndTest")->isEnabled());
}

TEST_F(TestPage, GroupSourceIgnoresTicksAndRefusesSmallGroups)
{
    // Ticks are cleared to show that the group source does not use them.
    Tick(0);
    ChooseGroup(QStringLiteral("Praca"));
    Start(0, 1);
    EXPECT_TRUE(Dialogs.Calls.isEmpty());
    ASSERT_NE(Page->Test(), nullptr);
    ASSERT_EQ(Page->Test()->QuestionCount(), 12);
    // "Praca" holds cards 30 to 41.
    for (const auto& question : Page->Test()->TestQuestions()) {
        // mid(4) strips "word" to leave the card number.
        const int card = question->Question().mid(4).toInt();
        EXPECT_TRUE(card >= 30 && card <= 41) << question->Question().toStdString();
    }
    Answers()[0]->click();
    Button("btnNext")->click();
    const TTest* running = Page->Test();

    // "Mały" has only 2 cards. The listening start is refused and the written test keeps running:
    // no play button, no sound, its answer kept.
    ChooseGroup(QStringLiteral("Mały"));
    Start(2, 0);
    ASSERT_EQ(Dialogs.Calls.size(), 1);
    EXPECT_EQ(Dialogs.Calls[0].Kind, QStringLiteral("error"));
    EXPECT_EQ(Dialogs.Calls[0].Message, TooSmallGroup);
    EXPECT_EQ(Page->Test(), running);
    EXPECT_EQ(Page->ActiveQuestion(), 2);
    EXPECT_EQ(Page->Test()->QuestionAt(0).Answer(), 1);
    EXPECT_TRUE(Widget("lblQuestion")->isVisible());
    EXPECT_FALSE(Widget("btnPlay")->isVisible());
    EXPECT_TRUE(Player->Played.isEmpty());

    // The all-groups entry draws from all 44 cards, so 40 questions fit.
    ChooseGroup(QStringLiteral("(wszystko)"));
    Start(0, 1);
    EXPECT_EQ(Page->Test()->QuestionCount(), 40);
}

TEST_F(TestPage, EmptyCourseIsRefusedWithoutCrashing)
{
    // Rebuilds with no groups at all, so the all-groups entry holds no cards.
    Build({});
    ChooseGroup(QStringLiteral("(wszystko)"));
    Start(0, 0);
    ASSERT_EQ(Dialogs.Calls.size(), 1);
    EXPECT_EQ(Dialogs.Calls[0].Message, TooSmallGroup);
    EXPECT_EQ(Page->Test(), nullptr);
    EXPECT_FALSE(Widget("grp2")->isVisible());

    // Back on ticked words, with nothing ticked, the too-few-ticked message is shown instead.
    Control<QRadioButton>("rbSelectedWords")->click();
    Start(0, 0);
    ASSERT_EQ(Dialogs.Calls.size(), 2);
    EXPECT_EQ(Dialogs.Calls[1].Message, TooFewTicked);
}

TEST_F(TestPage, GroupListIsCopiedOnTheFirstClickOnly)
{
    // At start the combo holds only "(wszystko)"; the first click on the group option fills it
    // from the browser.
    auto* groups = Control<QComboBox>("cmbGroup");
    Control<QRadioButton>("rbCategory")->click();
    EXPECT_TRUE(groups->isEnabled());
    EXPECT_EQ(Items(groups), (QStringList{"(wszystko)", "Dom", "Praca", "Mały"}));
    EXPECT_EQ(groups->currentIndex(), 0);
    groups->setCurrentIndex(2);

    Control<QRadioButton>("rbSelectedWords")->click();
    EXPECT_FALSE(groups->isEnabled());
    Control<QRadioButton>("rbCategory")->click();
    EXPECT_TRUE(groups->isEnabled());
    EXPECT_EQ(groups->count(), 4);
    EXPECT_EQ(groups->currentIndex(), 2) << "a second click keeps the list and the choice";
}

namespace {

// How many pixels of a widget's rendering have exactly the given colour.
int PixelsOf(QWidget* AWidget, const QColor& AColor)
{
    // Compares exact RGB values, so blended edge pixels are not counted; the tests ask for more
    // than 20 exact pixels.
    const QImage image = AWidget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == AColor.rgb() ? 1 : 0;
    return count;
}

} // namespace

// A skin that colours every text (the dark one does) must not cover the colours that carry meaning.
TEST_F(TestPage, ColoursSurviveASkinThatColoursAllText)
{
    // The style sheet is application-wide, so the previous one is saved and set back at the end.
    const QString previous = qApp->styleSheet();
    qApp->setStyleSheet(QStringLiteral("QWidget { color: #e0e0e0; }"));
    // Rebuilt after the style sheet is set, so the new widgets are made under it. 8 cards give 8
    // questions.
    Build({{"Dom", 1, 8}});
    Tick(8);
    Start(0, 0);
    EXPECT_GT(PixelsOf(Label("lblQuestion"), Black), 20);
    // Question 1 is answered right and question 2 is left unanswered and shown when the test ends.
    AnswerShown(true);
    Button("btnNext")->click();
    Button("btnEndTest")->click();
    EXPECT_GT(PixelsOf(Label("lblCorrectAnswers"), Green), 20);
    EXPECT_GT(PixelsOf(Label("lblInCorrectAnswers"), Red), 20);
    Button("BitBtn1")->click();
    // Review opens on the unanswered question 2 in red; Previous shows question 1 in green.
    EXPECT_GT(PixelsOf(Label("lblQuestion"), Red), 20);
    Button("btnPrevious")->click();
    EXPECT_GT(PixelsOf(Label("lblQuestion"), Green), 20);
    // No pixel may keep the skin's text colour, so the skin never shows through the meaningful
    // colour.
    EXPECT_EQ(PixelsOf(Label("lblQuestion"), QColor(0xe0, 0xe0, 0xe0)), 0);
    qApp->setStyleSheet(previous);
}
