/*
 * Builds the generation page and runs one generation from it. The constructor lays out three
 * steps: an order choice whose radio buttons switch a stacked set of pause pages, a target path
 * that only the save dialog fills, and the LRC/TXT options; below them sit a start button, a
 * progress bar and a log. btn2Click turns the page into lesson settings with ReadSettings, checks
 * them against the browse page's ticked count, and closes its player. It then hands the settings,
 * the selected rows and the recording folder to GenerateLesson, with callbacks that feed the log
 * and the progress bar. Any ELernadoError ends in an error message; a finished run ends in an
 * information dialog.
 */
#include "recording/fmGenerate.h"

#include "platform/Dialogs.h"
#include "platform/LernadoError.h"
#include "platform/MediaPlayer.h"
#include "recording/MP3Generator.h"
#include "vocabulary/fmBrowse.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every pause spin box shares one setup: 0 to 10 seconds, starting at 3.
QSpinBox* MakePause(QWidget* AParent, const char* AName)
{
    auto* spin = new QSpinBox(AParent);
    spin->setObjectName(QLatin1String(AName));
    spin->setRange(0, 10);
    spin->setValue(3);
    return spin;
}

// One row "caption [spin] sek." of a pause page.
void AddPauseRow(QGridLayout* ALayout, int ARow, const QString& ACaption, QSpinBox* ASpin)
{
    auto* caption = new QLabel(ACaption);
    caption->setBuddy(ASpin);
    ALayout->addWidget(caption, ARow, 0);
    ALayout->addWidget(ASpin, ARow, 1);
    ALayout->addWidget(new QLabel(QStringLiteral("sek.")), ARow, 2);
}

// Gives the page a grid whose empty column 3 takes all spare width, so caption, spin box and
// "sek." stay packed on the left. AddPauseRow later reaches this grid through layout(), so the
// page's layout must stay a QGridLayout.
QWidget* MakePausePage(QWidget* AParent, const char* AName)
{
    auto* page = new QWidget(AParent);
    page->setObjectName(QLatin1String(AName));
    auto* layout = new QGridLayout(page);
    layout->setColumnStretch(3, 1);
    return page;
}

} // namespace

