/*
 * A page that runs a vocabulary test. Its parts are a settings group (grp3), a test group (grp2)
 * and a results panel that floats over the page. btn1Click checks the word source and draws a
 * test, then btnNextClick steps from position 0 to question 1. FActiveQuestion is a 1-based cursor
 * into the test. SaveQuestion stores the checked button in the current question before the cursor
 * moves, and LoadQuestion fills the widgets from the new one. The end button's enabled state tells
 * a running test from a review: ShowResults disables it, and BitBtn1Click reloads the question
 * with colours and its sentence. FBrowse supplies the flashcards, the groups and playback.
 */
#include "quiz/fmTest.h"

#include "platform/Dialogs.h"
#include "platform/LernadoError.h"
#include "vocabulary/fmBrowse.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Question text colour while a test runs; green and red below mark right and wrong in review and
// results.
const QColor QuestionRunningColor(0, 0, 0);
const QColor RightColor(0, 128, 0);
const QColor WrongColor(255, 0, 0);

// Both the palette and a style sheet of the widget's own, so that a skin's text colour does not
// cover the colour that carries meaning.
void SetTextColor(QWidget* AWidget, const QColor& AColor)
{
    QPalette palette = AWidget->palette();
    // The Disabled group is left as it is, so its greyed colour is the one the style sheet below
    // reads.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, AColor);
        palette.setColor(group, QPalette::Text, AColor);
    }
    AWidget->setPalette(palette);
    // A disabled page (while the results are up) greys the text as it does everywhere else.
    AWidget->setStyleSheet(
        QStringLiteral("QLabel { color: %1; } QLabel:disabled { color: %2; }")
            .arg(AColor.name(), palette.color(QPalette::Disabled, QPalette::WindowText).name()));
}

void ScaleFont(QWidget* AWidget, qreal AFactor, bool ABold)
{
    QFont font = AWidget->font();
    // Scales the font the widget inherited, so the sizes follow the application font.
    font.setPointSizeF(font.pointSizeF() * AFactor);
    font.setBold(ABold);
    AWidget->setFont(font);
}

template <typename T> T* Named(T* AWidget, const char* AName)
{
    // The object names are what the results panel's "#pnlResults" style sheet selector matches.
    AWidget->setObjectName(QLatin1String(AName));
    return AWidget;
}

