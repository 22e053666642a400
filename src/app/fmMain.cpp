/*
 * Builds the main window and runs the course start-up while constructing it. BuildWindow lays out
 * the header picture, a left panel of page buttons, skin choices and labels, and a page stack
 * whose tab bar is hidden. FormCreate creates the browse frame and hands it with hooks to
 * RunCourseStartup. It then creates the generation and test frames, links both to the browse frame
 * and hides options the course lacks. A start-up error is shown as a message and the steps after
 * it are skipped.
 */
#include "app/fmMain.h"

#include "app/SkinManager.h"
#include "platform/Dialogs.h"
#include "platform/LernadoError.h"
#include "platform/QtShell.h"
#include "quiz/fmTest.h"
#include "recording/LessonPlan.h"
#include "recording/fmGenerate.h"
#include "vocabulary/fmBrowse.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor WebLabelColor(22, 63, 156);
const QColor WebLabelHoverColor(32, 89, 223);

// The publisher's web label: coloured text that changes colour under the mouse.
class TWebLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Called on mouse release of any button; an unset callback makes the label inert.
    std::function<void()> OnClick;

protected:
    void enterEvent(QEnterEvent*) override { SetColor(WebLabelHoverColor); }
    void leaveEvent(QEvent*) override { SetColor(WebLabelColor); }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (OnClick)
            OnClick();
    }

public:
    // The colour goes in through the widget's own style sheet, written as #rrggbb, so it is
    // applied on top of the application's skin sheet.
    void SetColor(const QColor& AColor) { setStyleSheet(QStringLiteral("color: %1;").arg(AColor.name())); }
};

void PlaceFilling(QWidget* ASheet, QWidget* APage)
{
    // Zero margins let the page cover the whole sheet; show is needed because the browse frame was
    // hidden while the database loaded.
    auto* layout = new QVBoxLayout(ASheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(APage);
    APage->show();
}

} // namespace

