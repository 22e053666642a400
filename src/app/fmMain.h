#pragma once

#include "app/CourseStartup.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TframeBrowse;
class TframeGenerate;
class TframeTest;
class TMediaPlayer;
class TSkinManager;

// The main window: header picture, the three page buttons, the skin choice and the pages.
// Creating it runs the whole start-up (FormCreate).
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // AAppDir is the course directory ending with '/', AArguments the command line (for
    // OldFormat); APlayer replaces the Qt Multimedia player (tests), owned by the browse page.
    TfrmMain(const QString& AAppDir, const QStringList& AArguments, TSkinManager* ASkinManager,
             TMediaPlayer* APlayer = nullptr, QWidget* AParent = nullptr);
    ~TfrmMain() override;

    void btn2Click();
    void btn1Click();
    void btn3Click();
    void rg1Click();
    void lbl2Click();

    // Pages; the generation and test pages are missing when start-up stopped early.
    TframeBrowse* Browse() const { return FBrowse; }
    TframeGenerate* Generate() const { return FGenerate; }
    TframeTest* Test() const { return FTest; }
    const TCourseConfig& Config() const { return FConfig; }

    // Controls, by their designer names.
    QWidget* pnl1;
    QLabel* img1;
    QWidget* pnl2;
    QPushButton* btn2;
    QPushButton* btn1;
    QPushButton* btn3;
    QButtonGroup* btnGroup1;
    QGroupBox* rg1;
    QButtonGroup* rg1Items;
    QLabel* lbl1;
    QLabel* lbl2;
    QTabWidget* pgc1;
    QWidget* tsBrowse;
    QWidget* tsGenerate;
    QWidget* tsTest;

private:
    void BuildWindow();
    void FormCreate(const QString& AAppDir, const QStringList& AArguments, TMediaPlayer* APlayer);

    TSkinManager* SkinManager1;
    TframeBrowse* FBrowse = nullptr;
    TframeGenerate* FGenerate = nullptr;
    TframeTest* FTest = nullptr;
    TCourseConfig FConfig;
};