TframeGenerate::TframeGenerate(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("frameGenerate"));

    lbl11 = new QLabel(QStringLiteral("Ilość wybranych słówek: 0"), this);
    lbl11->setObjectName(QStringLiteral("lbl11"));
    QFont bigger = lbl11->font();
    // The count label is one and a half times the default size and bold; a 10 pt default becomes
    // 15 pt.
    bigger.setPointSizeF(bigger.pointSizeF() * 1.5);
    bigger.setBold(true);
    lbl11->setFont(bigger);

    // Step 1: order and pauses.
    grp2 = new QGroupBox(QStringLiteral("Krok 1: Kolejność elementów w nagraniu:"), this);
    grp2->setObjectName(QStringLiteral("grp2"));
    rbWord = new QRadioButton(QStringLiteral("Słówko"), grp2);
    rbWord->setObjectName(QStringLiteral("rbWord"));
    rbWordTranslate = new QRadioButton(QStringLiteral("Słówko -> Tłumaczenie"), grp2);
    rbWordTranslate->setObjectName(QStringLiteral("rbWordTranslate"));
    rbTranslateWord = new QRadioButton(QStringLiteral("Tłumaczenie -> Słówko"), grp2);
    rbTranslateWord->setObjectName(QStringLiteral("rbTranslateWord"));

    // Stack order is ts1 for Word, ts2 for Word -> Translation and ts3 for Translation -> Word;
    // each radio handler picks its page. On ts2 and ts3, row 0 holds the pause inside a pair
    // (Time2, read as PauseInside) and row 1 the pause between pairs (Time1, read as
    // PauseBetween).
    pgc1 = new QStackedWidget(grp2);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    ts1 = MakePausePage(pgc1, "ts1");
    ts2 = MakePausePage(pgc1, "ts2");
    ts3 = MakePausePage(pgc1, "ts3");
    spedtWord_Time1 = MakePause(ts1, "spedtWord_Time1");
    spedtWordTranslate_Time2 = MakePause(ts2, "spedtWordTranslate_Time2");
    spedtWordTranslate_Time1 = MakePause(ts2, "spedtWordTranslate_Time1");
    spedtTranslateWord_Time2 = MakePause(ts3, "spedtTranslateWord_Time2");
    spedtTranslateWord_Time1 = MakePause(ts3, "spedtTranslateWord_Time1");
    const QString between = QStringLiteral("Odstęp czasowy między kolejnymi słówkami:");
    // The cast relies on MakePausePage having installed a QGridLayout on each page.
    AddPauseRow(static_cast<QGridLayout*>(ts1->layout()), 0, between, spedtWord_Time1);
    AddPauseRow(static_cast<QGridLayout*>(ts2->layout()), 0,
                QStringLiteral("Odstęp czasowy między słówkiem a tłumaczeniem:"), spedtWordTranslate_Time2);
    AddPauseRow(static_cast<QGridLayout*>(ts2->layout()), 1, between, spedtWordTranslate_Time1);
    AddPauseRow(static_cast<QGridLayout*>(ts3->layout()), 0,
                QStringLiteral("Odstęp czasowy między tłumaczeniem a słówkiem:"), spedtTranslateWord_Time2);
    AddPauseRow(static_cast<QGridLayout*>(ts3->layout()), 1, between, spedtTranslateWord_Time1);
    pgc1->addWidget(ts1);
    pgc1->addWidget(ts2);
    pgc1->addWidget(ts3);

    chkAddSentence = new QCheckBox(QStringLiteral("Dołączaj zdanie"), grp2);
    chkAddSentence->setObjectName(QStringLiteral("chkAddSentence"));
    lblAfterSentencePause = new QLabel(QStringLiteral("Przerwa po zdaniu:"), grp2);
    lblAfterSentencePause->setObjectName(QStringLiteral("lblAfterSentencePause"));
    // The after-sentence pause is read into SentencePause whether or not the sentence box is
    // ticked.
    spedtFInalTime = MakePause(grp2, "spedtFInalTime");
    lblAfterSentencePause->setBuddy(spedtFInalTime);
    lblAfterSentencePauseSek = new QLabel(QStringLiteral("sek."), grp2);
    lblAfterSentencePauseSek->setObjectName(QStringLiteral("lblAfterSentencePauseSek"));
    chkAddSentenceTranslate = new QCheckBox(QStringLiteral("Dołączaj tłumaczenie zdania"), grp2);
    chkAddSentenceTranslate->setObjectName(QStringLiteral("chkAddSentenceTranslate"));
    chkAddComment = new QCheckBox(QStringLiteral("Dołączaj komentarz"), grp2);
    chkAddComment->setObjectName(QStringLiteral("chkAddComment"));

    auto* orderLayout = new QVBoxLayout(grp2);
    auto* radios = new QHBoxLayout;
    radios->addWidget(rbWord);
    radios->addWidget(rbWordTranslate);
    radios->addWidget(rbTranslateWord);
    radios->addStretch(1);
    orderLayout->addLayout(radios);
    orderLayout->addWidget(pgc1);
    auto* sentenceRow = new QHBoxLayout;
    sentenceRow->addWidget(chkAddSentence);
    sentenceRow->addSpacing(24);
    sentenceRow->addWidget(lblAfterSentencePause);
    sentenceRow->addWidget(spedtFInalTime);
    sentenceRow->addWidget(lblAfterSentencePauseSek);
    sentenceRow->addStretch(1);
    orderLayout->addLayout(sentenceRow);
    orderLayout->addWidget(chkAddSentenceTranslate);
    orderLayout->addWidget(chkAddComment);

    // Step 2: target file.
    grp1 = new QGroupBox(QStringLiteral("Krok 2: Lokalizacja nagrania"), this);
    grp1->setObjectName(QStringLiteral("grp1"));
    edtFileName = new QLineEdit(grp1);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    // Read-only, so the target path only changes through btn1's save dialog.
    edtFileName->setReadOnly(true);
    btn1 = new QToolButton(grp1);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btn1->setAccessibleName(QStringLiteral("Wybierz plik docelowy"));
    btn1->setToolTip(QStringLiteral("Wybierz plik docelowy"));
    auto* targetLayout = new QHBoxLayout(grp1);
    targetLayout->addWidget(edtFileName, 1);
    targetLayout->addWidget(btn1);

    // Step 3: companions.
    grp3 = new QGroupBox(QStringLiteral("Krok 3: Opcje dodatkowe"), this);
    grp3->setObjectName(QStringLiteral("grp3"));
    chkLRC = new QCheckBox(QStringLiteral("Generuj plik *.LRC (Format tekstowy dla urządzeń odtwarzających)"),
                           grp3);
    chkLRC->setObjectName(QStringLiteral("chkLRC"));
    chkTXT = new QCheckBox(QStringLiteral("Generuj plik *.TXT (Wykaz słówek z nagrania)"), grp3);
    chkTXT->setObjectName(QStringLiteral("chkTXT"));
    auto* optionsLayout = new QVBoxLayout(grp3);
    optionsLayout->addWidget(chkLRC);
    optionsLayout->addWidget(chkTXT);

    btn2 = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay),
                           QStringLiteral("Rozpocznij generowanie nagrania"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setMinimumHeight(40);
    pbr1 = new QProgressBar(this);
    pbr1->setObjectName(QStringLiteral("pbr1"));
    // 0..100 is only the idle state; GeneratorProgress replaces the maximum with the generator's
    // total.
    pbr1->setRange(0, 100);
    pbr1->setValue(0);
    lbl12 = new QLabel(QStringLiteral("Przebieg generowania:"), this);
    lbl12->setObjectName(QStringLiteral("lbl12"));
    mmoLog = new QPlainTextEdit(this);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    mmoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl11);
    layout->addWidget(grp2);
    layout->addWidget(grp1);
    layout->addWidget(grp3);
    layout->addWidget(btn2);
    layout->addWidget(pbr1);
    layout->addWidget(lbl12);
    layout->addWidget(mmoLog, 1);

    // The radio and its page are set together because a programmatic setChecked does not emit
    // clicked, so rbWordTranslateClick would not switch the page.
    rbWordTranslate->setChecked(true);
    pgc1->setCurrentWidget(ts2);

    // Connected to clicked rather than toggled, so only a click or keyboard press switches the
    // pause page.
    connect(rbWord, &QRadioButton::clicked, this, [this] { rbWordClick(); });
    connect(rbWordTranslate, &QRadioButton::clicked, this, [this] { rbWordTranslateClick(); });
    connect(rbTranslateWord, &QRadioButton::clicked, this, [this] { rbTranslateWordClick(); });
    connect(btn1, &QToolButton::clicked, this, [this] { btn1Click(); });
    connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
}