TfrmMain::TfrmMain(const QString& AAppDir, const QStringList& AArguments, TSkinManager* ASkinManager,
                   TMediaPlayer* APlayer, QWidget* AParent)
    : QMainWindow(AParent), SkinManager1(ASkinManager)
{
    BuildWindow();
    FormCreate(AAppDir, AArguments, APlayer);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::BuildWindow()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Morvin - Lernado CD"));
    auto* central = new QWidget(this);
    setCentralWidget(central);

    // Header: the picture at its natural size from the top-left corner, clipped.
    pnl1 = new QWidget(central);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFixedHeight(56);
    img1 = new QLabel(pnl1);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    img1->setScaledContents(false);
    // An ignored size policy keeps a large picture from enlarging the window; with top-left
    // alignment and no scaling, whatever does not fit the 56-pixel strip is cut off.
    img1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* headerLayout = new QHBoxLayout(pnl1);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(img1);

    // Left panel: page buttons, skin choice, labels.
    pnl2 = new QWidget(central);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    pnl2->setFixedWidth(201);
    // Each page button is checkable so that the exclusive group below keeps exactly one of them
    // marked.
    const auto makePageButton = [this](const char* AName, const QString& ACaption,
                                       QStyle::StandardPixmap AIcon) {
        auto* button = new QPushButton(style()->standardIcon(AIcon), ACaption, pnl2);
        button->setObjectName(QLatin1String(AName));
        button->setCheckable(true);
        button->setFixedHeight(45);
        button->setIconSize(QSize(24, 24));
        return button;
    };
    btn2 =
        makePageButton("btn2", QStringLiteral("Przeglądanie i wybór słówek"), QStyle::SP_FileDialogListView);
    btn1 = makePageButton("btn1", QStringLiteral("Generowanie nagrań"), QStyle::SP_DriveCDIcon);
    btn3 = makePageButton("btn3", QStringLiteral("Test i ćwiczenia"), QStyle::SP_DialogHelpButton);
    btnGroup1 = new QButtonGroup(this);
    btnGroup1->setExclusive(true);
    btnGroup1->addButton(btn2);
    btnGroup1->addButton(btn1);
    btnGroup1->addButton(btn3);
    btn2->setChecked(true);

    rg1 = new QGroupBox(QStringLiteral("Grafika"), pnl2);
    rg1->setObjectName(QStringLiteral("rg1"));
    rg1Items = new QButtonGroup(this);
    auto* skinLayout = new QVBoxLayout(rg1);
    for (int i = 0; i < 4; ++i) {
        auto* item = new QRadioButton(QStringLiteral("Wersja %1").arg(i + 1), rg1);
        item->setObjectName(QStringLiteral("rg1Item%1").arg(i));
        // The ids 0-3 given here are what rg1Click reads back through checkedId.
        rg1Items->addButton(item, i);
        skinLayout->addWidget(item);
    }
    rg1Items->button(0)->setChecked(true);

    lbl1 = new QLabel(QStringLiteral("ver. 1.2"), pnl2);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setStyleSheet(QStringLiteral("color: black;"));
    auto* web = new TWebLabel(PublisherAddress(), pnl2);
    web->setObjectName(QStringLiteral("lbl2"));
    web->SetColor(WebLabelColor);
    web->setCursor(Qt::PointingHandCursor);
    web->OnClick = [this] { lbl2Click(); };
    lbl2 = web;

    auto* leftLayout = new QVBoxLayout(pnl2);
    leftLayout->setContentsMargins(4, 6, 4, 4);
    leftLayout->addWidget(btn2);
    leftLayout->addWidget(btn1);
    leftLayout->addWidget(btn3);
    leftLayout->addSpacing(8);
    leftLayout->addWidget(rg1);
    leftLayout->addStretch(1);
    auto* labels = new QHBoxLayout;
    labels->addWidget(lbl1);
    labels->addWidget(lbl2);
    labels->addStretch(1);
    leftLayout->addLayout(labels);

    // Pages, switched by the buttons only.
    pgc1 = new QTabWidget(central);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    // With the tab bar hidden, only the three buttons change the page; the tab order is browse,
    // generate, test.
    pgc1->tabBar()->hide();
    pgc1->setDocumentMode(true);
    tsBrowse = new QWidget;
    tsBrowse->setObjectName(QStringLiteral("tsBrowse"));
    tsGenerate = new QWidget;
    tsGenerate->setObjectName(QStringLiteral("tsGenerate"));
    tsTest = new QWidget;
    tsTest->setObjectName(QStringLiteral("tsTest"));
    pgc1->addTab(tsBrowse, QString());
    pgc1->addTab(tsGenerate, QString());
    pgc1->addTab(tsTest, QString());

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(pnl2);
    body->addWidget(pgc1, 1);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnl1);
    layout->addLayout(body, 1);

    connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btn3, &QPushButton::clicked, this, [this] { btn3Click(); });
    // idClicked fires on user clicks, not on setChecked, so the initial check of item 0 applies no
    // skin by itself.
    connect(rg1Items, &QButtonGroup::idClicked, this, [this] { rg1Click(); });
}

