/*
 * Exercises the vocabulary loader against workbook fixtures and then the browse frame over a
 * loaded vocabulary. Each loading test opens a workbook from the test data directory, runs
 * LoadVocabulary for a given column version and checks the rows and the group list. The browse
 * test hands a loaded vocabulary to TframeBrowse with a fake player and checks that ticking,
 * filtering and group lookups agree. GroupsText flattens the group list so that its order, its
 * repeats and any empty names can be compared as one string, and every fixture's list starts with
 * the entry 0:(wszystko).
 */
#include "platform/MediaPlayer.h"
#include "platform/WorkbookSource.h"
#include "support/TestSupport.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/fmBrowse.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Builds a read-only ACE OLEDB connection string for TestDataDir()/workbooks/AName, connects, and
// loads with the requested column version into a fresh vocabulary that is returned by value.
TVocabulary LoadFixture(const QString& AName, int AVersion)
{
    TWorkbookConnection connection;
    connection.SetConnectionString("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + TestDataDir() +
                                   "/workbooks/" + AName + ";Mode=Read");
    connection.Connect();
    TVocabulary vocabulary;
    LoadVocabulary(connection, AVersion, vocabulary);
    return vocabulary;
}

// Writes each group as "Id:Name" in list order joined by ", ", so a repeated group appears twice
// and a group without a name shows as "9:".
QString GroupsText(const TVocabulary& AVocabulary)
{
    QStringList parts;
    for (const auto& group : AVocabulary.Groups)
        parts << QString("%1:%2").arg(group.Id).arg(group.Name);
    return parts.join(", ");
}

} // namespace

TEST(Loading, VersionTwoColumns)
{
    const TVocabulary vocabulary = LoadFixture("course_v2.xls", 2);
    ASSERT_EQ(vocabulary.Rows.size(), 6u);
    // Rows holds pointers, so each row is dereferenced, and index 0 is the first loaded sheet row.
    const TRow& apple = *vocabulary.Rows[0];
    EXPECT_EQ(apple.Id(), 1);
    EXPECT_EQ(apple.GroupId(), 1);
    EXPECT_EQ(apple.WordOrg(), "apple");
    EXPECT_EQ(apple.WordTranslate(), "jabłko");
    EXPECT_EQ(apple.SentenceOrg(), "I eat an apple.");
    EXPECT_EQ(apple.SentenceTranslate(), "Jem jabłko.");
    EXPECT_EQ(apple.Comment(), "policzalne");
    // Every recording field from a column of its own: 7 word, 8 sentence, 9 translation,
    // 10 sentence translation, 11 comment.
    EXPECT_EQ(apple.WordOrgMP3(), "0001_w.mp3");
    EXPECT_EQ(apple.SentenceOrgMP3(), "0001_s.mp3");
    EXPECT_EQ(apple.WordTranslateMP3(), "0001_t.mp3");
    EXPECT_EQ(apple.SentenceTranslateMP3(), "0001_st.mp3");
    EXPECT_EQ(apple.CommentMP3(), "0001_c.mp3");
    // Empty recording cells give the name ".mp3".
    const TRow& chair = *vocabulary.Rows[4];
    EXPECT_EQ(chair.SentenceOrgMP3(), ".mp3");
    EXPECT_EQ(chair.CommentMP3(), ".mp3");
    // A group coming back after another opens a second entry.
    EXPECT_EQ(GroupsText(vocabulary), "0:(wszystko), 1:Jedzenie, 2:Podróże, 3:Dom, 1:Jedzenie");
}

// Version one keeps each recording next to its text, and an empty comment and its recording come
// back as empty strings, unlike the ".mp3" that version two gives for an empty recording cell.
TEST(Loading, VersionOneColumns)
{
    const TVocabulary vocabulary = LoadFixture("course_v1.xls", 1);
    ASSERT_EQ(vocabulary.Rows.size(), 3u);
    const TRow& dog = *vocabulary.Rows[0];
    EXPECT_EQ(dog.WordOrg(), "dog");
    EXPECT_EQ(dog.WordOrgMP3(), "v1_0001_w.mp3");
    EXPECT_EQ(dog.WordTranslate(), "pies");
    EXPECT_EQ(dog.WordTranslateMP3(), "v1_0001_t.mp3");
    EXPECT_EQ(dog.SentenceOrg(), "A dog barks.");
    EXPECT_EQ(dog.SentenceOrgMP3(), "v1_0001_s.mp3");
    EXPECT_EQ(dog.SentenceTranslate(), "Pies szczeka.");
    EXPECT_EQ(dog.SentenceTranslateMP3(), "v1_0001_st.mp3");
    EXPECT_EQ(dog.Comment(), "");
    EXPECT_EQ(dog.CommentMP3(), "");
    EXPECT_EQ(GroupsText(vocabulary), "0:(wszystko), 1:Zwierzęta, 2:Pogoda");
}

