#pragma once

#include "recording/LessonPlan.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TframeBrowse;

// The generation page: collects the choices for one training recording, checks them, and
// builds the recording from the ticked flashcards with progress and a log.
class TframeGenerate : public QWidget {
    Q_OBJECT
public:
    explicit TframeGenerate(QWidget* AOwner);
    ~TframeGenerate() override;

    TframeBrowse* FBrowse = nullptr;

    // The application title, used as the album of the recording's tag.
    void SetApplicationTitle(const QString& ATitle) { FApplicationTitle = ATitle; }

    // Handlers, connected to their controls.
    void rbWordClick();
    void rbWordTranslateClick();
    void rbTranslateWordClick();
    void btn1Click();
    void btn2Click();
    void AddToLog(const QString& AMessage);
    void GeneratorProgress(int AStep, int ATotal);

    // Controls, by their designer names.
    QLabel* lbl11;
    QGroupBox* grp2;
    QRadioButton* rbWord;
    QRadioButton* rbWordTranslate;
    QRadioButton* rbTranslateWord;
    QStackedWidget* pgc1;
    QWidget* ts1;
    QWidget* ts2;
    QWidget* ts3;
    QSpinBox* spedtWord_Time1;
    QSpinBox* spedtWordTranslate_Time2;
    QSpinBox* spedtWordTranslate_Time1;
    QSpinBox* spedtTranslateWord_Time2;
    QSpinBox* spedtTranslateWord_Time1;
    QCheckBox* chkAddSentence;
    QLabel* lblAfterSentencePause;
    QSpinBox* spedtFInalTime;
    QLabel* lblAfterSentencePauseSek;
    QCheckBox* chkAddSentenceTranslate;
    QCheckBox* chkAddComment;
    QGroupBox* grp1;
    QLineEdit* edtFileName;
    QToolButton* btn1;
    QGroupBox* grp3;
    QCheckBox* chkLRC;
    QCheckBox* chkTXT;
    QPushButton* btn2;
    QProgressBar* pbr1;
    QLabel* lbl12;
    QPlainTextEdit* mmoLog;

    // The page's choices as lesson settings.
    TLessonSettings ReadSettings() const;

private:
    QString FApplicationTitle;
};