void TfrmMain::FormCreate(const QString& AAppDir, const QStringList& AArguments, TMediaPlayer* APlayer)
{
    // 1. Tabs stay hidden; the browse page is active.
    bool sentence = true;
    bool sentenceTranslate = false;
    pgc1->setCurrentWidget(tsBrowse);

    // 2. The browse page exists before the database is read, not yet placed.
    FBrowse = new TframeBrowse(tsBrowse, AAppDir, APlayer);
    FBrowse->hide();
    // Version 1 stands until the configuration says otherwise, matching TCourseConfig's default.
    FBrowse->SetDatabaseVersion(1);

    try {
        // 3-8, 10: decode, connect, configuration, load, disconnect, delete the decoded copy.
        TCourseStartupHooks hooks;
        // The title goes into the application name as well as the window title. Step 12 reads the
        // name back for the generation page, so a course without a "1" row keeps the program's own
        // name.
        hooks.Title = [this](const QString& ATitle) {
            QCoreApplication::setApplicationName(ATitle);
            setWindowTitle(ATitle);
        };
        hooks.Picture = [this](const QString& AFileName) {
            img1->setPixmap(QPixmap::fromImage(LoadPicture(AFileName)));
        };
        hooks.Load = [this](TWorkbookConnection&, int ADatabaseVersion) {
            FBrowse->SetDatabaseVersion(ADatabaseVersion);
            FBrowse->Load();
        };
        // The browse frame's own connection is used, so the Load hook can read through it while it
        // is still open.
        RunCourseStartup(AAppDir, HasOldFormatSwitch(AArguments), FBrowse->CON1(), FConfig, hooks);
        sentence = FConfig.Sentence;
        sentenceTranslate = FConfig.SentenceTranslate;

        // 9. The browse page fills its sheet.
        PlaceFilling(tsBrowse, FBrowse);

        // 11. The sentence button only where the course has sentences.
        FBrowse->toolbtn2->setVisible(sentence);

        // 12. The generation page.
        FGenerate = new TframeGenerate(tsGenerate);
        PlaceFilling(tsGenerate, FGenerate);
        FGenerate->FBrowse = FBrowse;
        FGenerate->SetApplicationTitle(QCoreApplication::applicationName());
        FBrowse->SetGenerator(FGenerate);
        // The four controls for the sentence and the pause after it are shown only when the "3"
        // row is on or absent.
        for (QWidget* control : {static_cast<QWidget*>(FGenerate->chkAddSentence),
                                 static_cast<QWidget*>(FGenerate->lblAfterSentencePause),
                                 static_cast<QWidget*>(FGenerate->spedtFInalTime),
                                 static_cast<QWidget*>(FGenerate->lblAfterSentencePauseSek)})
            control->setVisible(sentence);
        FGenerate->chkAddSentenceTranslate->setVisible(sentenceTranslate);
        // Shown only when the configuration's "0" row set version 2.
        FGenerate->chkAddComment->setVisible(FBrowse->DatabaseVersion() == 2);

        // 13. The test page.
        FTest = new TframeTest(tsTest);
        PlaceFilling(tsTest, FTest);
        FTest->SetBrowser(FBrowse);
    } catch (const ELernadoError& error) {
        // Errors are reported here rather than thrown, so the window is still created and shown;
        // pages not yet filled stay blank.
        ShowErrorMessage(error.Message());
    } catch (const std::exception& error) {
        ShowErrorMessage(QString::fromLocal8Bit(error.what()));
    }
}

void TfrmMain::btn2Click()
{
    pgc1->setCurrentWidget(tsBrowse);
}

void TfrmMain::btn1Click()
{
    pgc1->setCurrentWidget(tsGenerate);
}

void TfrmMain::btn3Click()
{
    pgc1->setCurrentWidget(tsTest);
}

void TfrmMain::rg1Click()
{
    if (!SkinManager1)
        return;
    // Items 2 and 3 choose skins 4 and 3, in this order.
    switch (rg1Items->checkedId()) {
    case 0:
        SkinManager1->SetSkinName(QStringLiteral("Neutral (internal)"));
        break;
    case 1:
        SkinManager1->SetSkinName(QStringLiteral("Horizon (internal)"));
        break;
    case 2:
        SkinManager1->SetSkinName(QStringLiteral("Neutral4 (internal)"));
        break;
    case 3:
        SkinManager1->SetSkinName(QStringLiteral("Neutral3 (internal)"));
        break;
    default:
        break;
    }
}

void TfrmMain::lbl2Click()
{
    // The label shows PublisherAddress, while the click opens ProductPageUrl through the platform
    // shell.
    ShellOpen(ProductPageUrl());
}
