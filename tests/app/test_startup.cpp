/*
 * Checks what the main window does at start-up with a course directory. HasOldFormatSwitch reads
 * the arguments and BuildConnectionString builds the workbook connection. GetTempDir and
 * GetTempDBFileName name the decoded copy, and DecodeDatabase writes it from db.dat. The TfrmMain
 * constructor then loads the course, deletes the decoded copy, and either builds the browse,
 * generate and test pages or shows exactly one error. TStartup builds each window with recorded
 * dialogs inside a private temporary directory; the later tests cover the page buttons, the skin
 * choice and the fixed captions.
 */
#include "app/CourseStartup.h"
#include "app/SkinManager.h"
#include "app/fmMain.h"
#include "platform/MediaPlayer.h"
#include "quiz/fmTest.h"
#include "recording/LessonPlan.h"
#include "recording/fmGenerate.h"
#include "support/TestCourse.h"
#include "support/TestSupport.h"
#include "vocabulary/fmBrowse.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Start-up against a course, with dialogs recorded and a private temporary directory.
struct TStartup {
    // Members are built in declaration order and destroyed in reverse. The private directory and
    // the dialog recorder therefore exist before the window is made and outlive it.
    TPrivateTempDir Temp;
    TRecordingDialogs Dialogs;
    std::unique_ptr<TfrmMain> Window;

    explicit TStartup(const TTestCourse& ACourse, const QStringList& AArguments = {"LernadoCD"},
                      TSkinManager* ASkins = nullptr)
    {
        // Set before the window is built; a version-one course keeps this name as the window
        // caption.
        QCoreApplication::setApplicationName("Morvin - Lernado CD");
        Window = std::make_unique<TfrmMain>(ACourse.Dir(), AArguments, ASkins, new TFakeMediaPlayer);
    }
    // Resolves inside the private directory set up by Temp.
    bool TempWorkbookExists() const { return QFileInfo::exists(GetTempDBFileName()); }
    QStringList GroupTexts() const
    {
        QStringList texts;
        for (int i = 0; i < Window->Browse()->cmbGroup->count(); ++i)
            texts << Window->Browse()->cmbGroup->itemText(i);
        return texts;
    }
};

} // namespace

