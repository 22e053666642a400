/*
 * Builds a browse page on six in-memory flashcards with a fake player, then drives it through its
 * widgets, mouse clicks and keys. Ticks, read through SelectedRows and IsSelected, are separate
 * from the list view's row selection. A tick change is copied to every selected entry, hidden ones
 * included. The group box, the search text and the show-ticked button decide which nodes are
 * visible. The play buttons play the first existing recording at once and queue the rest in
 * PlayList, which the fake player moves forward one file per end of playback.
 */
#include "platform/MediaPlayer.h"
#include "support/TestCourse.h"
#include "support/TestSupport.h"
#include "vocabulary/BrowseView.h"
#include "vocabulary/fmBrowse.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// One flashcard as the tests describe it; Group must be one of the group ids TPage gives the
// vocabulary.
struct TCard {
    int Id;
    int Group;
    QString Word, Translation, Sentence, SentenceTranslation, Comment;
};

// Recording names come from the id, for example id 112 gives 112_w.mp3, 112_t.mp3, 112_s.mp3 and
// 112_st.mp3. An empty comment gets ".mp3", which is what the double-click test looks for.
std::unique_ptr<TRow> MakeRow(const TCard& ACard)
{
    auto row = std::make_unique<TRow>();
    row->SetId(ACard.Id);
    row->SetGroupId(ACard.Group);
    row->SetWordOrg(ACard.Word);
    row->SetWordTranslate(ACard.Translation);
    row->SetSentenceOrg(ACard.Sentence);
    row->SetSentenceTranslate(ACard.SentenceTranslation);
    row->SetComment(ACard.Comment);
    const QString tag = QString::number(ACard.Id);
    row->SetWordOrgMP3(tag + "_w.mp3");
    row->SetWordTranslateMP3(tag + "_t.mp3");
    row->SetSentenceOrgMP3(tag + "_s.mp3");
    row->SetSentenceTranslateMP3(tag + "_st.mp3");
    row->SetCommentMP3(ACard.Comment.isEmpty() ? QString(".mp3") : tag + "_c.mp3");
    return row;
}

// Node order is this array's order and the ids are deliberately unsorted, so visible order follows
// nodes. The text "12" appears both as id 12 and inside "ticket 12", ÓWL has a non-ASCII capital,
// card 8 has no sentence, and only card 112 has a comment.
const TCard Cards[] = {
    {12, 1, "apple", "jabłko", "An apple a day.", "Jabłko dziennie.", ""},
    {112, 1, "pear", "gruszka", "Pears are sweet.", "Gruszki są słodkie.", "secret word zebra"},
    {120, 2, "train", "pociąg", "Take the train.", "Jedź pociągiem.", ""},
    {7, 2, "ticket 12", "bilet", "Buy a ticket.", "Kup bilet.", ""},
    {8, 3, "ÓWL", "sowa", "", "", ""},
    {9, 3, "mouse", "mysz", "A mouse is small.", "Mysz jest mała.", ""},
};

// A browse page on a course directory with a fake player; recordings exist only where a test
// makes them.
struct TPage {
    // The members are built in declaration order, so Course exists before Browse takes its
    // directory and Player exists before Browse receives it.
    TTestCourse Course{""};
    TFakeMediaPlayer* Player = new TFakeMediaPlayer;
    TframeBrowse Browse{nullptr, Course.Dir(), Player};
    QWidget Generator;
    QLabel Counter; // a child of Generator, destroyed before it

