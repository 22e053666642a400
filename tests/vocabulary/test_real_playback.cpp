#include "platform/QtMediaPlayer.h"
#include "support/TestCourse.h"
#include "support/TestSupport.h"
#include "vocabulary/fmBrowse.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// The real player through Qt Multimedia (GStreamer): the pair of "Odtwarzaj" plays the word to its
// end, the end-of-playback notification arrives, and the translation starts.
TEST(RealPlayback, PairPlaysToTheEndAndAdvances)
{
    TTestCourse course("");
    QFile::copy(TestDataDir() + "/lesson/w1.mp3", course.Mp3Dir() + "1_w.mp3");
    QFile::copy(TestDataDir() + "/lesson/t2.mp3", course.Mp3Dir() + "1_t.mp3");
    auto* player = new TQtMediaPlayer;
    TframeBrowse browse(nullptr, course.Dir(), player);
    TVocabulary vocabulary;
    vocabulary.Groups = {{"(wszystko)", 0}};
    auto row = std::make_unique<TRow>();
    row->SetId(1);
    row->SetWordOrg("apple");
    row->SetWordOrgMP3("1_w.mp3");
    row->SetWordTranslateMP3("1_t.mp3");
    vocabulary.Rows.push_back(std::move(row));
    browse.Adopt(std::move(vocabulary));

    QSignalSpy notifications(player, &TMediaPlayer::Notify);
    browse.toolbtn6->click();
    EXPECT_EQ(player->FileName(), course.Mp3Dir() + "1_w.mp3");
    EXPECT_EQ(browse.PlayList(), QStringList{"1_t.mp3"});

    // The word lasts 0.76 s; playback runs in real time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->FileName().endsWith("1_t.mp3"); }, 10000))
        << "the end of the word did not start the translation";
    EXPECT_GE(notifications.count(), 1);
    EXPECT_TRUE(browse.PlayList().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.count() >= 2; }, 10000))
        << "the translation never ended";
    EXPECT_EQ(player->Position(), player->Length());
    EXPECT_GT(player->Length(), 400);
}