TEST(Startup, OldFormatSwitchAndConnectionString)
{
    struct TCase {
        QStringList Arguments;
        bool OldFormat;
    };
    // The switch counts after a slash or a single dash, in any letter case, and not only as the
    // first argument. A bare word or a double dash does not count.
    const TCase cases[] = {
        {{"prog"}, false},
        {{"prog", "/oldformat"}, true},
        {{"prog", "-OLDFORMAT"}, true},
        {{"prog", "OldFormat"}, false},
        {{"prog", "--OldFormat"}, false},
        {{"prog", "-x", "/OldFormat"}, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HasOldFormatSwitch(c.Arguments), c.OldFormat) << c.Arguments.join(' ').toStdString();

    // The two strings differ only in the provider chosen by the boolean; data source, extended
    // properties, mode and password part are shared.
    const QString tail = ";Data Source=/t/lekeltmpDB.dat;Extended Properties=Excel 8.0;Mode=Read;"
                         "Jet OLEDB:Database Password=\"9371\"";
    EXPECT_EQ(BuildConnectionString("/t/lekeltmpDB.dat", true), "Provider=Microsoft.Jet.OLEDB.4.0" + tail);
    EXPECT_EQ(BuildConnectionString("/t/lekeltmpDB.dat", false), "Provider=Microsoft.ACE.OLEDB.12.0" + tail);
}

TEST(Startup, TemporaryWorkbookNameHasOneSeparator)
{
    // TPrivateTempDir points GetTempDir at its own path, which already ends in a slash, so file
    // names are appended without adding another.
    TPrivateTempDir temp;
    EXPECT_TRUE(GetTempDir().endsWith('/'));
    EXPECT_EQ(GetTempDBFileName(), temp.Path() + "lekeltmpDB.dat");
    EXPECT_FALSE(GetTempDBFileName().contains("//"));
    EXPECT_EQ(GetDBFileName("/course/"), "/course/db.dat");
}

TEST(Startup, DecodedWorkbookIsPrivateAndNeverFollowsAPlantedLink)
{
    TTestCourse course("course_v2.xls");
    TPrivateTempDir temp;
    // Someone plants a link under the temporary name, pointing at a file of the user's.
    const QString victim = temp.Path() + "victim.txt";
    WriteFileBytes(victim, "precious");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(GetTempDBFileName()).constData()),
        0);

    // DecodeDatabase must replace the link rather than write through it, leaving victim.txt
    // unchanged. The result must be a regular file holding the fixture's bytes, with mode 0600
    // (read and write for the owner only).
    EXPECT_TRUE(DecodeDatabase(course.Dir()));
    EXPECT_EQ(ReadFileBytes(victim), QByteArray("precious"));
    const QFileInfo decoded(GetTempDBFileName());
    EXPECT_FALSE(decoded.isSymLink());
    EXPECT_EQ(ReadFileBytes(GetTempDBFileName()), ReadFileBytes(TestDataDir() + "/workbooks/course_v2.xls"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(GetTempDBFileName()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    DeleteTempDB();
    EXPECT_FALSE(QFileInfo::exists(GetTempDBFileName()));
}

TEST(Startup, VersionTwoCourseFillsTheWindow)
{
    TTestCourse course("course_v2.xls");
    TStartup startup(course);
    TfrmMain& window = *startup.Window;

    EXPECT_TRUE(startup.Dialogs.Calls.isEmpty());
    // Loading runs inside the constructor, so by now the decoded workbook has been written and
    // deleted and no dialog was shown.
    EXPECT_FALSE(startup.TempWorkbookExists()) << "the decoded workbook is deleted after loading";
    EXPECT_EQ(window.windowTitle(), "Kurs testowy");
    ASSERT_FALSE(window.img1->pixmap().isNull());
    EXPECT_EQ(window.img1->pixmap().size(), QSize(400, 56)) << "drawn at its natural size";
    // The combo box holds the all-groups entry and then each run of a group in row order, so
    // Jedzenie appears twice.
    EXPECT_EQ(startup.GroupTexts(), (QStringList{"(wszystko)", "Jedzenie", "Podróże", "Dom", "Jedzenie"}));
    EXPECT_EQ(window.Browse()->NodeCount(), 6);
    EXPECT_EQ(window.Browse()->DatabaseVersion(), 2);
    // Column 5 is shown for a version-2 course and hidden for version 1.
    EXPECT_FALSE(window.Browse()->vtList->isColumnHidden(5));
    EXPECT_EQ(window.Browse()->parentWidget(), window.tsBrowse);

    ASSERT_NE(window.Generate(), nullptr);
    ASSERT_NE(window.Test(), nullptr);
    // The frames are wired both ways: generate points at browse, browse at generate, and the test
    // page at browse. Both selection counters start at zero.
    EXPECT_EQ(window.Generate()->FBrowse, window.Browse());
    EXPECT_EQ(window.Browse()->Generator(), window.Generate());
    EXPECT_EQ(window.Test()->Browser(), window.Browse());
    EXPECT_EQ(window.Generate()->lbl11->text(), "Ilość wybranych słówek: 0");
    EXPECT_EQ(window.Browse()->btn1->text(), "Pokaż wybrane (0)");

    TframeGenerate& generate = *window.Generate();
    for (QWidget* control :
         {static_cast<QWidget*>(generate.chkAddSentence), static_cast<QWidget*>(generate.spedtFInalTime),
          static_cast<QWidget*>(generate.lblAfterSentencePause),
          static_cast<QWidget*>(generate.lblAfterSentencePauseSek),
          static_cast<QWidget*>(generate.chkAddSentenceTranslate),
          static_cast<QWidget*>(generate.chkAddComment), static_cast<QWidget*>(window.Browse()->toolbtn2)})
        EXPECT_FALSE(control->isHidden()) << control->objectName().toStdString();
}

TEST(Startup, VersionOneCourseHidesCommentsAndKeepsTheCaption)
{
    TTestCourse course("course_v1.xls", false);
    TStartup startup(course);
    TfrmMain& window = *startup.Window;
    EXPECT_TRUE(startup.Dialogs.Calls.isEmpty());
    EXPECT_EQ(window.windowTitle(), "Morvin - Lernado CD");
    EXPECT_EQ(window.Browse()->DatabaseVersion(), 1);
    EXPECT_TRUE(window.Browse()->vtList->isColumnHidden(5));
    ASSERT_NE(window.Generate(), nullptr);
    EXPECT_FALSE(window.Generate()->chkAddSentence->isHidden()) << "no row 3: sentences are on";
    EXPECT_TRUE(window.Generate()->chkAddSentenceTranslate->isHidden())
        << "no row 4: sentence translations are off";
    EXPECT_TRUE(window.Generate()->chkAddComment->isHidden());
}

TEST(Startup, FlagsOtherThanUpperCaseTakAreOff)
{
    // Rows 3 and 4 say "tak" and "Tak"; the title row comes twice and the later one wins.
    TTestCourse course("course_odd.xls");
    TStartup startup(course);
    TfrmMain& window = *startup.Window;
    EXPECT_TRUE(startup.Dialogs.Calls.isEmpty());
    EXPECT_EQ(window.windowTitle(), "Drugi tytuł");
    // The lower-case and mixed-case flags leave the browse tool button hidden as well as the
    // sentence controls.
    EXPECT_TRUE(window.Browse()->toolbtn2->isHidden());
    for (QWidget* control : {static_cast<QWidget*>(window.Generate()->chkAddSentence),
                             static_cast<QWidget*>(window.Generate()->spedtFInalTime),
                             static_cast<QWidget*>(window.Generate()->chkAddSentenceTranslate)})
        EXPECT_TRUE(control->isHidden()) << control->objectName().toStdString();
}

TEST(Startup, BadInputShowsOneErrorOpensTheWindowAndLeavesNoDecodedWorkbook)
{
    struct TCase {
        const char* Name;
        QString Workbook;    // fixture to encode, empty for none
        QByteArray RawDbDat; // or raw bytes for db.dat
        QString Expected;    // exact message, or a part of it when Exact is false
        bool Exact;
    };
    // Version messages are compared exactly. "2", "2.00" and "1.0" are each rejected as written,
    // while "2.0" loads, so the version is compared as text and not as a number.
    const TCase cases[] = {
        {"missing db.dat", "", "", "db.dat", false},
        {"damaged db.dat", "", QByteArray(6000, '\x42'), "to nie jest poprawny skoroszyt", false},
        {"version 2", "version_2.xls", "", "Nieznana wersja bazy danych: 2", true},
        {"version 2.00", "version_200.xls", "", "Nieznana wersja bazy danych: 2.00", true},
        {"version 1.0", "version_10.xls", "", "Nieznana wersja bazy danych: 1.0", true},
        {"no words sheet", "no_words_sheet.xls", "", "brakuje arkusza „Arkusz1”", false},
        {"too few columns", "few_columns.xls", "", "nie ma kolumny", false},
        {"non-integer id", "bad_id.xls", "", "liczby całkowitej: „abc”", false},
        {"missing picture", "missing_picture.xls", "", "img/nowhere.png", false},
    };
    // Each case builds a fresh course and window. An empty fixture name leaves no db.dat, and
    // RawDbDat replaces db.dat with 6000 identical bytes.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestCourse course(c.Workbook);
        if (!c.RawDbDat.isEmpty())
            WriteFileBytes(course.Dir() + "db.dat", c.RawDbDat);
        TStartup startup(course);
        ASSERT_EQ(startup.Dialogs.Calls.size(), 1);
        const auto& call = startup.Dialogs.Calls.first();
        EXPECT_EQ(call.Kind, "error");
        if (c.Exact)
            EXPECT_EQ(call.Message, c.Expected);
        else
            EXPECT_TRUE(call.Message.contains(c.Expected)) << call.Message.toStdString();
        // Whatever fails, the window is still constructed, yet the decoded copy is gone, neither
        // generate nor test frame exists, and the browse page stays hidden.
        EXPECT_FALSE(startup.TempWorkbookExists());
        EXPECT_EQ(startup.Window->Generate(), nullptr);
        EXPECT_EQ(startup.Window->Test(), nullptr);
        EXPECT_TRUE(startup.Window->Browse()->isHidden()) << "the browse page is never placed";
    }
}

TEST(Startup, PageButtonsSwitchPages)
{
    TTestCourse course("course_v2.xls");
    TStartup startup(course);
    TfrmMain& window = *startup.Window;
    // With the tab bar hidden, the three buttons are the only way between pages. They act as one
    // exclusive group, starting with btn2 on the browse page.
    EXPECT_TRUE(window.pgc1->tabBar()->isHidden());
    EXPECT_EQ(window.pgc1->currentWidget(), window.tsBrowse);
    EXPECT_TRUE(window.btn2->isChecked());
    window.btn1->click();
    EXPECT_EQ(window.pgc1->currentWidget(), window.tsGenerate);
    EXPECT_TRUE(window.btn1->isChecked());
    EXPECT_FALSE(window.btn2->isChecked());
    window.btn3->click();
    EXPECT_EQ(window.pgc1->currentWidget(), window.tsTest);
    window.btn3->click();
    EXPECT_TRUE(window.btn3->isChecked()) << "one button of the group is always down";
    window.btn2->click();
    EXPECT_EQ(window.pgc1->currentWidget(), window.tsBrowse);
}

TEST(Startup, SkinChoiceMapsItemsToSkins)
{
    TTestCourse course("course_v2.xls");
    TSkinManager skins(*qApp);
    TStartup startup(course, {"LernadoCD"}, &skins);
    TfrmMain& window = *startup.Window;
    EXPECT_EQ(window.rg1->title(), "Grafika");
    const char* expected[] = {"Neutral (internal)", "Horizon (internal)", "Neutral4 (internal)",
                              "Neutral3 (internal)"};
    QStringList sheets;
    // Items are clicked 1, 2, 3 and then 0, so item 0 is checked after another skin is active
    // rather than on the initial state. Item N is captioned Wersja N+1 and maps to expected[N].
    for (int item : {1, 2, 3, 0}) {
        auto* radio = window.findChild<QRadioButton*>(QString("rg1Item%1").arg(item));
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->text(), QString("Wersja %1").arg(item + 1));
        radio->click();
        EXPECT_EQ(skins.SkinName(), expected[item]);
        sheets << qApp->styleSheet();
    }
    sheets.removeDuplicates();
    EXPECT_EQ(sheets.size(), 4) << "four visibly distinct skins";
    // qApp is shared by every test in the process, so its style sheet is cleared to keep this skin
    // from reaching later tests.
    qApp->setStyleSheet(QString());
}

TEST(Startup, MainWindowCaptions)
{
    TTestCourse course("course_v2.xls");
    TStartup startup(course);
    TfrmMain& window = *startup.Window;
    EXPECT_EQ(window.btn2->text(), "Przeglądanie i wybór słówek");
    EXPECT_EQ(window.btn1->text(), "Generowanie nagrań");
    EXPECT_EQ(window.btn3->text(), "Test i ćwiczenia");
    EXPECT_EQ(window.lbl1->text(), "ver. 1.2");
    EXPECT_EQ(window.lbl2->text(), PublisherAddress());
    EXPECT_NE(ProductPageUrl(), PublisherAddress());
    EXPECT_EQ(window.pnl1->height(), 56);
    EXPECT_EQ(window.pnl2->width(), 201);
    EXPECT_FALSE(window.btn2->icon().isNull());
}
