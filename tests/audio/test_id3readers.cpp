// The two tag readers that let the stream analysis step over ID3v1 and ID3v2 tags.
#include "audio/MpegBuilder.h"
#include "audio/mpegaudio.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Hands the bytes to the reader through a read-only QBuffer, so each case reads an in-memory
// source through the same device call a file would use. The result is the reader's own success
// flag, which the tests assert before they look at any field.
template <typename TReader> bool ReadBytes(TReader& AReader, const QByteArray& AData)
{
    QBuffer buffer;
    buffer.setData(AData);
    buffer.open(QIODevice::ReadOnly);
    return AReader.ReadFromDevice(buffer);
}

// Audio-like filler placed in front of an ID3v1 block, so the block sits at the end of a longer
// source: 300 + 128 = 428 bytes per case. The reader has to find the tag in the last 128 bytes,
// not at the start.
const QByteArray Audio = QByteArray(300, 'U');

// ---------------------------------------------------------------------------------------------
// ID3v1

struct TID3v1Case {
    const char* Name;
    uint8_t Byte125;
    uint8_t Byte126;
    // The VersionID() the reader should report: 1 for a 1.0 block, 2 for a 1.1 block carrying a
    // track byte.
    int Version;
    int Track;
    // The expected comment once trailing zeros and blanks are cut; zeros inside it stay, as the
    // 1.0 rows show.
    QByteArray Comment;
};

// The comment field spans block bytes 97 to 126, after "TAG", three 30-byte texts and the 4-byte
// year. Padding the text to 28 bytes leaves exactly bytes 125 and 126 for each row to set.
TEST(TID3v1, VersionTrackAndCommentFollowBytes125And126)
{
    // The comment field holds "Comment text", zeros up to byte 124, then bytes 125 and 126.
    const QByteArray text = QByteArray("Comment text").leftJustified(28, '\0');
    // The rows pin down the choice. A zero at byte 125 gives 1.1 with any non-zero byte 126, even
    // a blank (track 32). A blank at 125 gives 1.1 only when 126 is neither zero nor blank. Text
    // at 125, or zeros or blanks in both bytes, give 1.0 with track 0.
    const TID3v1Case cases[] = {
        {"zero then track: 1.1", 0, 7, 2, 7, "Comment text"},
        {"blank then track: 1.1", 32, 5, 2, 5, "Comment text"},
        {"two zeros: 1.0", 0, 0, 1, 0, "Comment text"},
        {"two blanks: 1.0", 32, 32, 1, 0, "Comment text"},
        // In 1.0 all 30 bytes are comment; only trailing zeros and blanks are removed.
        {"text up to the end: 1.0", 'A', 'B', 1, 0, text + "AB"},
        {"text byte then zero: 1.0", 'A', 0, 1, 0, text + "A"},
        {"zero then blank: 1.1 with track 32", 0, 32, 2, 32, "Comment text"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        TID3v1 tag;
        // Genre byte 12 is checked as "Other" on every row, so the version choice must leave byte
        // 127 alone.
        ASSERT_TRUE(ReadBytes(tag, Audio + ID3v1Block("Title", text, row.Byte125, row.Byte126, 12)));
        EXPECT_TRUE(tag.Exists());
        EXPECT_EQ(tag.VersionID(), row.Version);
        EXPECT_EQ(tag.Track(), row.Track);
        EXPECT_EQ(tag.Comment(), QString::fromLatin1(row.Comment));
        EXPECT_EQ(tag.Title(), "Title");
        EXPECT_EQ(tag.Genre(), "Other");
    }
}

TEST(TID3v1, TextsAreTrimmedOfTrailingControlCharactersAndBlanks)
{
    // The title is 11 bytes: two leading blanks, four letters, the byte 0xB3, then two blanks, a
    // tab and 0x01. Only the trailing run of blanks and control characters is removed, the leading
    // blanks stay, and 0xB3 is read as Latin-1.
    QByteArray block = ID3v1Block(QByteArray("  Tytu\xB3  \t\x01", 11), "x", 0, 0, 101);
    TID3v1 tag;
    ASSERT_TRUE(ReadBytes(tag, Audio + block));
    EXPECT_EQ(tag.Title(), QString::fromLatin1("  Tytu\xB3"));
    EXPECT_EQ(tag.Artist(), "Artist");
    EXPECT_EQ(tag.Album(), "Album");
    EXPECT_EQ(tag.Year(), "2012");
    EXPECT_EQ(tag.Comment(), "x");
    EXPECT_EQ(tag.GenreID(), 101);
    EXPECT_EQ(tag.Genre(), "Speech");
}

TEST(TID3v1, GenreNamesByIndex)
{
    const struct {
        uint8_t Id;
        const char* Name;
    } cases[] = {
        {0, "Blues"},         {17, "Rock"},      {67, "Psychadelic"}, {79, "Hard Rock"}, {80, "Folk"},
        {144, "Trash Metal"}, {147, "Synthpop"}, {148, ""},           {200, ""},         {255, ""}};
    // The table holds exactly 148 names, indices 0 to 147. The rows at 148, 200 and 255 show that
    // any index past the table gives an empty name rather than a failed read.
    ASSERT_EQ(ID3v1Genres().size(), 148);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Id);
        TID3v1 tag;
        ASSERT_TRUE(ReadBytes(tag, Audio + ID3v1Block("T", "C", 0, 0, row.Id)));
        EXPECT_EQ(tag.Genre(), QString::fromLatin1(row.Name));
    }
}