// Answer texts come from the course; an ampersand in them is text, not a keyboard accelerator.
QString ButtonText(const QString& ACaption)
{
    QString text = ACaption;
    // "rock & roll" becomes "rock && roll", which the button shows with one ampersand.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

TframeTest::TframeTest(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("frameTest"));

    // Settings.
    grp3 = Named(new QGroupBox(QStringLiteral("Ustawienia testu"), this), "grp3");
    lbl4 = Named(new QLabel(QStringLiteral("Rodzaj ćwiczeń"), grp3), "lbl4");
    cbTestType = Named(new QComboBox(grp3), "cbTestType");
    // The item order must match the TTestMode ordinals, because DrawQuestions casts the current
    // index to the mode.
    cbTestType->addItems({QStringLiteral("Test Obce -> PL"), QStringLiteral("Test PL -> Obce"),
                          QStringLiteral("Ćwiczenie - Słuchanie")});
    cbTestType->setCurrentIndex(0);
    cbTestType->setMinimumContentsLength(24);
    cbTestType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lbl4->setBuddy(cbTestType);
    Label2 = Named(new QLabel(QStringLiteral("Ilość pytań"), grp3), "Label2");
    cbQuestionNumbers = Named(new QComboBox(grp3), "cbQuestionNumbers");
    // DrawQuestions parses this text as the question count.
    cbQuestionNumbers->addItems({QStringLiteral("20"), QStringLiteral("40")});
    cbQuestionNumbers->setCurrentIndex(0);
    Label2->setBuddy(cbQuestionNumbers);
    Label3 = Named(new QLabel(QStringLiteral("Zestaw pytań"), grp3), "Label3");
    rbSelectedWords = Named(new QRadioButton(QStringLiteral("Zaznaczone słówka"), grp3), "rbSelectedWords");
    rbCategory = Named(new QRadioButton(QStringLiteral("Grupa tematyczna"), grp3), "rbCategory");
    rbSelectedWords->setChecked(true);
    cmbGroup = Named(new QComboBox(grp3), "cmbGroup");
    // Group id 0 is the "all groups" entry. rbCategoryClick replaces the list only while this is
    // its one item.
    cmbGroup->addItem(AllGroupsCaption(), QVariant::fromValue<qint32>(0));
    cmbGroup->setCurrentIndex(0);
    // Enabled only while the category source is chosen.
    cmbGroup->setEnabled(false);
    cmbGroup->setMinimumWidth(200);
    btn1 = Named(new QPushButton(QStringLiteral("Rozpocznij test"), grp3), "btn1");
    btn1->setMinimumHeight(32);

    auto* settings = new QGridLayout(grp3);
    settings->setHorizontalSpacing(10);
    settings->addWidget(lbl4, 0, 0);
    settings->addWidget(cbTestType, 0, 1);
    settings->addWidget(Label2, 1, 0);
    settings->addWidget(cbQuestionNumbers, 1, 1);
    settings->setColumnMinimumWidth(2, 16);
    settings->addWidget(Label3, 0, 3);
    settings->addWidget(rbSelectedWords, 0, 4);
    settings->addWidget(rbCategory, 1, 4);
    settings->addWidget(cmbGroup, 1, 5);
    settings->setColumnStretch(6, 1);
    // The start button spans both settings rows.
    settings->addWidget(btn1, 0, 7, 2, 1, Qt::AlignVCenter);

    // The test.
    grp2 = Named(new QGroupBox(QStringLiteral("Test"), this), "grp2");
    lblQuestionNumber = Named(new QLabel(grp2), "lblQuestionNumber");
    lblQuestion = Named(new QLabel(grp2), "lblQuestion");
    lblQuestion->setTextFormat(Qt::PlainText);
    lblQuestion->setWordWrap(true);
    ScaleFont(lblQuestion, 1.8, true);
    btnPlay = Named(new QToolButton(grp2), "btnPlay");
    btnPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    btnPlay->setIconSize(QSize(32, 32));
    btnPlay->setFixedSize(44, 44);
    btnPlay->setToolTip(QStringLiteral("Odtwórz nagranie"));
    btnPlay->setAccessibleName(QStringLiteral("Odtwórz nagranie"));
    // The exclusive group makes the four radio buttons a single choice; SetCheckedAnswer lifts
    // that briefly.
    FAnswers = new QButtonGroup(this);
    FAnswers->setExclusive(true);
    const auto makeAnswer = [this](const char* AName) {
        auto* answer = Named(new QRadioButton(grp2), AName);
        ScaleFont(answer, 1.25, false);
        FAnswers->addButton(answer);
        return answer;
    };
    rbAnswerA = makeAnswer("rbAnswerA");
    rbAnswerB = makeAnswer("rbAnswerB");
    rbAnswerC = makeAnswer("rbAnswerC");
    rbAnswerD = makeAnswer("rbAnswerD");
    lblSentence = Named(new QLabel(grp2), "lblSentence");
    lblSentence->setTextFormat(Qt::PlainText);
    lblSentence->setWordWrap(true);
    ScaleFont(lblSentence, 1.15, true);
    btnPrevious = Named(new QPushButton(QStringLiteral("Poprzednie pytanie"), grp2), "btnPrevious");
    btnNext = Named(new QPushButton(QStringLiteral("Następne pytanie"), grp2), "btnNext");
    btnNext->setDefault(true);
    btnEndTest = Named(new QPushButton(QStringLiteral("Zakończ"), grp2), "btnEndTest");
    lblTips = Named(
        new QLabel(QStringLiteral("* Przejrzyj pytania testowe. Słowa, dla których udzieliłeś poprawnych "
                                  "odpowiedzi, oznaczono zielonym kolorem, w przypadku błędnych - "
                                  "kolorem czerwonym. Możesz poprawiać swoje odpowiedzi. "),
                   grp2),
        "lblTips");
    lblTips->setWordWrap(true);
    // Sets the colour of a running test up front.
    SetQuestionColor(QuestionRunningColor);

    auto* questionRow = new QHBoxLayout;
    questionRow->addWidget(btnPlay, 0, Qt::AlignVCenter);
    questionRow->addWidget(lblQuestion, 1);
    // Keeps the play button at the left while the question text is hidden.
    questionRow->addStretch(0);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnPrevious);
    buttonRow->addWidget(btnNext);
    buttonRow->addStretch(1);
    buttonRow->addWidget(btnEndTest);
    auto* testLayout = new QVBoxLayout(grp2);
    testLayout->addWidget(lblQuestionNumber);
    testLayout->addLayout(questionRow);
    testLayout->addSpacing(8);
    for (QRadioButton* answer : {rbAnswerA, rbAnswerB, rbAnswerC, rbAnswerD})
        testLayout->addWidget(answer);
    testLayout->addSpacing(8);
    testLayout->addWidget(lblSentence);
    testLayout->addSpacing(8);
    testLayout->addLayout(buttonRow);
    testLayout->addWidget(lblTips);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grp3);
    layout->addWidget(grp2);
    layout->addStretch(1);

    // The results float over the middle of the page, outside both groups.
    pnlResults = Named(new QFrame(this), "pnlResults");
    // The panel is a child of the page but in no layout, so PlaceResults positions it by hand.
    pnlResults->setFrameShape(QFrame::StyledPanel);
    pnlResults->setAutoFillBackground(true);
    pnlResults->setStyleSheet(QStringLiteral(
        "QFrame#pnlResults { background: #ffffff; border: 2px solid #78909c; border-radius: 6px; }"));
    Label1 = Named(new QLabel(QStringLiteral("Wyniki"), pnlResults), "Label1");
    ScaleFont(Label1, 1.5, true);
    SetTextColor(Label1, QColor(0, 0, 0));
    lblCorrectAnswers = Named(new QLabel(pnlResults), "lblCorrectAnswers");
    ScaleFont(lblCorrectAnswers, 1.25, true);
    SetTextColor(lblCorrectAnswers, RightColor);
    lblInCorrectAnswers = Named(new QLabel(pnlResults), "lblInCorrectAnswers");
    ScaleFont(lblInCorrectAnswers, 1.25, true);
    SetTextColor(lblInCorrectAnswers, WrongColor);
    lblPercentResult = Named(new QLabel(pnlResults), "lblPercentResult");
    ScaleFont(lblPercentResult, 3.0, true);
    SetTextColor(lblPercentResult, QColor(0, 0, 0));
    BitBtn1 = Named(new QPushButton(QStringLiteral("Ok"), pnlResults), "BitBtn1");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn1->setMinimumWidth(90);
    BitBtn1->setAutoDefault(true);
    auto* resultsLayout = new QVBoxLayout(pnlResults);
    resultsLayout->setContentsMargins(24, 16, 24, 16);
    resultsLayout->addWidget(Label1, 0, Qt::AlignHCenter);
    resultsLayout->addSpacing(8);
    resultsLayout->addWidget(lblCorrectAnswers, 0, Qt::AlignHCenter);
    resultsLayout->addWidget(lblInCorrectAnswers, 0, Qt::AlignHCenter);
    resultsLayout->addWidget(lblPercentResult, 0, Qt::AlignHCenter);
    resultsLayout->addSpacing(8);
    resultsLayout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    pnlResults->hide();

    // The test group stays hidden until the first test is drawn; the sentence and tips appear only
    // in review.
    grp2->hide();
    lblSentence->hide();
    lblTips->hide();

    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { btnPreviousClick(); });
    connect(btnEndTest, &QPushButton::clicked, this, [this] { btnEndTestClick(); });
    connect(btnPlay, &QToolButton::clicked, this, [this] { btnPlayClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // toggled fires for the button that is unchecked as well, so only the newly checked one runs
    // its handler.
    connect(rbSelectedWords, &QRadioButton::toggled, this, [this](bool AChecked) {
        if (AChecked)
            rbSelectedWordsClick();
    });
    connect(rbCategory, &QRadioButton::toggled, this, [this](bool AChecked) {
        if (AChecked)
            rbCategoryClick();
    });
}

TframeTest::~TframeTest() = default;

// ---------------------------------------------------------------------------------------------
// Source

void TframeTest::rbSelectedWordsClick()
{
    cmbGroup->setEnabled(false);
}

void TframeTest::rbCategoryClick()
{
    cmbGroup->setEnabled(true);
    // Groups load the first time category is chosen, while only the placeholder is there; with no
    // browser or no groups the placeholder stays.
    if (cmbGroup->count() != 1 || !FBrowse)
        return;
    const QList<TGroupEntry> groups = FBrowse->Groups();
    if (groups.isEmpty())
        return;
    // The entries keep the group's identifier by value: the copy must not outlive the records.
    cmbGroup->clear();
    for (const TGroupEntry& entry : groups)
        cmbGroup->addItem(entry.Name, QVariant::fromValue<qint32>(entry.Group ? entry.Group->Id() : 0));
    cmbGroup->setCurrentIndex(0);
}

TRowList TframeTest::SourceRows() const
{
    if (!FBrowse)
        return {};
    // Returns an empty list when there is no browser or no group is selected.
    if (rbSelectedWords->isChecked())
        return FBrowse->SelectedRows();
    if (cmbGroup->currentIndex() < 0)
        return {};
    return FBrowse->WordsByGroup(TGroup(cmbGroup->currentData().value<qint32>()));
}

// ---------------------------------------------------------------------------------------------
// Running a test

void TframeTest::btn1Click()
{
    try {
        if (rbSelectedWords->isChecked()) {
            // The selection is checked by its count; only the group branch builds the rows to
            // count them.
            if (!FBrowse || FBrowse->SelectedCount() < MinimumTestSource)
                throw ELernadoError(QStringLiteral("Należy wybrać przynajmniej cztery słówka!"));
        } else if (SourceRows().size() < MinimumTestSource) {
            // A question needs three other flashcards for its wrong answers; refuse before
            // anything of the previous test is touched.
            throw ELernadoError(
                QStringLiteral("Wybrana grupa tematyczna musi zawierać przynajmniej cztery słówka!"));
        }

        // With the cursor at 0, btnNextClick's save does nothing and the increment lands on
        // question 1.
        FActiveQuestion = 0;
        grp2->show();
        grp2->setEnabled(true);
        lblSentence->hide();
        lblTips->hide();
        // An enabled end button marks a running test for LoadQuestion.
        btnEndTest->setEnabled(true);
        // In the listening exercise the question text is the right answer itself, so it stays
        // hidden until review.
        lblQuestion->setVisible(cbTestType->currentIndex() != static_cast<int>(TTestMode::tmPolAngSample));
        DrawQuestions();
        // Chosen from the drawn test's mode, which is known only after DrawQuestions succeeds.
        btnPlay->setVisible(FTest->TestMode() == TTestMode::tmPolAngSample);
        btnNextClick();
        pnlResults->hide();
    } catch (const ELernadoError& error) {
        ShowErrorMessage(error.Message());
    }
}

void TframeTest::DrawQuestions()
{
    // A combo with no current item (-1) falls back to the first mode.
    const int mode = std::clamp(cbTestType->currentIndex(), 0, static_cast<int>(TTestMode::tmPolAngSample));
    bool numberOk = false;
    // Text that does not parse gives count 0, and DrawTest then returns an empty test without
    // throwing.
    const int count = cbQuestionNumbers->currentText().toInt(&numberOk);
    const TRowList source = SourceRows();
    TTestRandom& random = ProcessRandom();
    random.SeedFromClock();
    // Drawn aside first, so that a failure leaves the previous test in place.
    std::unique_ptr<TTest> test =
        DrawTest(source, static_cast<TTestMode>(mode), numberOk ? count : 0, random);
    FActiveQuestion = 0;
    FTest = std::move(test);
}

// Saving before the cursor moves keeps the choice with the question it was made on.
void TframeTest::btnNextClick()
{
    SaveQuestion();
    ++FActiveQuestion;
    LoadQuestion(true);
}

void TframeTest::btnPreviousClick()
{
    SaveQuestion();
    --FActiveQuestion;
    // On question 1 the button is disabled; a cursor at 0 would make LoadQuestion return without
    // changing anything.
    LoadQuestion(true);
}

void TframeTest::SaveQuestion()
{
    // Skips the cursor's starting 0 and any position past the last question.
    if (FTest && FActiveQuestion >= 1 && FActiveQuestion <= FTest->QuestionCount())
        FTest->QuestionAt(FActiveQuestion - 1).SetAnswer(GetCheckedAnswer());
}

void TframeTest::LoadQuestion(bool APlay)
{
    const int count = FTest ? FTest->QuestionCount() : 0;
    if (FActiveQuestion < 1 || FActiveQuestion > count)
        return;
    lblQuestionNumber->setText(QStringLiteral("Pytanie %1 z %2").arg(FActiveQuestion).arg(count));
    btnPrevious->setEnabled(FActiveQuestion > 1);
    btnNext->setEnabled(FActiveQuestion < count);
    const TTestQuestion& question = FTest->QuestionAt(FActiveQuestion - 1);
    // The end button's own state tells a running test from a review.
    if (btnEndTest->isEnabledTo(grp2)) {
        SetQuestionColor(QuestionRunningColor);
    } else {
        // An unanswered question (0) shows red unless the question has no right answer either.
        SetQuestionColor(question.Answer() == question.CorrectAnswer() ? RightColor : WrongColor);
        lblSentence->setText(question.Sentence());
    }
    SetCheckedAnswer(question.Answer());
    lblQuestion->setText(question.Question());
    QRadioButton* const buttons[] = {rbAnswerA, rbAnswerB, rbAnswerC, rbAnswerD};
    for (int i = 0; i < 4; ++i)
        buttons[i]->setText(i < question.AnswerCount() ? ButtonText(question.AnswerAt(i).Caption())
                                                       : QString());
    // Navigating in the listening exercise plays the recording at once. BitBtn1Click passes false,
    // so review does not play it.
    if (APlay && FTest->TestMode() == TTestMode::tmPolAngSample)
        btnPlayClick();
}

void TframeTest::btnPlayClick()
{
    if (!FBrowse || !FTest || FActiveQuestion < 1 || FActiveQuestion > FTest->QuestionCount())
        return;
    // The recording's file name goes to the browser as the flashcard holds it.
    FBrowse->PlayMP3(FTest->QuestionAt(FActiveQuestion - 1).QuestionSample());
}

int TframeTest::GetCheckedAnswer() const
{
    const QRadioButton* const buttons[] = {rbAnswerA, rbAnswerB, rbAnswerC, rbAnswerD};
    for (int i = 0; i < 4; ++i)
        if (buttons[i]->isChecked())
            return i + 1;
    // 1-based with 0 for none, the same encoding as TTestQuestion::Answer.
    return 0;
}

void TframeTest::SetCheckedAnswer(int AValue)
{
    // An exclusive group cannot uncheck its checked button; "no answer" needs all four clear.
    FAnswers->setExclusive(false);
    QRadioButton* const buttons[] = {rbAnswerA, rbAnswerB, rbAnswerC, rbAnswerD};
    for (int i = 0; i < 4; ++i)
        buttons[i]->setChecked(AValue == i + 1);
    // Restored so that the user's clicks stay a single choice.
    FAnswers->setExclusive(true);
}

// ---------------------------------------------------------------------------------------------
// Ending, results and review

void TframeTest::btnEndTestClick()
{
    if (!FTest)
        return;
    SaveQuestion();
    // The question is asked only when some question is still unanswered.
    if (FTest->IsAllAnswer() ||
        Dialogs().AskYesNo(
            QStringLiteral("Zakończ"),
            QStringLiteral("Nie padła odpowiedź na wszystkie pytania.\r\nCzy zakończyć test ?")))
        ShowResults();
}

void TframeTest::ShowResults()
{
    if (!FTest)
        return;
    // The results panel is outside both groups, so it and its Ok button stay enabled.
    grp2->setEnabled(false);
    grp3->setEnabled(false);
    // A disabled end button puts LoadQuestion into review mode.
    btnEndTest->setEnabled(false);
    lblCorrectAnswers->setText(QStringLiteral("Poprawne: %1").arg(FTest->CorrectAnswers()));
    lblInCorrectAnswers->setText(QStringLiteral("Niepoprawne: %1").arg(FTest->InCorrectAnswers()));
    lblPercentResult->setText(
        QStringLiteral("%1%").arg(PercentResult(FTest->CorrectAnswers(), FTest->QuestionCount())));
    PlaceResults();
    pnlResults->show();
    // Keeps the panel above the two groups, which share its parent.
    pnlResults->raise();
    BitBtn1->setFocus();
}

void TframeTest::BitBtn1Click()
{
    grp2->setEnabled(true);
    grp3->setEnabled(true);
    pnlResults->hide();
    lblSentence->show();
    lblTips->show();
    // Shown in every mode, so the listening exercise's word is visible during review.
    lblQuestion->show();
    // Redraws the current question without playback, now in right or wrong colour and with its
    // sentence.
    LoadQuestion(false);
}

// ---------------------------------------------------------------------------------------------
// Look and keys

void TframeTest::SetQuestionColor(const QColor& AColor)
{
    FQuestionColor = AColor;
    SetTextColor(lblQuestion, AColor);
}

void TframeTest::PlaceResults()
{
    pnlResults->adjustSize();
    // The panel is never smaller than 320 by 220, even when its contents would fit in less.
    const QSize size = pnlResults->sizeHint().expandedTo(QSize(320, 220));
    pnlResults->setGeometry(
        QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void TframeTest::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    // Re-centres on every resize, hidden or not, so the panel is in place when shown.
    PlaceResults();
}

void TframeTest::keyPressEvent(QKeyEvent* AEvent)
{
    // Enter presses the next-question button wherever the focus is on the page, as a default
    // button of a form would.
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) &&
        (AEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && btnNext->isVisibleTo(this) &&
        btnNext->isEnabled()) {
        btnNext->click();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}