TframeGenerate::~TframeGenerate() = default;

void TframeGenerate::rbWordClick()
{
    pgc1->setCurrentWidget(ts1);
}

void TframeGenerate::rbWordTranslateClick()
{
    pgc1->setCurrentWidget(ts2);
}

void TframeGenerate::rbTranslateWordClick()
{
    pgc1->setCurrentWidget(ts3);
}

void TframeGenerate::btn1Click()
{
    // The current path is offered as the start; an empty result, as from a cancelled dialog,
    // leaves the old path in place.
    const QString fileName =
        Dialogs().AskSaveFileName(QStringLiteral("Zapisz..."), QStringLiteral("MP3 (*.mp3)"),
                                  QStringLiteral("mp3"), edtFileName->text());
    if (!fileName.isEmpty())
        edtFileName->setText(fileName);
}

TLessonSettings TframeGenerate::ReadSettings() const
{
    TLessonSettings settings;
    // The else branch leaves Order empty, which btn2Click rejects with "Nieznana kolejność!". Word
    // order has no pair, so its inside pause is always 0.
    if (rbWord->isChecked()) {
        settings.Order = TLessonOrder::Word;
        settings.PauseBetween = spedtWord_Time1->value();
        settings.PauseInside = 0;
    } else if (rbWordTranslate->isChecked()) {
        settings.Order = TLessonOrder::WordTranslation;
        settings.PauseBetween = spedtWordTranslate_Time1->value();
        settings.PauseInside = spedtWordTranslate_Time2->value();
    } else if (rbTranslateWord->isChecked()) {
        settings.Order = TLessonOrder::TranslationWord;
        settings.PauseBetween = spedtTranslateWord_Time1->value();
        settings.PauseInside = spedtTranslateWord_Time2->value();
    } else {
        settings.Order.reset();
    }
    // A hidden check box stays unchecked, so its items are never added.
    settings.Sentence = chkAddSentence->isChecked();
    settings.SentenceTranslation = chkAddSentenceTranslate->isChecked();
    settings.Comment = chkAddComment->isChecked();
    settings.SentencePause = spedtFInalTime->value();
    settings.LRC = chkLRC->isChecked();
    settings.TXT = chkTXT->isChecked();
    settings.Target = edtFileName->text();
    // The album tag is the application title, which stays empty until SetApplicationTitle is
    // called.
    settings.Album = FApplicationTitle;
    return settings;
}