TEST(Loading, OddRows)
{
    // Rows numbered 0, negative or empty are skipped and open no entry; group 9 has no name;
    // numbers typed as text read as integers; trailing blank rows do nothing.
    const TVocabulary vocabulary = LoadFixture("course_odd.xls", 2);
    QList<int> ids;
    for (const auto& row : vocabulary.Rows)
        ids << row->Id();
    EXPECT_EQ(ids, (QList<int>{10, 11, 12, 13, 14}));
    // The fifth surviving row, id 14, belongs to group 2 and its word is compared as the text
    // "2.5".
    EXPECT_EQ(vocabulary.Rows[4]->GroupId(), 2);
    EXPECT_EQ(vocabulary.Rows[4]->WordOrg(), "2.5");
    // The unnamed group 9 is kept as "9:", and Jedzenie comes back after it as a separate fourth
    // entry.
    EXPECT_EQ(GroupsText(vocabulary), "0:(wszystko), 1:Jedzenie, 9:, 1:Jedzenie, 2:Podróże");
}

TEST(Loading, EmptyWordsSheet)
{
    // Even with no word rows, the group list still holds the "(wszystko)" entry with id 0.
    const TVocabulary vocabulary = LoadFixture("course_empty.xls", 2);
    EXPECT_TRUE(vocabulary.Rows.empty());
    EXPECT_EQ(GroupsText(vocabulary), "0:(wszystko)");
}

TEST(Loading, WhatWasReadBeforeAnErrorStays)
{
    TWorkbookConnection connection;
    // The connection string here has only a Data Source, with no provider or mode.
    connection.SetConnectionString("Data Source=" + TestDataDir() + "/workbooks/bad_id.xls");
    connection.Connect();
    TVocabulary vocabulary;
    // The vocabulary is filled through a reference, so the single row read before the throw is
    // still there afterwards.
    EXPECT_ANY_THROW(LoadVocabulary(connection, 2, vocabulary));
    ASSERT_EQ(vocabulary.Rows.size(), 1u);
    EXPECT_EQ(vocabulary.Rows[0]->WordOrg(), "apple");
}

TEST(BrowseOperations, ListsSeeHiddenEntriesAndKeepListOrder)
{
    // The frame takes "/nowhere/" as its program directory, and the MP3 directory is that path
    // plus "mp3/".
    TframeBrowse browse(nullptr, "/nowhere/", new TFakeMediaPlayer);
    browse.Adopt(LoadFixture("course_v2.xls", 2));
    ASSERT_EQ(browse.NodeCount(), 6);
    EXPECT_EQ(browse.GetAppDir(), "/nowhere/");
    EXPECT_EQ(browse.GetMP3Dir(), "/nowhere/mp3/");

    // Tick out of order, then hide some with the filter.
    for (int node : {5, 0, 3})
        browse.Model().SetChecked(node, true);
    // The filter on "apple" leaves one node visible, while the three ticked nodes stay ticked.
    browse.edtFindText->setText("apple");
    ASSERT_EQ(browse.Model().VisibleCount(), 1);

    // The selection count still sees all three ticked nodes, although the filter hides two of
    // them.
    EXPECT_EQ(browse.SelectedCount(), 3);
    QList<int> selected;
    for (TRow* row : browse.SelectedRows())
        selected << row->Id();
    // Nodes 0, 3 and 5 hold ids 1, 4 and 6, and they come back in list order, not in the 5, 0, 3
    // order in which they were ticked.
    EXPECT_EQ(selected, (QList<int>{1, 4, 6}));
    // IsSelected takes a node index: node 3 was ticked and node 2 was not.
    EXPECT_TRUE(browse.IsSelected(3));
    EXPECT_FALSE(browse.IsSelected(2));

    const QList<TGroupEntry> groups = browse.Groups();
    // The five entries match the vocabulary's group list, including the second Jedzenie.
    ASSERT_EQ(groups.size(), 5);
    EXPECT_EQ(groups[0].Name, "(wszystko)");
    EXPECT_EQ(groups[0].Group->Id(), 0);
    EXPECT_EQ(browse.WordsByGroup(*groups[0].Group).size(), 6) << "all groups, hidden entries included";
    QList<int> food;
    for (TRow* row : browse.WordsByGroup(*groups[1].Group))
        food << row->Id();
    // Group 1 collects rows from both Jedzenie entries, so id 6 from the later block joins ids 1
    // and 2.
    EXPECT_EQ(food, (QList<int>{1, 2, 6}));
    // An id that matches no group gives an empty list rather than an error.
    EXPECT_TRUE(browse.WordsByGroup(TGroup(77)).isEmpty());
}