// One reader is used twice, so the second read must clear what the first found. 128 filler bytes
// are a full-sized source without "TAG": the read succeeds but leaves the reset values checked
// below.
TEST(TID3v1, FileWithoutTagReadsAsResetState)
{
    TID3v1 tag;
    ASSERT_TRUE(ReadBytes(tag, Audio + ID3v1Block("Old", "C", 0, 3, 1)));
    ASSERT_TRUE(tag.Exists());
    // The same reader on a file without a block: everything back to the reset values.
    ASSERT_TRUE(ReadBytes(tag, QByteArray(128, 'U')));
    EXPECT_FALSE(tag.Exists());
    EXPECT_EQ(tag.VersionID(), 1);
    EXPECT_EQ(tag.GenreID(), 255);
    EXPECT_EQ(tag.Track(), 0);
    EXPECT_TRUE(tag.Title().isEmpty());
    EXPECT_TRUE(tag.Genre().isEmpty());
}

// Sources shorter than 128 bytes, empty sources, missing files and an unopened QBuffer all make
// the read answer false.
TEST(TID3v1, ShortMissingAndUnreadableSourcesAnswerFalse)
{
    TID3v1 tag;
    EXPECT_FALSE(ReadBytes(tag, QByteArray(127, 'U')));
    EXPECT_FALSE(ReadBytes(tag, QByteArray()));
    EXPECT_FALSE(tag.ReadFromFile(QStringLiteral("/nonexistent/file.mp3")));
    QBuffer closed;
    EXPECT_FALSE(tag.ReadFromDevice(closed));

    // Exactly 128 bytes is enough, and the file variant reads the same way.
    QTemporaryDir dir;
    // A file that is exactly one 128-byte block with no audio before it. A zero at 125 followed by
    // 9 gives 1.1 with track 9, and genre byte 2 reads "Country".
    const QString name = dir.filePath("tag.mp3");
    WriteFileBytes(name, ID3v1Block("Title", "C", 0, 9, 2));
    ASSERT_TRUE(tag.ReadFromFile(name));
    EXPECT_TRUE(tag.Exists());
    EXPECT_EQ(tag.Track(), 9);
    EXPECT_EQ(tag.Genre(), "Country");
}

// ---------------------------------------------------------------------------------------------
// ID3v2

struct TSizeCase {
    const char* Name;
    QByteArray Header;
    qsizetype FileSize;
    bool Exists;
    int Version;
    // Expected Size(): the four size bytes taken as 7-bit groups, plus the 10-byte header, or 0
    // when that total exceeds the source.
    qint64 Size;
};