void TframeGenerate::btn2Click()
{
    try {
        const TLessonSettings settings = ReadSettings();
        // The ticked count from the browse page goes to the checks together with the settings. An
        // ELernadoError thrown here or later skips the remaining steps and ends in the outer
        // catch.
        CheckLesson(FBrowse ? FBrowse->SelectedCount() : 0, settings);
        // No recording may stay open for playback while the recordings are read.
        FBrowse->Player().Close();
        if (!settings.Order)
            throw ELernadoError(QStringLiteral("Nieznana kolejność!"));
        // The log and the bar are reset only after the checks pass, so a rejected start keeps the
        // previous run's log.
        mmoLog->clear();
        pbr1->setMaximum(100);
        pbr1->setValue(0);
        try {
            // Generator lines are appended as they come, with no extra timestamp. Progress goes
            // through GeneratorProgress, one call per step.
            GenerateLesson(
                settings, FBrowse->SelectedRows(), FBrowse->GetMP3Dir(),
                [this](const QString& ALine) { mmoLog->appendPlainText(ALine); },
                [this](int AStep, int ATotal) { GeneratorProgress(AStep, ATotal); });
        } catch (const ELernadoError& error) {
            // The log tells what stopped the generation, next to the lines written so far.
            if (!mmoLog->toPlainText().endsWith(error.Message()))
                AddToLog(error.Message());
            // The rethrow skips the success dialog and lets the outer catch show the message.
            throw;
        }
        Dialogs().ShowInformation(QStringLiteral("Komunikat"), QStringLiteral("Plik został wygenerowany!"));
    } catch (const ELernadoError& error) {
        ShowErrorMessage(error.Message());
    }
}

void TframeGenerate::AddToLog(const QString& AMessage)
{
    // Adds the "[yyyy-mm-dd hh:mm:ss]" prefix that FormatLogLine gives.
    mmoLog->appendPlainText(FormatLogLine(AMessage));
}

// AStep is ignored. Each call moves the bar forward by one and resets the maximum to ATotal: with
// ATotal 40, ten calls show 10 of 40, that is 25%. This relies on btn2Click having set the value
// to 0 first. repaint paints at once because the generation runs inside the click handler, without
// returning to the event loop.
void TframeGenerate::GeneratorProgress(int /*AStep*/, int ATotal)
{
    pbr1->setMaximum(ATotal);
    pbr1->setValue(pbr1->value() + 1);
    pbr1->repaint();
}