    TPage()
    {
        TVocabulary vocabulary;
        vocabulary.Groups = {{"(wszystko)", 0}, {"Owoce", 1}, {"Podróże", 2}, {"Zwierzęta", 3}};
        for (const TCard& card : Cards)
            vocabulary.Rows.push_back(MakeRow(card));
        // The counter label is named and placed under the generator before SetGenerator; the tests
        // then read the ticked count from its text.
        Counter.setParent(&Generator);
        Counter.setObjectName("lbl11");
        Browse.SetGenerator(&Generator);
        // The rows are unique_ptrs, so the whole vocabulary is moved into the page.
        Browse.Adopt(std::move(vocabulary));
        Browse.resize(1200, 600);
        Browse.show();
    }
    // Maps each visible row to its node and then to its card id, so the list shows the order after
    // filtering.
    QList<int> VisibleIds() const
    {
        QList<int> ids;
        for (int row = 0; row < Browse.Model().VisibleCount(); ++row)
            ids << Browse.GetRow(Browse.Model().NodeOfRow(row))->Id();
        return ids;
    }
    // Despite its name, SelectedRows yields the ticked entries, not the rows selected in the view.
    QList<int> CheckedIds() const
    {
        QList<int> ids;
        for (TRow* row : Browse.SelectedRows())
            ids << row->Id();
        return ids;
    }
    // Searches all nodes, hidden ones included, and answers -1 for an id that is not present.
    int NodeOf(int AId) const
    {
        for (int node = 0; node < Browse.NodeCount(); ++node)
            if (Browse.GetRow(node)->Id() == AId)
                return node;
        return -1;
    }
    QModelIndex IndexOf(int AId, int AColumn = 0) const
    {
        return Browse.Model().index(Browse.Model().RowOfNode(NodeOf(AId)), AColumn);
    }
    // Clears the view selection and selects whole rows; ticks are left as they are.
    void Select(const QList<int>& AIds)
    {
        Browse.vtList->selectionModel()->clearSelection();
        for (int id : AIds)
            Browse.vtList->selectionModel()->select(IndexOf(id),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // A click on the tick box of an entry, as the user makes it.
    void ClickTick(int AId)
    {
        // Clicks the centre of the entry's tick-box rectangle in viewport coordinates, the same
        // path a user's click takes.
        auto* list = static_cast<TBrowseList*>(Browse.vtList);
        const QPoint centre = list->CheckBoxRect(IndexOf(AId)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    void ClickHeader(bool AOnIcon)
    {
        auto* header = static_cast<TBrowseHeader*>(Browse.vtList->header());
        const QRect icon = header->IconRect(0);
        // Off the icon, the click lands 40 px into section 1, well clear of the icon in section 0.
        const QPoint at =
            AOnIcon ? icon.center() : QPoint(header->sectionViewportPosition(1) + 40, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
};

} // namespace

TEST(BrowsePage, ColumnsCaptionsAndInitialState)
{
    TPage page;
    // Columns 2 and 4 share the same caption.
    const char* captions[] = {"Fiszka nr.", "Słówko", "Tłumaczenie", "Zdanie", "Tłumaczenie", "Komentarz"};
    const int widths[] = {80, 150, 150, 300, 300, 120};
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(page.Browse.Model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                  captions[column]);
        EXPECT_EQ(page.Browse.vtList->columnWidth(column), widths[column]);
    }
    EXPECT_FALSE(page.Browse.Model().headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull())
        << "the tick-all icon sits in the header of column 0";
    EXPECT_EQ(page.VisibleIds().size(), 6);
    // The page starts with focus on node 0 and its row selected, but nothing ticked, so both
    // counters read 0.
    EXPECT_EQ(page.Browse.FocusedNode(), 0);
    EXPECT_TRUE(page.Browse.vtList->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_EQ(page.Browse.btn1->text(), "Pokaż wybrane (0)");
    EXPECT_EQ(page.Counter.text(), "Ilość wybranych słówek: 0");
    EXPECT_EQ(page.Browse.cmbGroup->currentText(), "(wszystko)");
    EXPECT_EQ(page.Browse.Model().data(page.IndexOf(12, 0), Qt::DisplayRole).toString(), "12");
    EXPECT_EQ(page.Browse.Model().data(page.IndexOf(112, 5), Qt::DisplayRole).toString(),
              "secret word zebra");
    for (QToolButton* button : {page.Browse.toolbtn1, page.Browse.toolbtn2, page.Browse.toolbtn3,
                                page.Browse.toolbtn6, page.Browse.toolbtn7})
        EXPECT_TRUE(button->isEnabled());
}

TEST(BrowsePage, FilterByGroupAndSearchText)
{
    struct TCase {
        int GroupIndex;
        QString Search;
        QList<int> Visible;
    };
    const TCase cases[] = {
        {0, "", {12, 112, 120, 7, 8, 9}},
        {0, "   ", {12, 112, 120, 7, 8, 9}}, // spaces only: no search
        {0, "12", {12, 7}},                  // the number exactly, or a text with 12
        {0, "\t12 \n", {12, 7}},             // trimmed of control characters too
        {0, "APPLE", {12}},                  // ASCII letters in either case
        {0, "aPpLe", {12}},
        {0, "jabłko", {12}}, // Polish translations are searched
        {0, "JABŁKO", {}},   // ł is not ASCII: its case matters
        {0, "ówl", {}},      // ó matches only ó
        {0, "Ówl", {8}},
        {0, "zebra", {}},      // comments are never searched
        {0, "słodkie", {112}}, // sentence translations are searched
        {0, "day", {12}},      // sentences are searched
        {2, "", {120, 7}},
        {2, "bilet", {7}},
        {1, "train", {}},
    };
    TPage page;
    // The cases run one after another on the same page; each sets both the group and the search
    // text, so no filter carries over from the case before.
    for (const TCase& c : cases) {
        page.Browse.cmbGroup->setCurrentIndex(c.GroupIndex);
        page.Browse.edtFindText->setText(c.Search);
        EXPECT_EQ(page.VisibleIds(), c.Visible) << c.GroupIndex << " '" << c.Search.toStdString() << "'";
    }
}

TEST(BrowsePage, FilterHidingEverythingLeavesNoFocusAndDisablesPlaying)
{
    TPage page;
    // When the filter hides everything, focus becomes -1 and the five play and step buttons are
    // disabled; once an entry shows again it takes the focus.
    page.Browse.edtFindText->setText("nothing like this");
    EXPECT_EQ(page.Browse.FocusedNode(), -1);
    for (QToolButton* button : {page.Browse.toolbtn1, page.Browse.toolbtn2, page.Browse.toolbtn3,
                                page.Browse.toolbtn6, page.Browse.toolbtn7})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    page.Browse.edtFindText->setText("mouse");
    EXPECT_EQ(page.Browse.FocusedNode(), page.NodeOf(9));
    EXPECT_TRUE(page.Browse.toolbtn6->isEnabled());
}

TEST(BrowsePage, TickBoxClickChangesTheTickNotTheSelection)
{
    TPage page;
    // Only 12 is selected and the click lands on 120, outside the selection: 120 is ticked, 12
    // receives the copy, and the view selection does not change.
    page.Select({12});
    page.ClickTick(120);
    EXPECT_TRUE(page.Browse.IsSelected(page.NodeOf(120)));
    EXPECT_FALSE(page.Browse.vtList->selectionModel()->isRowSelected(page.IndexOf(120).row(), QModelIndex()));
    // The copy goes to the selection even when the clicked entry is not in it.
    EXPECT_EQ(page.CheckedIds(), (QList<int>{12, 120}));
    EXPECT_EQ(page.Browse.btn1->text(), "Pokaż wybrane (2)");
    EXPECT_EQ(page.Counter.text(), "Ilość wybranych słówek: 2");
    // A ticked entry gets a light blue background, shown here on column 3; an unticked one has no
    // background role at all.
    EXPECT_EQ(page.Browse.Model().data(page.IndexOf(120, 3), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(203, 230, 250));
    EXPECT_FALSE(page.Browse.Model().data(page.IndexOf(112, 3), Qt::BackgroundRole).isValid());
}

TEST(BrowsePage, TickCopyReachesSelectedEntriesTheFilterHides)
{
    TPage page;
    // The selection includes 112 and 9, which the search then hides. A click on 12 still ticks all
    // three, and a second click unticks them.
    page.Select({12, 112, 9});
    page.Browse.edtFindText->setText("apple");
    ASSERT_EQ(page.VisibleIds(), (QList<int>{12}));
    page.ClickTick(12);
    EXPECT_EQ(page.CheckedIds(), (QList<int>{12, 112, 9}));
    EXPECT_EQ(page.Browse.btn1->text(), "Pokaż wybrane (3)");
    page.ClickTick(12);
    EXPECT_TRUE(page.CheckedIds().isEmpty());
    page.Browse.edtFindText->clear();
    for (int id : {12, 112, 9})
        EXPECT_TRUE(
            page.Browse.vtList->selectionModel()->isRowSelected(page.IndexOf(id).row(), QModelIndex()))
            << "hidden entries keep their selection: " << id;
}

TEST(BrowsePage, TickAllIconTicksThenUnticksVisibleEntriesOnly)
{
    TPage page;
    // Card 9 is ticked through the model directly; group 2 hides it, and the tick-all icon must
    // leave it alone.
    page.Browse.Model().SetChecked(page.NodeOf(9), true); // hidden below, keeps its tick
    page.Browse.cmbGroup->setCurrentIndex(2);
    ASSERT_EQ(page.VisibleIds(), (QList<int>{120, 7}));

    // TickAllTag goes 0 to 1 to 0 and each step ticks or unticks only 120 and 7, the visible
    // entries, while 9 keeps its tick throughout.
    page.ClickHeader(false);
    EXPECT_EQ(page.Browse.TickAllTag(), 0) << "a click beside the icon ticks nothing";
    EXPECT_EQ(page.CheckedIds(), (QList<int>{9}));

    page.ClickHeader(true);
    EXPECT_EQ(page.Browse.TickAllTag(), 1);
    EXPECT_EQ(page.CheckedIds(), (QList<int>{120, 7, 9}));
    EXPECT_EQ(page.Counter.text(), "Ilość wybranych słówek: 3");

    page.ClickHeader(true);
    EXPECT_EQ(page.Browse.TickAllTag(), 0);
    EXPECT_EQ(page.CheckedIds(), (QList<int>{9}));
    EXPECT_EQ(page.Browse.btn1->text(), "Pokaż wybrane (1)");
}

TEST(BrowsePage, ShowTickedOnly)
{
    TPage page;
    // 112 is in group 1 and 8 is in group 3. Pressing the button shows every ticked entry
    // regardless of group and search, and disables both filters.
    page.Browse.Model().SetChecked(page.NodeOf(112), true);
    page.Browse.Model().SetChecked(page.NodeOf(8), true);
    page.Browse.cmbGroup->setCurrentIndex(1);
    page.Browse.edtFindText->setText("p");

    page.Browse.btn1->click();
    EXPECT_TRUE(page.Browse.btn1->isChecked());
    EXPECT_FALSE(page.Browse.cmbGroup->isEnabled());
    EXPECT_FALSE(page.Browse.edtFindText->isEnabled());
    EXPECT_EQ(page.VisibleIds(), (QList<int>{112, 8}));
    EXPECT_EQ(page.Browse.FocusedNode(), page.NodeOf(112));

    // Clearing the selection makes the click below untick only 8.
    page.Select({});
    page.ClickTick(8);
    EXPECT_EQ(page.VisibleIds(), (QList<int>{112, 8})) << "unticking while down keeps the entry visible";

    page.Browse.btn1->click();
    EXPECT_TRUE(page.Browse.cmbGroup->isEnabled());
    EXPECT_TRUE(page.Browse.edtFindText->isEnabled());
    // Releasing the button brings back group 1 with search "p", which matches 12 and 112; 8 is
    // gone again.
    EXPECT_EQ(page.VisibleIds(), (QList<int>{12, 112})) << "group 1 and search 'p' again";

    page.Browse.btn1->click();
    EXPECT_EQ(page.VisibleIds(), (QList<int>{112})) << "only what is ticked now";
}

TEST(BrowsePage, KeyboardMovesTicksAndPlays)
{
    TPage page;
    page.Course.AddRecording("112_w.mp3");
    page.Course.AddRecording("112_t.mp3");
    page.Browse.vtList->setFocus();
    // Down moves the focus from node 0 to 112, the next card.
    QTest::keyClick(page.Browse.vtList, Qt::Key_Down);
    EXPECT_EQ(page.Browse.FocusedNode(), page.NodeOf(112));
    page.Select({112, 9});
    QTest::keyClick(page.Browse.vtList, Qt::Key_Space);
    EXPECT_EQ(page.CheckedIds(), (QList<int>{112, 9})) << "Space ticks with the same copy rule";
    QTest::keyClick(page.Browse.vtList, Qt::Key_Return);
    // Return plays only the word recording of the focused entry, even though its translation
    // exists too.
    EXPECT_EQ(page.Player->Played, (QStringList{page.Course.Mp3Dir() + "112_w.mp3"}));
}

TEST(BrowsePlayList, PairPlaysWordThenTranslation)
{
    TPage page;
    for (const char* name : {"12_w.mp3", "12_t.mp3"})
        page.Course.AddRecording(name);
    // toolbtn6 plays the pair: the word at once, with the translation queued. The translation
    // plays only on a real end of playback, and a further end with the queue empty plays nothing.
    page.Browse.toolbtn6->click();
    EXPECT_EQ(page.Player->Played, (QStringList{page.Course.Mp3Dir() + "12_w.mp3"}));
    EXPECT_EQ(page.Browse.PlayList(), (QStringList{"12_t.mp3"}));
    page.Player->NotifyOther(); // a notification that is not an end of playback
    EXPECT_EQ(page.Player->Played.size(), 1);
    EXPECT_TRUE(page.Player->Armed()) << "re-armed after every notification";
    page.Player->FinishPlayback();
    EXPECT_EQ(page.Player->Played.last(), page.Course.Mp3Dir() + "12_t.mp3");
    EXPECT_TRUE(page.Browse.PlayList().isEmpty());
    page.Player->FinishPlayback();
    EXPECT_EQ(page.Player->Played.size(), 2);
}

TEST(BrowsePlayList, MissingWordPlaysTheTranslationAtOnceAndBothMissingPlayNothing)
{
    TPage page;
    page.Course.AddRecording("12_t.mp3");
    // With no word recording the translation plays at once; 112 has neither recording, so stepping
    // to it plays nothing.
    page.Browse.toolbtn6->click();
    EXPECT_EQ(page.Player->Played, (QStringList{page.Course.Mp3Dir() + "12_t.mp3"}));
    page.Player->Played.clear();
    page.Browse.toolbtn3->click(); // next entry, 112: nothing recorded
    EXPECT_EQ(page.Browse.FocusedNode(), page.NodeOf(112));
    EXPECT_TRUE(page.Player->Played.isEmpty());
}

TEST(BrowsePlayList, WordButtonCutsThePair)
{
    TPage page;
    for (const char* name : {"12_w.mp3", "12_t.mp3"})
        page.Course.AddRecording(name);
    page.Browse.toolbtn6->click();
    // Pressing the word button during the pair drops the queued translation, so the end of
    // playback that follows plays nothing more.
    page.Browse.toolbtn1->click();
    page.Player->FinishPlayback();
    EXPECT_EQ(page.Player->Played,
              (QStringList{page.Course.Mp3Dir() + "12_w.mp3", page.Course.Mp3Dir() + "12_w.mp3"}));
}

TEST(BrowsePlayList, NextAndPreviousStepOverVisibleEntriesWithoutWrapping)
{
    TPage page;
    page.Course.AddRecording("9_w.mp3");
    page.Course.AddRecording("120_w.mp3");
    page.Browse.cmbGroup->setCurrentIndex(0);
    // The search "e" leaves five entries. Four steps forward end on 9, a fifth does nothing, and
    // two steps back go 9 to 7 to 120; 7 has no recording, so the last file played is 120_w.mp3.
    page.Browse.edtFindText->setText("e"); // every entry but ÓWL
    ASSERT_EQ(page.VisibleIds(), (QList<int>{12, 112, 120, 7, 9}));
    for (int i = 0; i < 4; ++i)
        page.Browse.toolbtn3->click();
    EXPECT_EQ(page.Browse.FocusedNode(), page.NodeOf(9));
    EXPECT_EQ(page.Player->Played.last(), page.Course.Mp3Dir() + "9_w.mp3");
    const int played = page.Player->Played.size();
    page.Browse.toolbtn3->click();
    EXPECT_EQ(page.Browse.FocusedNode(), page.NodeOf(9)) << "no wrap-around";
    EXPECT_EQ(page.Player->Played.size(), played) << "and nothing plays";
    page.Browse.toolbtn7->click();
    page.Browse.toolbtn7->click();
    EXPECT_EQ(page.Browse.FocusedNode(), page.NodeOf(120));
    EXPECT_EQ(page.Player->Played.last(), page.Course.Mp3Dir() + "120_w.mp3");
    EXPECT_FALSE(page.Browse.vtList->selectionModel()->isRowSelected(page.IndexOf(9).row(), QModelIndex()))
        << "the entry left behind leaves the selection";
}

TEST(BrowsePlayList, DoubleClickPlaysTheColumnsRecording)
{
    TPage page;
    page.Browse.toolbtn2->hide();
    for (const char* name : {"12_w.mp3", "12_t.mp3", "12_s.mp3", "12_st.mp3", ".mp3"})
        page.Course.AddRecording(name);
    const QString dir = page.Course.Mp3Dir();
    const QStringList expected[] = {
        {}, {dir + "12_w.mp3"}, {dir + "12_t.mp3"}, {dir + "12_s.mp3"}, {dir + "12_st.mp3"}};
    // Column 0, the card number, has no recording; columns 1 to 4 play the word, translation,
    // sentence and sentence translation.
    for (int column = 0; column < 5; ++column) {
        page.Player->Played.clear();
        page.Browse.vtListColumnDblClick(column);
        EXPECT_EQ(page.Player->Played, expected[column]) << column;
    }
    // The comment of entry 12 is an empty cell: ".mp3" is never played, even if such a file exists.
    page.Player->Played.clear();
    // With a file named .mp3 present the comment column plays it; once that file is removed
    // nothing plays, because only existing files are played.
    page.Browse.vtListColumnDblClick(5);
    EXPECT_EQ(page.Player->Played, QStringList{dir + ".mp3"}) << "a real file named .mp3 does play";
    QFile::remove(dir + ".mp3");
    page.Player->Played.clear();
    page.Browse.vtListColumnDblClick(5);
    EXPECT_TRUE(page.Player->Played.isEmpty());
}

TEST(BrowsePlayList, PlayerErrorKeepsTheNameFirstAndShowsTheMessage)
{
    // TRecordingDialogs records the dialogs shown, so the error appears as one recorded call
    // rather than a window.
    TRecordingDialogs dialogs;
    TPage page;
    for (const char* name : {"12_w.mp3", "12_t.mp3"})
        page.Course.AddRecording(name);
    page.Player->OpenError = "Nie można otworzyć urządzenia";
    page.Browse.toolbtn6->click();
    ASSERT_EQ(dialogs.Calls.size(), 1);
    EXPECT_EQ(dialogs.Calls[0].Kind, "error");
    EXPECT_EQ(dialogs.Calls[0].Message, "Nie można otworzyć urządzenia");
    // After the open error, PlayList still holds both names with the word first, so nothing was
    // consumed.
    EXPECT_EQ(page.Browse.PlayList(), (QStringList{"12_w.mp3", "12_t.mp3"}));
    EXPECT_FALSE(QApplication::overrideCursor()) << "the busy cursor is gone";
}