// The header lambda builds ten bytes: "ID3", the version, a zero revision, zero flags and the four
// size bytes; each row pads them with zeros up to FileSize. In the first row, 0x02 * 128 + 0x01 =
// 257, and adding 10 header bytes gives 267. With bytes 1, 1, 1, 1 the weights are 2^21, 2^14, 2^7
// and 1, and the file is made exactly that long so the total still fits.
TEST(TID3v2, SizeRule)
{
    const auto header = [](int AVersion, uint8_t A6, uint8_t A7, uint8_t A8, uint8_t A9) {
        QByteArray bytes("ID3");
        for (const int b : {AVersion, 0, 0, int(A6), int(A7), int(A8), int(A9)})
            bytes += char(b);
        return bytes;
    };
    // A top bit of 0x80 in the last byte adds 128, for 138 in all, instead of being dropped. A
    // stated 90 + 10 = 100 fits a 100-byte file, but 91 + 10 = 101 does not and gives size 0 while
    // Exists stays true. In the "no tag" row the literal has no length, so it ends at its first
    // zero byte and the zero padding supplies the rest.
    const TSizeCase cases[] = {
        {"2.3, 00 00 02 01 gives 256 + 1 + 10", header(3, 0, 0, 2, 1), 1000, true, 3, 267},
        {"2.4 tag, no footer added", header(4, 0, 0, 2, 1), 1000, true, 4, 267},
        {"2.2 tag", header(2, 0, 0, 0, 20), 1000, true, 2, 30},
        {"all four bytes weigh in", header(3, 1, 1, 1, 1), 2113675, true, 3, 2097152 + 16384 + 128 + 1 + 10},
        {"top bit not masked off", header(3, 0, 0, 0, 0x80), 1000, true, 3, 138},
        {"tag exactly as long as the file", header(3, 0, 0, 0, 90), 100, true, 3, 100},
        {"tag larger than the file counts as none", header(3, 0, 0, 0, 91), 100, true, 3, 0},
        {"huge stated size", header(3, 0x7F, 0x7F, 0x7F, 0x7F), 1000, true, 3, 0},
        {"no tag", QByteArray("ID2\3\0\0\0\0\2\1"), 1000, false, 0, 0},
        {"lower-case id", QByteArray("id3\3\0\0\0\0\2\1", 10), 1000, false, 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        QByteArray file = row.Header;
        file.resize(row.FileSize, '\0');
        TID3v2 tag;
        ASSERT_TRUE(ReadBytes(tag, file));
        EXPECT_EQ(tag.Exists(), row.Exists);
        EXPECT_EQ(tag.VersionID(), row.Version);
        EXPECT_EQ(tag.Size(), row.Size);
    }
}

// Nine bytes fail even though they start like a header, because a header needs ten. Ten bytes that
// are not a tag still succeed, so success means that enough bytes were read, not that a tag was
// found.
TEST(TID3v2, ShortAndMissingSourcesAnswerFalse)
{
    TID3v2 tag;
    EXPECT_FALSE(ReadBytes(tag, QByteArray("ID3\3\0\0\0\0\0", 9)));
    EXPECT_FALSE(ReadBytes(tag, QByteArray()));
    EXPECT_FALSE(tag.ReadFromFile(QStringLiteral("/nonexistent/file.mp3")));
    EXPECT_FALSE(tag.Exists());
    // Ten bytes are enough.
    EXPECT_TRUE(ReadBytes(tag, QByteArray(10, 'U')));
    EXPECT_FALSE(tag.Exists());
}

// The tag body is the frames followed by APadding zero bytes, and 200 filler bytes follow the tag
// as audio.
QByteArray TagWithFrames(int AVersion, const QByteArray& AFrames, qsizetype APadding = 20)
{
    return ID3v2Tag(AVersion, AFrames.size() + APadding, AFrames) + QByteArray(200, 'U');
}

TEST(TID3v2, Version23TextFrames)
{
    // Each text body starts with encoding byte 0. Literals such as "\0" "7/12" are split because
    // "\07" would be read as a single octal escape, changing both the bytes and the length. The
    // COMM body is the encoding byte, "eng", the description "opis", a zero, then the text.
    const QByteArray frames =
        ID3v23Frame("TIT2", QByteArray("\0Kot", 4)) + ID3v23Frame("TPE1", QByteArray("\0 Lektor \0", 10)) +
        ID3v23Frame("TALB", QByteArray("\0Lekcja 1", 9)) +
        ID3v23Frame("TRCK", QByteArray("\0"
                                       "7/12",
                                       5)) +
        ID3v23Frame("TYER", QByteArray("\0"
                                       "2012",
                                       5)) +
        ID3v23Frame("TCON", QByteArray("\0(17)(3)Rock", 12)) +
        ID3v23Frame("COMM", QByteArray("\0engopis\0 Dobre slowo ", 22)) +
        ID3v23Frame("TCOM", QByteArray("\0Kompozytor", 11)) + ID3v23Frame("TENC", QByteArray("\0LAME", 5)) +
        ID3v23Frame("TCOP", QByteArray("\0(c) 2012", 9)) + ID3v23Frame("TLAN", QByteArray("\0pol", 4)) +
        ID3v23Frame("WXXX", QByteArray("\0strona\0http://example.com/", 27)) +
        ID3v23Frame("TXXX", QByteArray("\0ignored", 8));
    TID3v2 tag;
    ASSERT_TRUE(ReadBytes(tag, TagWithFrames(3, frames)));
    // The expected values show several rules. Both ends are trimmed in 2.3, so " Lektor " with a
    // trailing zero becomes "Lektor". The number before the slash is the track, the genre is the
    // text after the genre references, and the comment comes back without its language and
    // description.
    EXPECT_EQ(tag.Title(), "Kot");
    EXPECT_EQ(tag.Artist(), "Lektor");
    EXPECT_EQ(tag.Album(), "Lekcja 1");
    EXPECT_EQ(tag.Track(), 7);
    EXPECT_EQ(tag.Year(), "2012");
    EXPECT_EQ(tag.Genre(), "Rock");
    EXPECT_EQ(tag.Comment(), "Dobre slowo");
    EXPECT_EQ(tag.Composer(), "Kompozytor");
    EXPECT_EQ(tag.Encoder(), "LAME");
    EXPECT_EQ(tag.Copyright(), "(c) 2012");
    EXPECT_EQ(tag.Language(), "pol");
    EXPECT_EQ(tag.Link(), "http://example.com/");
}

// Track rows: "3/10" gives 3, text or an empty body gives 0, and "300" comes back as 44, that is
// 300 − 256.
TEST(TID3v2, TrackAndGenreRules)
{
    const struct {
        const char* Name;
        QByteArray Data;
        int Track;
    } tracks[] = {
        {"plain",
         QByteArray("\0"
                    "12",
                    3),
         12},
        {"with total",
         QByteArray("\0"
                    "3/10",
                    5),
         3},
        {"not a number",
         QByteArray("\0"
                    "abc",
                    4),
         0},
        {"empty", QByteArray("\0", 1), 0},
        {"above a byte wraps like the byte it is stored in",
         QByteArray("\0"
                    "300",
                    4),
         300 - 256},
    };
    for (const auto& row : tracks) {
        SCOPED_TRACE(row.Name);
        TID3v2 tag;
        ASSERT_TRUE(ReadBytes(tag, TagWithFrames(3, ID3v23Frame("TRCK", row.Data))));
        EXPECT_EQ(tag.Track(), row.Track);
    }
    // Genre rows: a reference followed by text gives the text, and plain text is kept. A bare
    // "(101)" gives an empty string, not a table name. "A)B)C" shows that the text after the last
    // ')' is taken.
    const struct {
        QByteArray Data;
        const char* Genre;
    } genres[] = {{QByteArray("\0(17)Rock", 9), "Rock"},
                  {QByteArray("\0Speech", 7), "Speech"},
                  {QByteArray("\0(101)", 6), ""},
                  {QByteArray("\0A)B)C", 6), "C"}};
    for (const auto& row : genres) {
        SCOPED_TRACE(row.Genre);
        TID3v2 tag;
        ASSERT_TRUE(ReadBytes(tag, TagWithFrames(3, ID3v23Frame("TCON", row.Data))));
        EXPECT_EQ(tag.Genre(), QString::fromLatin1(row.Genre));
    }
}

TEST(TID3v2, LongFrameGivesItsFirst500BytesAndTheWalkGoesOn)
{
    // One encoding byte plus 800 letters makes an 801-byte body. The title comes back as 499
    // letters, which is the first 500 body bytes less the encoding byte. The TPE1 frame behind it
    // is still read, so the walk steps by the stated frame size, not by what was kept.
    const QByteArray longTitle = QByteArray(1, '\0') + QByteArray(800, 'a');
    const QByteArray frames = ID3v23Frame("TIT2", longTitle) + ID3v23Frame("TPE1", QByteArray("\0After", 6));
    TID3v2 tag;
    ASSERT_TRUE(ReadBytes(tag, TagWithFrames(3, frames)));
    EXPECT_EQ(tag.Title(), QString(499, QLatin1Char('a')));
    EXPECT_EQ(tag.Artist(), "After");
}

TEST(TID3v2, WalkStopsAtPaddingAtNonLetterAndAtTheTagEnd)
{
    // A lower-case identifier ends the walk: the frame behind it is not read.
    TID3v2 tag;
    // The same tag object is read three times in this test. Each read replaces the previous
    // result, which is why Artist can be checked empty each time.
    ASSERT_TRUE(ReadBytes(tag, TagWithFrames(3, ID3v23Frame("TIT2", QByteArray("\0One", 4)) +
                                                    ID3v23Frame("xyz1", QByteArray("\0", 1)) +
                                                    ID3v23Frame("TPE1", QByteArray("\0Two", 4)))));
    EXPECT_EQ(tag.Title(), "One");
    EXPECT_TRUE(tag.Artist().isEmpty());

    // A frame that lies beyond the tag's stated size is audio, not tag.
    const QByteArray first = ID3v23Frame("TIT2", QByteArray("\0One", 4));
    // Here the tag's stated size covers only the first frame, so the second frame starts right
    // after the tag ends.
    QByteArray file =
        ID3v2Tag(3, first.size(), first) + ID3v23Frame("TPE1", QByteArray("\0Two", 4)) + QByteArray(200, 'U');
    ASSERT_TRUE(ReadBytes(tag, file));
    EXPECT_EQ(tag.Title(), "One");
    EXPECT_TRUE(tag.Artist().isEmpty());

    // A frame whose stated size runs past the file ends the walk without harm.
    QByteArray cut = ID3v2Tag(3, 100, ID3v23Frame("TIT2", QByteArray("\0Cut", 4)));
    // Byte 14 is the frame's size field: 10 tag-header bytes plus the 4-byte identifier. The value
    // 0xFFFFFFF0 claims far more than the 160-byte source (110 tag bytes plus 50).
    PutBigEndian32(cut, 14, 0xFFFFFFF0u);
    ASSERT_TRUE(ReadBytes(tag, cut + QByteArray(50, 'U')));
    EXPECT_TRUE(tag.Exists());
}

// A 2.2 or 2.4 header wraps a frame laid out for 2.3. The tag and its size are reported, but no
// title is taken from it.
TEST(TID3v2, OnlyVersion23FramesAreRead)
{
    for (const int version : {2, 4}) {
        SCOPED_TRACE(version);
        TID3v2 tag;
        ASSERT_TRUE(ReadBytes(tag, TagWithFrames(version, ID3v23Frame("TIT2", QByteArray("\0Kot", 4)))));
        EXPECT_TRUE(tag.Exists());
        EXPECT_EQ(tag.VersionID(), version);
        EXPECT_GT(tag.Size(), 10);
        EXPECT_TRUE(tag.Title().isEmpty());
    }
}

} // namespace
