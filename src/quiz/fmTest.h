#pragma once

#include "quiz/TestModel.h"

#include <QColor>
#include <QWidget>
#include <memory>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class TframeBrowse;

// The test page: multiple-choice tests and the listening exercise.
class TframeTest : public QWidget {
    Q_OBJECT
public:
    explicit TframeTest(QWidget* AOwner);
    ~TframeTest() override;

    TframeBrowse* Browser() const { return FBrowse; }
    void SetBrowser(TframeBrowse* AValue) { FBrowse = AValue; }

    // The current test (none before the first start) and the 1-based number of the question shown.
    const TTest* Test() const { return FTest.get(); }
    int ActiveQuestion() const { return FActiveQuestion; }
    // The colour the question label is painted in.
    QColor QuestionColor() const { return FQuestionColor; }

    // Handlers, connected to their controls.
    void btn1Click();
    void btnNextClick();
    void btnPreviousClick();
    void btnEndTestClick();
    void btnPlayClick();
    void BitBtn1Click();
    void rbSelectedWordsClick();
    void rbCategoryClick();

    // Page operations.
    void LoadQuestion(bool APlay);
    void SaveQuestion();
    void ShowResults();
    int GetCheckedAnswer() const;
    void SetCheckedAnswer(int AValue);
    void DrawQuestions();

    // Controls, by their designer names.
    QGroupBox* grp3;
    QLabel* lbl4;
    QComboBox* cbTestType;
    QLabel* Label2;
    QComboBox* cbQuestionNumbers;
    QLabel* Label3;
    QRadioButton* rbSelectedWords;
    QRadioButton* rbCategory;
    QComboBox* cmbGroup;
    QPushButton* btn1;
    QGroupBox* grp2;
    QLabel* lblQuestion;
    QLabel* lblQuestionNumber;
    QToolButton* btnPlay;
    QRadioButton* rbAnswerA;
    QRadioButton* rbAnswerB;
    QRadioButton* rbAnswerC;
    QRadioButton* rbAnswerD;
    QLabel* lblSentence;
    QPushButton* btnPrevious;
    QPushButton* btnNext;
    QPushButton* btnEndTest;
    QLabel* lblTips;
    QFrame* pnlResults;
    QLabel* Label1;
    QLabel* lblCorrectAnswers;
    QLabel* lblInCorrectAnswers;
    QLabel* lblPercentResult;
    QPushButton* BitBtn1;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    // The flashcards the chosen source offers: the ticked ones or those of the chosen group.
    TRowList SourceRows() const;
    void SetQuestionColor(const QColor& AColor);
    void PlaceResults();

    TframeBrowse* FBrowse = nullptr;
    std::unique_ptr<TTest> FTest;
    int FActiveQuestion = 0;
    QColor FQuestionColor;
    QButtonGroup* FAnswers;
};
