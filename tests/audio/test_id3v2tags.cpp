// The ID3v2 tag container: header parsing, texts, genre and year rules, and writing, removing and
// temporary files on real files, with the audio compared after every write.
#include "audio/ID3v2Tags.h"

#include "id3_test_helpers.h"
#include "platform/FileSystem.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Upper-case, space-separated hex, so a failing byte comparison prints readable bytes.
QString Hex(const QByteArray& ABytes)
{
    return QString::fromLatin1(ABytes.toHex(' ').toUpper());
}

// QBuffer needs a non-const array, so the bytes are copied; the result is whatever ReadFromStream
// answers.
TMP3Error ReadTag(TID3v2Tag& ATag, const QByteArray& ABytes)
{
    QByteArray data = ABytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return ATag.ReadFromStream(&buffer);
}

// The bytes behind the tag at the start of AFile, the way a player finds them.
QByteArray AudioOf(const QByteArray& AFile)
{
    // Anything shorter than a header, without the "ID3" mark, or with a major version byte outside
    // 2 to 4 counts as audio from byte 0.
    if (AFile.size() < 10 || !AFile.startsWith("ID3") || AFile.at(3) < 2 || AFile.at(3) > 4)
        return AFile;
    // The sync-safe size at offset 6 excludes the 10-byte header, so 10 is added; e.g. a 2.3 tag
    // with one 16-byte frame and 100 bytes of padding declares 116 and ends at byte 126.
    qint64 size = qint64(DecodeSyncSafe(AFile, 6)) + 10;
    // In 2.4, bit 0x10 of the flag byte announces a 10-byte footer after the padding.
    if (AFile.at(3) == 4 && (AFile.at(5) & 0x10))
        size += 10;
    // A declared size beyond the file is clamped, so such a file has no audio.
    return AFile.mid(std::min<qint64>(size, AFile.size()));
}

// Identifiers in tag order, so frame lists compare as string lists.
QStringList FrameIDs(const TID3v2Tag& ATag)
{
    QStringList ids;
    for (const auto& frame : ATag.Frames())
        ids << QString::fromLatin1(frame->FrameIDString());
    return ids;
}

// The five texts the recording assembler writes, in its order.
void SetFive(TID3v2Tag& ATag)
{
    // Plain ASCII values, so the five frames have the fixed sizes summed up in
    // FiveFramesTagLength.
    ATag.SetTitle(QStringLiteral("Lesson"));
    ATag.SetArtist(QStringLiteral("Lernado"));
    ATag.SetAlbum(QStringLiteral("English"));
    ATag.SetGenre(QStringLiteral("Speech"));
    ATag.SetYear(QStringLiteral("2012"));
}

// GetText shows the stored reference form of the genre, while Genre() resolves it back to the
// name.
void ExpectFive(const TID3v2Tag& ATag)
{
    EXPECT_EQ(ATag.Title(), QStringLiteral("Lesson"));
    EXPECT_EQ(ATag.Artist(), QStringLiteral("Lernado"));
    EXPECT_EQ(ATag.Album(), QStringLiteral("English"));
    EXPECT_EQ(ATag.GetText(IDv2_GENRE), QStringLiteral("(101)Speech"));
    EXPECT_EQ(ATag.Genre(), QStringLiteral("Speech"));
    EXPECT_EQ(ATag.Year(), QStringLiteral("2012"));
}

// Header plus the five 2.3 frames of SetFive, all Latin-1: 10 + 17 + 18 + 18 + 22 + 15.
constexpr int FiveFramesTagLength = 100;

// The zero byte in front of the text selects Latin-1, so a 2.3 frame is 10 header bytes, 1
// encoding byte and the text: "Title" makes 16.
QByteArray TextFrame(int AVersion, const QByteArray& AID, const QByteArray& AText)
{
    return FrameBytes(AVersion, AID, QByteArray(1, '\0') + AText);
}

// Sync-safe integers keep 7 bits per byte, so four bytes hold values below 2^28.
TEST(ID3v2SyncSafe, EncodeAndDecode)
{
    struct TRow {
        std::uint32_t Value;
        QByteArray Bytes;
    };
    // Each byte carries 7 bits: 257 is 2 × 128 + 1, hence 02 01, and 0x00204081 is 2^21 + 2^14 +
    // 2^7 + 1, a one in every byte.
    const TRow rows[] = {
        {0, HexBytes("00 00 00 00")},          {127, HexBytes("00 00 00 7F")},
        {128, HexBytes("00 00 01 00")},        {257, HexBytes("00 00 02 01")},
        {0x0FFFFFFF, HexBytes("7F 7F 7F 7F")}, {0x00204081, HexBytes("01 01 01 01")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Value);
        EXPECT_EQ(Hex(EncodeSyncSafe(row.Value)), Hex(row.Bytes));
        EXPECT_EQ(DecodeSyncSafe(row.Bytes), row.Value);
    }
    // Values of 2^28 and more lose their high bits; read bytes are not masked to 7 bits.
    EXPECT_EQ(Hex(EncodeSyncSafe(0x10000005)), Hex(HexBytes("00 00 00 05")));
    // 255 comes back whole because the decoder does not strip the top bit of each byte.
    EXPECT_EQ(DecodeSyncSafe(HexBytes("00 00 00 FF")), 255u);
    // 0x01 shifted by 7 is 0x80, and OR-ed with 0x80 it stays 128, where a sum would give 256.
    EXPECT_EQ(DecodeSyncSafe(HexBytes("00 00 01 80")), 128u); // OR, not a sum
    // The second argument is the offset, so the leading AA is skipped.
    EXPECT_EQ(DecodeSyncSafe(HexBytes("AA 00 00 00 FF"), 1), 255u);
    // With unmasked bytes the four shifted 255s overlap.
    EXPECT_EQ(DecodeSyncSafe(HexBytes("FF FF FF FF")), (255u << 21) | (255u << 14) | (255u << 7) | 255u);
}

// Each row feeds bytes to ReadFromStream and checks the result code, header fields, sizes,
// padding, the six flags and the frame list; a 2.3 or 2.4 text frame here is 10 + 1 + text bytes,
// a 2.2 one 6 + 1 + text.
TEST(ID3v2TagRead, HeadersFlagsAndFrameLists)
{
    const QByteArray title3 = TextFrame(3, "TIT2", "Title");
    const QByteArray track3 = TextFrame(3, "TRCK", "7");
    const QByteArray title4 = TextFrame(4, "TIT2", "Title");
    // A 2.4 footer: the mark "3DI" followed by the same fields as the header.
    const QByteArray footer = HexBytes("'3DI' 04 00 10 00 00 00 0F");
    // A 2.3 extended header's size field does not count its own four bytes, so 6 means 10 bytes
    // before the frames, and the tag body is 10 + 16 = 26.
    QByteArray extended3 = HexBytes("00 00 00 06 00 00 00 00 00 00") + title3;
    // A 2.4 extended header's size counts itself: 6 bytes in all, so the body is 6 + 16 = 22.
    QByteArray extended4 = HexBytes("00 00 00 06 01 00") + title4;

    // Exists is expected from both Exists() and TagExists(); Size is the whole tag with header;
    // Padding the bytes after the last frame; Flags holds one character per flag in the order of
    // its comment.
    struct TRow {
        const char* Name;
        QByteArray Bytes;
        TMP3Error Result;
        bool Exists;
        int Major;
        int Minor;
        std::uint32_t Size;
        std::uint32_t Padding;
        bool UsePadding;
        const char* Flags; // unsynch compression extended experimental footer unknown
        QStringList IDs;
    };
    // Worked sizes: title3 is 16 bytes and track3 12, so the padded 2.3 tag is 10 + 16 + 12 + 100;
    // a failed header check leaves the defaults 3.0 and size 0; UsePadding is false only where the
    // tag's bytes are all present and hold no padding; a truncated tag keeps its declared size but
    // no frames; a TRCK header declaring 256 bytes with one byte behind it loses TRCK but keeps
    // TIT2; "AB" and "tit2" both begin the padding.
    const TRow rows[] = {
        {"no tag", AudioBytes(1), ID3ERR_NoTag, false, 3, 0, 0, 0, true, "000000", {}},
        {"shorter than a header",
         HexBytes("'ID3' 03 00"),
         MP3ERR_SRead,
         false,
         3,
         0,
         0,
         0,
         true,
         "000000",
         {}},
        {"empty stream", QByteArray(), MP3ERR_SRead, false, 3, 0, 0, 0, true, "000000", {}},
        {"version 5", TagBytes(5, 0, title3), ID3ERR_Invalid_Header, false, 3, 0, 0, 0, true, "000000", {}},
        {"version 1", TagBytes(1, 0, title3), ID3ERR_Invalid_Header, false, 3, 0, 0, 0, true, "000000", {}},
        {"2.3 with padding",
         TagBytes(3, 0, title3 + track3, 100),
         MP3ERR_None,
         true,
         3,
         0,
         10 + 16 + 12 + 100,
         100,
         true,
         "000000",
         {"TIT2", "TRCK"}},
        {"2.3 without padding",
         TagBytes(3, 0, title3 + track3) + AudioBytes(1),
         MP3ERR_None,
         true,
         3,
         0,
         38,
         0,
         false,
         "000000",
         {"TIT2", "TRCK"}},
        {"revision byte",
         TagBytes(3, 0, title3).replace(4, 1, "\x07"),
         MP3ERR_None,
         true,
         3,
         7,
         26,
         0,
         false,
         "000000",
         {"TIT2"}},
        {"2.2 frames",
         TagBytes(2, 0, TextFrame(2, "TT2", "Title") + TextFrame(2, "TP1", "Artist"), 5),
         MP3ERR_None,
         true,
         2,
         0,
         10 + 12 + 13 + 5,
         5,
         true,
         "000000",
         {"TT2", "TP1"}},
        {"2.2 compressed",
         TagBytes(2, 0x40, TextFrame(2, "TT2", "Title"), 5),
         ID3ERR_Compression,
         true,
         2,
         0,
         27,
         0,
         true,
         "010000",
         {}},
        {"2.2 unknown flag",
         TagBytes(2, 0x01, TextFrame(2, "TT2", "T")),
         MP3ERR_None,
         true,
         2,
         0,
         18,
         0,
         false,
         "000001",
         {"TT2"}},
        {"2.3 extended header skipped",
         TagBytes(3, 0x40, extended3, 4),
         MP3ERR_None,
         true,
         3,
         0,
         10 + 26 + 4,
         4,
         true,
         "001000",
         {"TIT2"}},
        {"2.4 extended header counts itself",
         TagBytes(4, 0x40, extended4, 4),
         MP3ERR_None,
         true,
         4,
         0,
         10 + 22 + 4,
         4,
         true,
         "001000",
         {"TIT2"}},
        {"2.3 experimental",
         TagBytes(3, 0x20, title3),
         MP3ERR_None,
         true,
         3,
         0,
         26,
         0,
         false,
         "000100",
         {"TIT2"}},
        {"2.3 unknown flag",
         TagBytes(3, 0x01, title3),
         MP3ERR_None,
         true,
         3,
         0,
         26,
         0,
         false,
         "000001",
         {"TIT2"}},
        {"2.4 footer reported as padding",
         TagBytes(4, 0x10, title4) + footer + AudioBytes(1),
         MP3ERR_None,
         true,
         4,
         0,
         10 + 16 + 10,
         10,
         true,
         "000010",
         {"TIT2"}},
        {"2.4 unknown flag",
         TagBytes(4, 0x08, title4),
         MP3ERR_None,
         true,
         4,
         0,
         26,
         0,
         false,
         "000001",
         {"TIT2"}},
        {"2.3 unsynchronised",
         TagBytes(3, 0x80, TextFrame(3, "TIT2", "A")),
         MP3ERR_None,
         true,
         3,
         0,
         22,
         0,
         false,
         "100000",
         {"TIT2"}},
        {"size beyond the stream",
         TagBytes(3, 0, title3 + track3).left(30),
         MP3ERR_SRead,
         true,
         3,
         0,
         38,
         0,
         true,
         "000000",
         {}},
        {"unsynchronised size beyond the stream",
         TagBytes(3, 0x80, title3 + track3).left(30),
         MP3ERR_SRead,
         true,
         3,
         0,
         38,
         0,
         true,
         "100000",
         {}},
        {"huge declared size",
         HexBytes("'ID3' 03 00 00 7F 7F 7F 7F") + title3,
         MP3ERR_SRead,
         true,
         3,
         0,
         0x0FFFFFFF + 10,
         0,
         true,
         "000000",
         {}},
        {"frame beyond the tag keeps the frames before it",
         TagBytes(3, 0, title3 + HexBytes("'TRCK' 00 00 01 00 00 00 00")),
         MP3ERR_SRead,
         true,
         3,
         0,
         10 + 16 + 11,
         0,
         false,
         "000000",
         {"TIT2"}},
        {"short junk at the end counts as padding",
         TagBytes(3, 0, title3 + "AB"),
         MP3ERR_None,
         true,
         3,
         0,
         28,
         2,
         true,
         "000000",
         {"TIT2"}},
        {"lower-case identifier starts the padding",
         TagBytes(3, 0, title3 + "tit2" + track3),
         MP3ERR_None,
         true,
         3,
         0,
         10 + 16 + 4 + 12,
         16,
         true,
         "000000",
         {"TIT2"}},
        {"extended header beyond the stream",
         HexBytes("'ID3' 03 00 40 00 00 00 0A 00 00 FF FF"),
         MP3ERR_SRead,
         true,
         3,
         0,
         20,
         0,
         true,
         "001000",
         {}},
        {"empty frame area",
         TagBytes(3, 0, QByteArray()),
         MP3ERR_None,
         true,
         3,
         0,
         10,
         0,
         false,
         "000000",
         {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TID3v2Tag tag;
        SetFive(tag); // reading replaces what was there
        EXPECT_EQ(ErrorName(ReadTag(tag, row.Bytes)), ErrorName(row.Result));
        EXPECT_EQ(tag.Exists(), row.Exists);
        // Exists() and TagExists() must agree in every row.
        EXPECT_EQ(tag.TagExists(), row.Exists);
        EXPECT_EQ(tag.Version().Major, row.Major);
        EXPECT_EQ(tag.Version().Minor, row.Minor);
        EXPECT_EQ(tag.Size(), row.Size);
        // PaddingSize() and Padding() must report the same number.
        EXPECT_EQ(tag.PaddingSize(), row.Padding);
        EXPECT_EQ(tag.Padding(), row.Padding);
        EXPECT_EQ(tag.UsePadding(), row.UsePadding);
        // The order matches the Flags column: unsynchronisation, compression, extended header,
        // experimental, footer, unknown bits.
        const bool flags[] = {tag.FlgUnsynch(),      tag.FlgCompression(),   tag.FlgExtended(),
                              tag.FlgExperimental(), tag.FlgFooterPresent(), tag.FlgUnknown()};
        QString actual;
        for (bool flag : flags)
            actual += flag ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(actual, QString::fromLatin1(row.Flags));
        EXPECT_EQ(FrameIDs(tag), row.IDs);
    }
}

TEST(ID3v2TagRead, TagUnsynchronisationIsUndoneBeforeTheFrames)
{
    // A 2.3 frame whose content holds false syncs, stored unsynchronised as a whole.
    const QByteArray content = HexBytes("'own' 00 FF E0 FF 00 FF");
    QByteArray unsynced;
    // The whole frame block is unsynchronised at once, as 2.3 tag-level unsynchronisation stores
    // it.
    ApplyUnsync(FrameBytes(3, "PRIV", content) + TextFrame(3, "TIT2", "A"), unsynced);
    // The unsynchronised block must differ from the plain length (content + 10 for PRIV, 12 for
    // TIT2), proving the content had bytes that needed a zero inserted.
    ASSERT_NE(unsynced.size(), content.size() + 10 + 12);
    TID3v2Tag tag;
    // Padding of 3 bytes and one audio byte follow, so the reader must stop at the declared size.
    ASSERT_EQ(ReadTag(tag, TagBytes(3, 0x80, unsynced, 3) + AudioBytes(1)), MP3ERR_None);
    ASSERT_EQ(FrameIDs(tag), QStringList({"PRIV", "TIT2"}));
    // Only undoing the unsynchronisation of the whole tag before splitting it into frames gives
    // PRIV its original content.
    EXPECT_EQ(Hex(tag.Frames().front()->Data()), Hex(content));
    EXPECT_EQ(tag.Title(), QStringLiteral("A"));
    EXPECT_EQ(tag.PaddingSize(), 3u);

    // In 2.4 the frames carry their own unsynchronisation and the tag's bytes are taken as they are.
    const QByteArray frame4 = FrameBytes(4, "PRIV", HexBytes("'own' 00 FF 00 E0"), 0, 0x02);
    ASSERT_EQ(ReadTag(tag, TagBytes(4, 0x80, frame4)), MP3ERR_None);
    // The frame-level undo drops the zero after FF, so 'own' 00 FF 00 E0 becomes 'own' 00 FF E0,
    // and no tag-level undo is applied on top despite flag 0x80.
    EXPECT_EQ(Hex(tag.Frames().front()->Data()), Hex(HexBytes("'own' 00 FF E0")));
}

// Genre() resolves a leading numeric reference to its name from GenreNames and leaves other texts
// as stored.
TEST(ID3v2TagText, GenreReferences)
{
    struct TRow {
        QString Stored;
        QString Genre;
    };
    // Text after a reference is dropped in favour of the name, "12)" still resolves, and an
    // unclosed, non-numeric, 148 or -1 reference is returned as stored; the rows also expect 300
    // and -200 to resolve to names.
    const TRow rows[] = {
        {QStringLiteral("(12)"), QStringLiteral("Other")},
        {QStringLiteral("(12)My music"), QStringLiteral("Other")},
        {QStringLiteral("(300)"), QStringLiteral("Space")},
        {QStringLiteral("12)"), QStringLiteral("Other")},
        {QStringLiteral("(0)"), QStringLiteral("Blues")},
        {QStringLiteral("(147)"), QStringLiteral("Synthpop")},
        {QStringLiteral("(148)"), QStringLiteral("(148)")},
        {QStringLiteral("(abc)"), QStringLiteral("(abc)")},
        {QStringLiteral("(-1)"), QStringLiteral("(-1)")},
        {QStringLiteral("(-200)"), QStringLiteral("Southern Rock")},
        {QStringLiteral(")("), QStringLiteral(")(")},
        {QStringLiteral("(12"), QStringLiteral("(12")},
        {QStringLiteral("Rock"), QStringLiteral("Rock")},
        {QStringLiteral("Lekcje (angielski)"), QStringLiteral("Lekcje (angielski)")},
        {QString(), QString()},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Stored.toStdString());
        TID3v2Tag tag;
        tag.SetText(IDv2_GENRE, row.Stored);
        EXPECT_EQ(tag.Genre(), row.Genre);
    }
    // The list has 148 names, indices 0 to 147; GenreIndex matches without regard to case and
    // gives -1 for unknown names.
    ASSERT_EQ(GenreNames().size(), 148);
    EXPECT_EQ(GenreNames().at(101), QStringLiteral("Speech"));
    EXPECT_EQ(GenreIndex(QStringLiteral("speech")), 101);
    EXPECT_EQ(GenreIndex(QStringLiteral("Nauka")), -1);
}

// Rows run one setter on a tag whose frame of that kind holds "old" and check what is stored; an
// empty Stored means the setter deleted the frame.
TEST(ID3v2TagText, GenreAndYearWriting)
{
    struct TRow {
        const char* Name;
        std::function<void(TID3v2Tag&)> Set;
        TFrameIDs Kind;
        QString Stored; // empty: no frame
    };
    // A known genre becomes "(index)" plus the name as given, lower case kept; an unknown one is
    // stored bare; a year is trimmed and zero-padded to four digits (" 99 " gives "0099") and
    // accepted only from 1 to 9999 as a plain number.
    const TRow rows[] = {
        {"genre name", [](TID3v2Tag& T) { T.SetGenre(QStringLiteral("Speech")); }, IDv2_GENRE,
         QStringLiteral("(101)Speech")},
        {"genre name in lower case", [](TID3v2Tag& T) { T.SetGenre(QStringLiteral("speech")); }, IDv2_GENRE,
         QStringLiteral("(101)speech")},
        {"genre of our recordings", [](TID3v2Tag& T) { T.SetGenre(QStringLiteral("Nauka języków")); },
         IDv2_GENRE, QStringLiteral("Nauka języków")},
        {"genre empty", [](TID3v2Tag& T) { T.SetGenre(QString()); }, IDv2_GENRE, QString()},
        {"year", [](TID3v2Tag& T) { T.SetYear(QStringLiteral("2012")); }, IDv2_YEAR, QStringLiteral("2012")},
        {"year padded", [](TID3v2Tag& T) { T.SetYear(QStringLiteral(" 99 ")); }, IDv2_YEAR,
         QStringLiteral("0099")},
        {"year 1", [](TID3v2Tag& T) { T.SetYear(QStringLiteral("1")); }, IDv2_YEAR, QStringLiteral("0001")},
        {"year 9999", [](TID3v2Tag& T) { T.SetYear(QStringLiteral("9999")); }, IDv2_YEAR,
         QStringLiteral("9999")},
        {"year 0", [](TID3v2Tag& T) { T.SetYear(QStringLiteral("0")); }, IDv2_YEAR, QString()},
        {"year 10000", [](TID3v2Tag& T) { T.SetYear(QStringLiteral("10000")); }, IDv2_YEAR, QString()},
        {"year 20120", [](TID3v2Tag& T) { T.SetYear(QStringLiteral("20120")); }, IDv2_YEAR, QString()},
        {"year negative", [](TID3v2Tag& T) { T.SetYear(QStringLiteral("-5")); }, IDv2_YEAR, QString()},
        {"year not a number", [](TID3v2Tag& T) { T.SetYear(QStringLiteral("abc")); }, IDv2_YEAR, QString()},
        {"year with letters", [](TID3v2Tag& T) { T.SetYear(QStringLiteral("2012r")); }, IDv2_YEAR, QString()},
        {"year empty", [](TID3v2Tag& T) { T.SetYear(QString()); }, IDv2_YEAR, QString()},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TID3v2Tag tag;
        // The old frame makes the deleting rows meaningful: a rejected year must remove it rather
        // than leave "old".
        tag.SetText(row.Kind, QStringLiteral("old"));
        row.Set(tag);
        EXPECT_EQ(tag.GetText(row.Kind), row.Stored);
        // Replacing keeps a single frame rather than adding a second.
        EXPECT_EQ(tag.Frames().size(), row.Stored.isEmpty() ? 0u : 1u);
    }
}

// SetYear on a tag read from a 2.2, 2.3 or 2.4 header must add the year frame that version uses,
// appended after the title frame and carrying the tag's version.
TEST(ID3v2TagText, YearFrameByVersion)
{
    struct TRow {
        QByteArray Tag;
        const char* ID;
    };
    const TRow rows[] = {{TagBytes(2, 0, TextFrame(2, "TT2", "x")), "TYE"},
                         {TagBytes(3, 0, TextFrame(3, "TIT2", "x")), "TYER"},
                         {TagBytes(4, 0, TextFrame(4, "TIT2", "x")), "TDRC"}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.ID);
        TID3v2Tag tag;
        ASSERT_EQ(ReadTag(tag, row.Tag), MP3ERR_None);
        tag.SetYear(QStringLiteral("2012"));
        ASSERT_EQ(tag.Frames().size(), 2u);
        EXPECT_EQ(tag.Frames().back()->FrameIDString(), QByteArray(row.ID));
        EXPECT_EQ(tag.Frames().back()->Version(), tag.Version().Major);
        EXPECT_EQ(tag.Year(), QStringLiteral("2012"));
    }
}

TEST(ID3v2TagText, SetTextReplacesAddsAndDeletes)
{
    TID3v2Tag tag;
    ASSERT_EQ(ReadTag(tag, TagBytes(3, 0,
                                    TextFrame(3, "TIT2", "first") + TextFrame(3, "TRCK", "1") +
                                        TextFrame(3, "TIT2", "second"))),
              MP3ERR_None);
    // Replaced in place, the first of two.
    tag.SetTitle(QStringLiteral("new"));
    // Only the first TIT2 is replaced, in its place; the second keeps "second".
    EXPECT_EQ(FrameIDs(tag), QStringList({"TIT2", "TRCK", "TIT2"}));
    EXPECT_EQ(tag.Frames()[0]->GetText(), QStringLiteral("new"));
    EXPECT_EQ(tag.Frames()[2]->GetText(), QStringLiteral("second"));
    // Added at the end.
    tag.SetArtist(QStringLiteral("artist"));
    EXPECT_EQ(FrameIDs(tag), QStringList({"TIT2", "TRCK", "TIT2", "TPE1"}));
    // An empty value deletes only the first frame of the identifier.
    tag.SetTitle(QString());
    // Deleting the first TIT2 makes the second one the title.
    EXPECT_EQ(FrameIDs(tag), QStringList({"TRCK", "TIT2", "TPE1"}));
    EXPECT_EQ(tag.Title(), QStringLiteral("second"));
    // Kinds that are no text frames, or that the version lacks, are ignored.
    tag.SetText(IDv2_COMMENT, QStringLiteral("x"));
    tag.SetText(IDv2_MOOD, QStringLiteral("x"));
    // An empty text for a kind that has a frame deletes it, so TRCK goes.
    tag.SetText(IDv2_TRACK, QString());
    EXPECT_EQ(FrameIDs(tag), QStringList({"TIT2", "TPE1"}));

    // A 2.2 tag has no file owner frame, so that setter does nothing and FrameIDText answers
    // "---", while the composer maps to TCM.
    TID3v2Tag tag22;
    ASSERT_EQ(ReadTag(tag22, TagBytes(2, 0, TextFrame(2, "TT2", "x"))), MP3ERR_None);
    tag22.SetText(IDv2_FILEOWNER, QStringLiteral("owner"));
    tag22.SetComposer(QStringLiteral("composer"));
    EXPECT_EQ(FrameIDs(tag22), QStringList({"TT2", "TCM"}));
    EXPECT_EQ(tag22.FrameIDText(IDv2_FILEOWNER), QByteArray("---"));
}

// Each setter and getter pair, stored as member pointers in std::function, must create exactly one
// frame with the expected identifier and return the non-Latin-1 value unchanged.
TEST(ID3v2TagText, EveryTextPropertyHasItsFrame)
{
    struct TRow {
        std::function<void(TID3v2Tag&, const QString&)> Set;
        std::function<QString(const TID3v2Tag&)> Get;
        const char* ID;
    };
    const TRow rows[] = {
        {&TID3v2Tag::SetTitle, &TID3v2Tag::Title, "TIT2"},
        {&TID3v2Tag::SetArtist, &TID3v2Tag::Artist, "TPE1"},
        {&TID3v2Tag::SetAlbum, &TID3v2Tag::Album, "TALB"},
        {&TID3v2Tag::SetTrack, &TID3v2Tag::Track, "TRCK"},
        {&TID3v2Tag::SetComposer, &TID3v2Tag::Composer, "TCOM"},
        {&TID3v2Tag::SetOriginalArtist, &TID3v2Tag::OriginalArtist, "TOPE"},
        {&TID3v2Tag::SetCopyright, &TID3v2Tag::Copyright, "TCOP"},
        {&TID3v2Tag::SetEncodedBy, &TID3v2Tag::EncodedBy, "TENC"},
        {&TID3v2Tag::SetLanguages, &TID3v2Tag::Languages, "TLAN"},
        {&TID3v2Tag::SetSoftwareSettings, &TID3v2Tag::SoftwareSettings, "TSSE"},
        {&TID3v2Tag::SetMediatype, &TID3v2Tag::Mediatype, "TMED"},
        {&TID3v2Tag::Setid3Length, &TID3v2Tag::id3Length, "TLEN"},
        {&TID3v2Tag::SetPublisher, &TID3v2Tag::Publisher, "TPUB"},
        {&TID3v2Tag::SetOriginalFilename, &TID3v2Tag::OriginalFilename, "TOFN"},
        {&TID3v2Tag::SetOriginalLyricist, &TID3v2Tag::OriginalLyricist, "TOLY"},
        {&TID3v2Tag::SetOriginalReleaseYear, &TID3v2Tag::OriginalReleaseYear, "TORY"},
        {&TID3v2Tag::SetOriginalAlbumTitel, &TID3v2Tag::OriginalAlbumTitel, "TOAL"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.ID);
        TID3v2Tag tag;
        row.Set(tag, QStringLiteral("wartość ż"));
        ASSERT_EQ(tag.Frames().size(), 1u);
        EXPECT_EQ(tag.Frames().front()->FrameIDString(), QByteArray(row.ID));
        EXPECT_EQ(row.Get(tag), QStringLiteral("wartość ż"));
    }
}

TEST(ID3v2TagText, CodePageSettingsReachTheFrames)
{
    TID3v2Tag tag;
    tag.SetTitle(QStringLiteral("Café"));
    // Set after the title frame exists, so that frame was created without it.
    tag.SetAlwaysWriteUnicode(true);
    tag.SetCharCode(CyrillicCodePages[0]);
    tag.SetAutoCorrectCodepage(true);
    tag.SetArtist(QStringLiteral("Café"));
    const auto& frames = tag.Frames();
    ASSERT_EQ(frames.size(), 2u);
    // AlwaysWriteUnicode is not handed to frames that already exist; the code page settings are.
    EXPECT_FALSE(frames[0]->AlwaysWriteUnicode());
    EXPECT_TRUE(frames[1]->AlwaysWriteUnicode());
    // The first data byte is the text encoding: 0 for Latin-1 on the older frame, 1 for UTF-16 on
    // the frame created after AlwaysWriteUnicode.
    EXPECT_EQ(frames[0]->Data().at(0), '\0');
    EXPECT_EQ(frames[1]->Data().at(0), '\1');
    for (const auto& frame : frames) {
        EXPECT_EQ(frame->CharCode(), CyrillicCodePages[0]);
        EXPECT_TRUE(frame->AutoCorrectCodepage());
    }
    // Frames read afterwards get them as well.
    ASSERT_EQ(ReadTag(tag, TagBytes(3, 0, FrameBytes(3, "TIT2", HexBytes("00 CF F0")))), MP3ERR_None);
    EXPECT_EQ(tag.Title(), QStringLiteral("Пр"));
    EXPECT_TRUE(tag.Frames().front()->AlwaysWriteUnicode());
    // Clear keeps them.
    tag.Clear();
    EXPECT_EQ(tag.CharCode(), CyrillicCodePages[0]);
    EXPECT_TRUE(tag.AlwaysWriteUnicode());
    EXPECT_TRUE(tag.AutoCorrectCodepage());
}

// A new tag does not pad, while Clear turns padding on; clustered padding is on by default and
// Clear turns it back on; a new tag is 2.3.0 with the system code page, so its year frame is TYER.
TEST(ID3v2TagLife, CreateAndClear)
{
    TID3v2Tag tag;
    EXPECT_FALSE(tag.UsePadding());
    EXPECT_TRUE(tag.UseClusteredPadding());
    EXPECT_EQ(tag.Version(), (TID3Version{3, 0}));
    EXPECT_EQ(tag.CharCode(), SystemDefaultCodePage);
    EXPECT_EQ(tag.FrameIDText(IDv2_YEAR), QByteArray("TYER"));
    tag.SetUseClusteredPadding(false);
    tag.SetTitle(QStringLiteral("x"));
    tag.Clear();
    EXPECT_TRUE(tag.UsePadding());
    EXPECT_TRUE(tag.UseClusteredPadding());
    EXPECT_TRUE(tag.Frames().empty());
    // ErrorName gives the enumerator's own name, which the other tests rely on to print readable
    // mismatches.
    EXPECT_EQ(ErrorName(ID3ERR_Invalid_Header), "ID3ERR_Invalid_Header");
    EXPECT_EQ(ErrorName(MPEGERR_NoFrame), "MPEGERR_NoFrame");
}

// ClusterPadding fills the total up to the next multiple of the cluster size, adding a whole
// cluster when already aligned; with no file name, or with the second argument false, the rows
// expect a 2048-byte cluster.
TEST(ID3v2TagFiles, ClusterPaddingAndTemporaryNames)
{
    struct TRow {
        std::uint64_t Total;
        std::uint32_t Padding;
    };
    // Worked: 2049 is 1 past a multiple, so 2047 fills it; 5000000000 is 2441406 × 2048 + 512,
    // giving 1536 and showing that totals beyond 32 bits work.
    const TRow rows[] = {{0, 2048}, {1, 2047}, {2047, 1}, {2048, 2048}, {2049, 2047}, {5000000000ull, 1536}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Total);
        EXPECT_EQ(ClusterPadding(QString(), true, row.Total), row.Padding);
        EXPECT_EQ(ClusterPadding(QStringLiteral("/x.mp3"), false, row.Total), row.Padding);
    }
    TTagTempDir dir;
    const QString file = dir.File(QStringLiteral("a.mp3"));
    // The file system's block size; 0 means none was found, and the expected cluster then falls
    // back to 2048.
    const std::uint32_t block = FileSystem::BlockSize(QFileInfo(file).absolutePath());
    const std::uint32_t cluster = block ? block : 2048;
    EXPECT_EQ(ClusterPadding(file, true, 0), cluster);
    // 100 bytes into a cluster leaves cluster − 100.
    EXPECT_EQ(ClusterPadding(file, true, cluster + 100), cluster - 100);

    // Temporary names are the temp path, "TagTemp.t" and an upper-case hex counter of at least two
    // digits; the first free counter wins.
    const QString prefix = dir.TempPath() + QStringLiteral("/TagTemp.t");
    EXPECT_EQ(MakeTempFileName(), prefix + QStringLiteral("00"));
    // A dangling link takes its name as well.
    ASSERT_TRUE(QFile::link(dir.TempPath() + QStringLiteral("/nowhere"), prefix + QStringLiteral("00")));
    EXPECT_EQ(MakeTempFileName(), prefix + QStringLiteral("01"));
    for (int counter = 1; counter < 0x100; ++counter)
        WriteFileBytes(prefix + QStringLiteral("%1").arg(counter, 2, 16, QLatin1Char('0')).toUpper(), "x");
    EXPECT_EQ(MakeTempFileName(), prefix + QStringLiteral("100"));
    // The names found taken are left in place.
    EXPECT_TRUE(QFile::exists(prefix + QStringLiteral("AB")));
}

// Writing on temporary copies: the old file, what is set, and what the result must be.
struct TWriteRow {
    const char* Name;
    QByteArray Tag; // the old file's leading bytes; the audio follows
    QByteArray Audio;
    // Expected result of the first read.
    TMP3Error ReadResult;
    // Runs between the read and the write.
    std::function<void(TID3v2Tag&)> Change;
    // The written file must keep the original length.
    bool InPlace;
    int Major;
    // Expected flag byte in the written header.
    std::uint8_t FlagByte;
    // Cluster: the file end is aligned to the cluster size; None: no padding; Kept: the old tag's
    // room is reused, leaving more than 30 bytes of padding.
    enum { Cluster, None, Kept } Padding;
    // Frame identifiers expected when the written file is read again.
    QStringList IDs;
};

// RunRow drives one TWriteRow through a real file in FDir and checks the rules every write must
// keep.
class ID3v2TagWrite : public ::testing::Test {
protected:
    // Writes ARow's file, runs read-change-write through the files, checks the common rules and
    // answers the new file.
    QByteArray RunRow(const TWriteRow& ARow)
    {
        const QString file = FDir.File(QStringLiteral("row.mp3"));
        const QByteArray original = ARow.Tag + ARow.Audio;
        WriteFileBytes(file, original);
        TID3v2Tag tag;
        // EXPECT rather than ASSERT, so a wrong read result still lets the row's write and checks
        // run.
        EXPECT_EQ(ErrorName(tag.ReadFromFile(file)), ErrorName(ARow.ReadResult));
        ARow.Change(tag);
        EXPECT_EQ(ErrorName(tag.WriteToFile(file)), "MP3ERR_None");
        const QByteArray written = ReadFileBytes(file);

        // The audio is untouched, behind a tag of the size the header declares.
        EXPECT_EQ(AudioOf(written), ARow.Audio);
        // The file is exactly tag plus audio, with nothing left in between.
        EXPECT_EQ(qint64(tag.Size()) + ARow.Audio.size(), written.size());
        // The header's sync-safe size excludes its own 10 bytes.
        EXPECT_EQ(DecodeSyncSafe(written, 6) + 10, tag.Size());
        EXPECT_EQ(tag.Size(), tag.DataSize() + tag.PaddingSize());
        EXPECT_EQ(written.at(3), ARow.Major);
        EXPECT_EQ(static_cast<std::uint8_t>(written.at(5)), ARow.FlagByte);
        // Padding begins at DataSize(), which therefore counts the header, and is all zero bytes.
        EXPECT_EQ(written.mid(tag.DataSize(), tag.PaddingSize()), QByteArray(tag.PaddingSize(), '\0'));
        if (ARow.InPlace) {
            EXPECT_EQ(written.size(), original.size());
        }
        // A total of 0 gives one whole cluster, that is, the cluster size of the file's directory.
        const std::uint32_t cluster = ClusterPadding(file, true, 0);
        // The writer reserves room for an ID3v1 tag that the old file did not have.
        const bool hasV1 = original.size() >= 128 && original.mid(original.size() - 128, 3) == "TAG";
        // A file shorter than 128 bytes gets no reserve; a longer one without "TAG" 128 bytes
        // before its end gets 128 added before the alignment check.
        const qint64 reserve = original.size() >= 128 && !hasV1 ? 128 : 0;
        switch (ARow.Padding) {
        case TWriteRow::Cluster:
            // With the reserve added, the file end falls on a cluster boundary.
            EXPECT_EQ((written.size() + reserve) % cluster, 0);
            EXPECT_GE(tag.PaddingSize(), 1u);
            EXPECT_LE(tag.PaddingSize(), cluster);
            break;
        case TWriteRow::None:
            EXPECT_EQ(tag.PaddingSize(), 0u);
            break;
        case TWriteRow::Kept:
            // Kept rows need an old tag whose end AudioOf finds correctly, and more than 30 bytes
            // of padding.
            EXPECT_EQ(AudioOf(original).size(), ARow.Audio.size());
            EXPECT_GT(tag.PaddingSize(), 30u);
            break;
        }
        // What was written reads back, with the frames in order.
        TID3v2Tag again;
        // Re-read through a new object, so nothing carries over from the writer's memory.
        EXPECT_EQ(ErrorName(again.ReadFromFile(file)), "MP3ERR_None");
        EXPECT_EQ(FrameIDs(again), ARow.IDs);
        EXPECT_EQ(again.Version().Major, ARow.Major);
        // No temporary file stays behind.
        EXPECT_EQ(FDir.TempEntries(), QStringList());
        return written;
    }

    TTagTempDir FDir;
};

TEST_F(ID3v2TagWrite, ReadChangeWriteCases)
{
    const QByteArray track = TextFrame(3, "TRCK", "1"); // 12 bytes, survives every write
    const QStringList five3 = {"TIT2", "TPE1", "TALB", "TCON", "TYER"};
    const QStringList track5 = QStringList{"TRCK"} + five3;
    const auto setFive = [](TID3v2Tag& T) { SetFive(T); };
    // The new tag: header, the track frame and the five frames.
    const int newLength = FiveFramesTagLength + 12;
    // A 2.2 tag with the compression flag and 20 filler bytes, which the reader cannot parse.
    QByteArray compressed = TagBytes(2, 0x40, QByteArray(20, '\x55'), 5);
    QByteArray unsyncedFrames;
    // Unsynchronised as one block, the way a 2.3 tag with flag 0x80 stores it.
    ApplyUnsync(FrameBytes(3, "PRIV", HexBytes("'o' 00 FF E0 FF")), unsyncedFrames);
    // 3 + 125 = 128 bytes, an ID3v1 tag at the very end of the audio.
    QByteArray id3v1 = QByteArray("TAG") + QByteArray(125, 'v');

    // The padding newLength + 31 − 22 makes the old tag exactly 31 bytes longer than the new one,
    // so 31 bytes of padding would remain and the write stays in place; with 30 the file is
    // rewritten. A version 5 header is audio and gets a new 2.3 tag in front, an unreadable 2.2
    // tag is replaced by a new 2.2 one, a 2.4 footer is not written again, unsynchronisation flags
    // are kept, and a tag cut short by the file end is rewritten in the bytes present.
    const TWriteRow rows[] = {
        {"no tag gets a padded 2.3 tag",
         {},
         AudioBytes(20),
         ID3ERR_NoTag,
         setFive,
         false,
         3,
         0x00,
         TWriteRow::Cluster,
         five3},
        {"no tag and no frames gets a title of one blank",
         {},
         AudioBytes(3),
         ID3ERR_NoTag,
         [](TID3v2Tag&) {},
         false,
         3,
         0x00,
         TWriteRow::Cluster,
         {"TIT2"}},
        {"31 bytes to spare is written in place", TagBytes(3, 0, track, newLength + 31 - 10 - 12),
         AudioBytes(20), MP3ERR_None, setFive, true, 3, 0x00, TWriteRow::Kept, track5},
        {"30 bytes to spare is a rewrite", TagBytes(3, 0, track, newLength + 30 - 10 - 12), AudioBytes(20),
         MP3ERR_None, setFive, false, 3, 0x00, TWriteRow::Cluster, track5},
        {"much room is written in place", TagBytes(3, 0, track, 4000), AudioBytes(20), MP3ERR_None, setFive,
         true, 3, 0x00, TWriteRow::Kept, track5},
        {"no padding stays without", TagBytes(3, 0, track), AudioBytes(20), MP3ERR_None, setFive, false, 3,
         0x00, TWriteRow::None, track5},
        {"a file that is only a tag",
         TagBytes(3, 0, track, 10),
         {},
         MP3ERR_None,
         setFive,
         false,
         3,
         0x00,
         TWriteRow::Cluster,
         track5},
        {"version 5 is audio",
         {},
         TagBytes(5, 0, track, 10) + AudioBytes(2),
         ID3ERR_Invalid_Header,
         setFive,
         false,
         3,
         0x00,
         TWriteRow::Cluster,
         five3},
        {"compressed 2.2 is replaced as 2.2",
         compressed,
         AudioBytes(4),
         ID3ERR_Compression,
         setFive,
         false,
         2,
         0x00,
         TWriteRow::Cluster,
         {"TT2", "TP1", "TAL", "TCO", "TYE"}},
        {"2.4 footer is dropped",
         TagBytes(4, 0x10, TextFrame(4, "TRCK", "1")) + HexBytes("'3DI' 04 00 10 00 00 00 0C"),
         AudioBytes(5),
         MP3ERR_None,
         setFive,
         false,
         4,
         0x00,
         TWriteRow::Cluster,
         {"TRCK", "TIT2", "TPE1", "TALB", "TCON", "TDRC"}},
        {"2.3 unsynchronisation is written again", TagBytes(3, 0x80, unsyncedFrames), AudioBytes(5),
         MP3ERR_None, setFive, false, 3, 0x80, TWriteRow::None, QStringList{"PRIV"} + five3},
        {"2.4 unsynchronisation is written again",
         TagBytes(4, 0x80, FrameBytes(4, "PRIV", HexBytes("'o' 00 FF E0"))),
         AudioBytes(5),
         MP3ERR_None,
         setFive,
         false,
         4,
         0x80,
         TWriteRow::None,
         {"PRIV", "TIT2", "TPE1", "TALB", "TCON", "TDRC"}},
        {"ID3v1 at the end needs no reserve", TagBytes(3, 0, track, 10), AudioBytes(6) + id3v1, MP3ERR_None,
         setFive, false, 3, 0x00, TWriteRow::Cluster, track5},
        {"2.2 tag stays 2.2",
         TagBytes(2, 0, TextFrame(2, "TRK", "1"), 2000),
         AudioBytes(3),
         MP3ERR_None,
         setFive,
         true,
         2,
         0x00,
         TWriteRow::Kept,
         {"TRK", "TT2", "TP1", "TAL", "TCO", "TYE"}},
        {"declared size beyond the file",
         TagBytes(3, 0, track, 5000).left(300),
         {},
         MP3ERR_SRead,
         setFive,
         true,
         3,
         0x00,
         TWriteRow::Kept,
         five3},
        {"unpadded tag may be padded by the caller", TagBytes(3, 0, track), AudioBytes(3), MP3ERR_None,
         [](TID3v2Tag& T) {
             SetFive(T);
             // Padding is off for a tag read without padding; the caller switches it on.
             T.SetUsePadding(true);
         },
         false, 3, 0x00, TWriteRow::Cluster, track5},
    };
    for (const TWriteRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // RunRow checks the common rules; the rest re-reads the result from memory.
        const QByteArray written = RunRow(row);
        TID3v2Tag again;
        QByteArray copy = written;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        ASSERT_EQ(again.ReadFromStream(&buffer), MP3ERR_None);
        // Every row sets the five texts except the empty one, which has only the blank title.
        if (row.IDs.size() >= 5)
            ExpectFive(again);
        if (row.InPlace) {
            // In place means the new tag fills exactly the old tag's bytes.
            EXPECT_EQ(again.Size(), qint64(row.Tag.size()));
        }
    }
}

TEST_F(ID3v2TagWrite, DetailsOfSpecialCases)
{
    // The blank title of an empty tag.
    TWriteRow empty{"empty", {}, AudioBytes(1),      ID3ERR_NoTag, [](TID3v2Tag&) {}, false,
                    3,       0,  TWriteRow::Cluster, {"TIT2"}};
    const QByteArray blank = RunRow(empty);
    // An empty tag gets a TIT2 frame holding one space, 12 bytes straight after the header.
    EXPECT_EQ(Hex(blank.mid(10, 12)), Hex(TextFrame(3, "TIT2", " ")));

    // Without padding the tag is exactly header plus frames.
    TWriteRow unpadded{"unpadded",
                       TagBytes(3, 0, TextFrame(3, "TIT2", "x")),
                       AudioBytes(2),
                       MP3ERR_None,
                       [](TID3v2Tag& T) { T.SetTitle(QStringLiteral("Lesson")); },
                       false,
                       3,
                       0,
                       TWriteRow::None,
                       {"TIT2"}};
    // 27 bytes are the header and the 17-byte TIT2 "Lesson", with no padding after them.
    EXPECT_EQ(Hex(RunRow(unpadded).left(27)), Hex(TagBytes(3, 0, TextFrame(3, "TIT2", "Lesson"))));

    // Untouched frames survive byte for byte, unparsable ones included.
    const QByteArray picture = FrameBytes(3, "APIC", HexBytes("00 'image/png' 00 03 00") + AudioBytes(1));
    // Its flag bytes make it a frame the reader cannot parse, yet it must be written back
    // unchanged.
    const QByteArray compressedFrame = FrameBytes(3, "TXXX", HexBytes("00 00 00 09 78 9C"), 0x40, 0x80);
    TWriteRow keep{"keep",
                   TagBytes(3, 0, picture + compressedFrame, 50),
                   AudioBytes(2),
                   MP3ERR_None,
                   [](TID3v2Tag& T) { SetFive(T); },
                   false,
                   3,
                   0,
                   TWriteRow::Cluster,
                   {"APIC", "TXXX", "TIT2", "TPE1", "TALB", "TCON", "TYER"}};
    // Old frames stay first, in their order and byte for byte, ahead of the five new ones.
    EXPECT_EQ(Hex(RunRow(keep).mid(10, picture.size() + compressedFrame.size())),
              Hex(picture + compressedFrame));

    // 2.3 unsynchronisation applies to the frames as one block; no false sync is left.
    QByteArray unsyncedFrames;
    // The content holds FF 00 and FF FF, both of which need an inserted zero.
    ApplyUnsync(FrameBytes(3, "PRIV", HexBytes("'o' 00 FF E0 FF 00 FF FF")), unsyncedFrames);
    TWriteRow unsync{"unsync",
                     TagBytes(3, 0x80, unsyncedFrames),
                     AudioBytes(1),
                     MP3ERR_None,
                     [](TID3v2Tag& T) { T.SetTitle(QStringLiteral("\u00E0\u00FF")); },
                     false,
                     3,
                     0x80,
                     TWriteRow::None,
                     {"PRIV", "TIT2"}};
    const QByteArray unsynced = RunRow(unsync);
    const qsizetype tagEnd = unsynced.size() - 417;
    ASSERT_EQ(static_cast<std::uint8_t>(unsynced.at(tagEnd - 1)),
              0x00); // the final FF of the title got its zero
    // Every FF inside the tag must be followed by a byte below E0, so no false sync remains.
    for (qsizetype i = 10; i + 1 < tagEnd; ++i) {
        if (static_cast<std::uint8_t>(unsynced.at(i)) == 0xFF) {
            ASSERT_LT(static_cast<std::uint8_t>(unsynced.at(i + 1)), 0xE0) << i;
        }
    }
}

TEST_F(ID3v2TagWrite, WritingToAMemoryStream)
{
    // 10 bytes of padding leave no room, so the write rewrites the memory stream.
    QByteArray data = TagBytes(3, 0, TextFrame(3, "TIT2", "x"), 10) + AudioBytes(3);
    const QByteArray audio = AudioBytes(3);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadWrite);
    TID3v2Tag tag;
    ASSERT_EQ(tag.ReadFromStream(&buffer), MP3ERR_None);
    SetFive(tag);
    // Writes to the same buffer that was read.
    ASSERT_EQ(tag.WriteToStream(&buffer), MP3ERR_None);
    EXPECT_EQ(AudioOf(data), audio);
    // Without a file name the padding is cut to 2048 bytes.
    EXPECT_EQ((data.size() + 128) % 2048, 0);
    ASSERT_EQ(tag.RemoveFromStream(&buffer), MP3ERR_None);
    // After removal the buffer holds exactly the audio.
    EXPECT_EQ(data, audio);
    // Memory streams also leave no temporary file behind.
    EXPECT_EQ(FDir.TempEntries(), QStringList());
}

// A memory stream whose reads or writes fail, or throw, at a chosen point.
class TFaultyBuffer : public QBuffer {
public:
    // Each successful write spends its length from this budget.
    qint64 WritesAllowed = -1; // bytes that may still be written; -1 without limit
    // Bytes that may still be read; -1 without limit.
    qint64 ReadsAllowed = -1;
    // Makes every read and write throw, imitating a device that fails with an exception.
    bool Throw = false;

protected:
    // Reads are cut to the budget; an exhausted budget reports an error (-1) rather than end of
    // data.
    qint64 readData(char* AData, qint64 AMax) override
    {
        if (Throw)
            throw std::runtime_error("device exploded");
        if (ReadsAllowed >= 0) {
            AMax = std::min(AMax, ReadsAllowed);
            if (AMax == 0)
                return -1;
            ReadsAllowed -= AMax;
        }
        return QBuffer::readData(AData, AMax);
    }
    // A write larger than what remains fails whole with nothing written, so the target never
    // receives a partial block.
    qint64 writeData(const char* AData, qint64 ALength) override
    {
        if (Throw)
            throw std::runtime_error("device exploded");
        if (WritesAllowed >= 0) {
            if (ALength > WritesAllowed)
                return -1;
            WritesAllowed -= ALength;
        }
        return QBuffer::writeData(AData, ALength);
    }
};

// Each row lets one step of WriteToStream fail and checks the result code, whether the stream is
// unchanged, and whether the temporary copy of the audio is kept.
TEST_F(ID3v2TagWrite, FailuresKeepTheAudioSafe)
{
    const QString prefix = FDir.TempPath() + QStringLiteral("/TagTemp.t");
    const QByteArray audio = AudioBytes(30);
    // Only 5 bytes of padding, so any new tag forces a rewrite through temporary files.
    const QByteArray small = TagBytes(3, 0, TextFrame(3, "TIT2", "x"), 5); // any new tag is a rewrite
    // 3000 bytes of padding make the write go in place.
    const QByteArray roomy = TagBytes(3, 0, TextFrame(3, "TIT2", "x"), 3000);

    struct TRow {
        const char* Name;
        QByteArray Original;
        qint64 WritesAllowed;
        qint64 ReadsAfterHeader; // reads that succeed after the tag was read; -1 without limit
        TMP3Error Result;
        bool StreamUnchanged;
        bool AudioKept; // the copy of the audio stays in TagTemp.t02
    };
    // No write allowed fails before the target changes; 2000 bytes let the new tag in but not the
    // audio, so the audio copy is kept; a read budget of 100 after the header stops the audio copy
    // with the stream untouched; the roomy tag fails in place and keeps no temporary copy.
    const TRow rows[] = {
        {"first write to the target fails", small + audio, 0, -1, MP3ERR_SWrite, true, true},
        {"appending the audio fails", small + audio, 2000, -1, MP3ERR_FOpenR, false, true},
        {"reading the audio into its copy fails", small + audio, -1, 100, ID3ERR_Cache, true, false},
        {"in-place write fails", roomy + audio, 0, -1, MP3ERR_SWrite, true, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // A file left over by someone else takes counter 00; A gets 01 and B 02.
        WriteFileBytes(prefix + QStringLiteral("00"), "leftover");
        TFaultyBuffer buffer;
        buffer.setData(row.Original);
        // Unbuffered makes every read and write reach readData and writeData at once, so the
        // budgets hit the steps they are meant for.
        buffer.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        TID3v2Tag tag;
        ASSERT_EQ(tag.ReadFromStream(&buffer), MP3ERR_None);
        SetFive(tag);
        // Limits are set only after the first read, so the tag itself always reads.
        buffer.WritesAllowed = row.WritesAllowed;
        if (row.ReadsAfterHeader >= 0)
            buffer.ReadsAllowed = 10 + row.ReadsAfterHeader; // the old header is read once more
        EXPECT_EQ(ErrorName(tag.WriteToStream(&buffer)), ErrorName(row.Result));
        if (row.StreamUnchanged) {
            EXPECT_EQ(buffer.data(), row.Original);
        }
        EXPECT_EQ(ReadFileBytes(prefix + QStringLiteral("00")), QByteArray("leftover"));
        // The writer's first temporary file, counter 01, is removed in every row.
        EXPECT_FALSE(QFile::exists(prefix + QStringLiteral("01")));
        if (row.AudioKept) {
            EXPECT_EQ(FDir.TempEntries(), QStringList({"TagTemp.t00", "TagTemp.t02"}));
            EXPECT_EQ(ReadFileBytes(prefix + QStringLiteral("02")), audio);
            // ReadUser and WriteUser are masked out because they mirror the owner's rights for the
            // file's owner; what remains must be owner read and write only.
            EXPECT_EQ(QFileInfo(prefix + QStringLiteral("02")).permissions() &
                          ~(QFile::ReadUser | QFile::WriteUser),
                      QFile::ReadOwner | QFile::WriteOwner);
        } else {
            EXPECT_EQ(FDir.TempEntries(), QStringList({"TagTemp.t00"}));
        }
        // Emptied between rows so the next row's counters start at 00 again.
        for (const QString& name : FDir.TempEntries())
            QFile::remove(FDir.TempPath() + QLatin1Char('/') + name);
    }
}

// An exception from the device is caught by each of the three stream methods, reported as
// ID3ERR_Unclassified and shown as an error dialog carrying the exception text.
TEST_F(ID3v2TagWrite, UnexpectedFailuresShowAMessageBox)
{
    TRecordingDialogs dialogs;
    TFaultyBuffer buffer;
    buffer.setData(TagBytes(3, 0, TextFrame(3, "TIT2", "x"), 5) + AudioBytes(1));
    buffer.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    // Set before the read, so ReadFromStream meets the exception as well.
    buffer.Throw = true;
    TID3v2Tag tag;
    EXPECT_EQ(tag.ReadFromStream(&buffer), ID3ERR_Unclassified);
    EXPECT_EQ(tag.WriteToStream(&buffer), ID3ERR_Unclassified);
    EXPECT_EQ(tag.RemoveFromStream(&buffer), ID3ERR_Unclassified);
    ASSERT_EQ(dialogs.Calls.size(), 3);
    // Expected captions per call, in the order read, write, remove.
    const char* captions[] = {"Error", "Error Error", "Error"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dialogs.Calls[i].Kind, QStringLiteral("error"));
        EXPECT_EQ(dialogs.Calls[i].Caption, QString::fromLatin1(captions[i]));
        EXPECT_EQ(dialogs.Calls[i].Message, QStringLiteral("device exploded"));
    }
    // The failed calls leave no temporary file.
    EXPECT_EQ(FDir.TempEntries(), QStringList());
}

TEST_F(ID3v2TagWrite, LeftoverAndPlantedTemporaryFiles)
{
    const QString prefix = FDir.TempPath() + QStringLiteral("/TagTemp.t");
    const QString victim = FDir.File(QStringLiteral("victim"));
    WriteFileBytes(victim, "precious");
    // Someone planted a link where the first temporary file would go, and left a file behind.
    ASSERT_TRUE(QFile::link(victim, prefix + QStringLiteral("00")));
    WriteFileBytes(prefix + QStringLiteral("01"), "leftover");
    // Both taken names are skipped, the link as well although it points at an existing file.
    EXPECT_EQ(MakeTempFileName(), prefix + QStringLiteral("02"));

    const QString file = FDir.File(QStringLiteral("a.mp3"));
    WriteFileBytes(file, AudioBytes(10));
    TID3v2Tag tag;
    EXPECT_EQ(tag.ReadFromFile(file), ID3ERR_NoTag);
    SetFive(tag);
    ASSERT_EQ(tag.WriteToFile(file), MP3ERR_None);
    EXPECT_EQ(AudioOf(ReadFileBytes(file)), AudioBytes(10));
    // The link's target keeps its content, so nothing was written through the link.
    EXPECT_EQ(ReadFileBytes(victim), QByteArray("precious"));
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("00")).isSymLink());
    EXPECT_EQ(ReadFileBytes(prefix + QStringLiteral("01")), QByteArray("leftover"));
    // Only the planted entries remain; the writer's own file at 02 is gone.
    EXPECT_EQ(FDir.TempEntries(), QStringList({"TagTemp.t00", "TagTemp.t01"}));
}

TEST_F(ID3v2TagWrite, Removing)
{
    const QByteArray audio = AudioBytes(8);
    struct TRow {
        const char* Name;
        QByteArray Original;
        TMP3Error Result;
        QByteArray After;
    };
    // A tag declared beyond the file end takes the whole file with it; a version 5 header is no
    // tag, so the file stays as it was and the result is ID3ERR_NoTag; a compressed 2.2 tag is
    // removed although it cannot be parsed.
    const TRow rows[] = {
        {"2.3 tag", TagBytes(3, 0, TextFrame(3, "TIT2", "x"), 100) + audio, MP3ERR_None, audio},
        {"2.4 tag with footer",
         TagBytes(4, 0x10, TextFrame(4, "TIT2", "x")) + HexBytes("'3DI' 04 00 10 00 00 00 0C") + audio,
         MP3ERR_None, audio},
        {"compressed 2.2 tag", TagBytes(2, 0x40, QByteArray(9, 'z')) + audio, MP3ERR_None, audio},
        {"only a tag", TagBytes(3, 0, TextFrame(3, "TIT2", "x"), 3), MP3ERR_None, QByteArray()},
        {"declared beyond the file", TagBytes(3, 0, QByteArray(), 900).left(200), MP3ERR_None, QByteArray()},
        {"no tag", audio, ID3ERR_NoTag, audio},
        {"version 5", TagBytes(5, 0, QByteArray(9, 'z')) + audio, ID3ERR_NoTag,
         TagBytes(5, 0, QByteArray(9, 'z')) + audio},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString file = FDir.File(QStringLiteral("remove.mp3"));
        WriteFileBytes(file, row.Original);
        TID3v2Tag tag;
        // Set before removing, to show that removal works on the file only and leaves the object's
        // frames alone.
        tag.SetTitle(QStringLiteral("own frames stay"));
        EXPECT_EQ(ErrorName(tag.RemoveFromFile(file)), ErrorName(row.Result));
        EXPECT_EQ(ReadFileBytes(file), row.After);
        EXPECT_EQ(tag.Title(), QStringLiteral("own frames stay"));
        EXPECT_EQ(FDir.TempEntries(), QStringList());
    }
}

TEST_F(ID3v2TagWrite, RemovingKeepsTheAudioWhenTheTargetFails)
{
    const QByteArray audio = AudioBytes(8);
    TFaultyBuffer buffer;
    buffer.setData(TagBytes(3, 0, TextFrame(3, "TIT2", "x"), 100) + audio);
    buffer.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    // The write budget makes the rewrite of the target fail after the audio was copied.
    buffer.WritesAllowed = 50;
    TID3v2Tag tag;
    EXPECT_EQ(tag.RemoveFromStream(&buffer), MP3ERR_SWrite);
    ASSERT_EQ(FDir.TempEntries(), QStringList({"TagTemp.t00"}));
    // The copy in TagTemp.t00 keeps the whole audio after the failure.
    EXPECT_EQ(ReadFileBytes(FDir.TempPath() + QStringLiteral("/TagTemp.t00")), audio);
}

TEST_F(ID3v2TagWrite, FileErrors)
{
    const QString missing = FDir.File(QStringLiteral("missing.mp3"));
    // The path of the scratch directory itself; the rows expect it to fail as a directory, not as
    // a missing file.
    const QString directory = FDir.File(QString());
    struct TRow {
        const char* Name;
        std::function<TMP3Error(TID3v2Tag&)> Run;
        TMP3Error Result;
    };
    const TRow rows[] = {
        {"read missing", [&](TID3v2Tag& T) { return T.ReadFromFile(missing); }, MP3ERR_NoFile},
        {"write missing", [&](TID3v2Tag& T) { return T.WriteToFile(missing); }, MP3ERR_NoFile},
        {"remove missing", [&](TID3v2Tag& T) { return T.RemoveFromFile(missing); }, MP3ERR_NoFile},
        {"read a directory", [&](TID3v2Tag& T) { return T.ReadFromFile(directory); }, MP3ERR_FOpenR},
        {"write a directory", [&](TID3v2Tag& T) { return T.WriteToFile(directory); }, MP3ERR_FOpenRW},
        {"remove a directory", [&](TID3v2Tag& T) { return T.RemoveFromFile(directory); }, MP3ERR_FOpenRW},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TID3v2Tag tag;
        tag.SetTitle(QStringLiteral("x"));
        EXPECT_EQ(ErrorName(row.Run(tag)), ErrorName(row.Result));
        // No failing call creates the missing file.
        EXPECT_FALSE(QFile::exists(missing));
    }
    // No temporary directory to work in.
    const QString file = FDir.File(QStringLiteral("a.mp3"));
    WriteFileBytes(file, AudioBytes(2));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // TMPDIR points to a directory that does not exist, so no temporary name can be made.
    qputenv("TMPDIR", QFile::encodeName(FDir.File(QStringLiteral("no/such/dir"))));
    TID3v2Tag tag;
    tag.SetTitle(QStringLiteral("x"));
    EXPECT_EQ(MakeTempFileName(), QString());
    // Without a temporary file the write cannot start and reports MP3ERR_FOpenCrt.
    EXPECT_EQ(tag.WriteToFile(file), MP3ERR_FOpenCrt);
    // A file without a tag gives ID3ERR_NoTag even here.
    EXPECT_EQ(tag.RemoveFromFile(file), ID3ERR_NoTag);
    // Restores the earlier TMPDIR for later tests.
    qputenv("TMPDIR", oldTmp);
    // The failed calls left the file as it was.
    EXPECT_EQ(ReadFileBytes(file), AudioBytes(2));
}

} // namespace

namespace {

// Inputs the fuzzer found, each run as the fuzz target runs it: read, optionally set texts from
// the input, write back in front of the same bytes, read again, remove.
TEST(ID3v2TagFuzzFindings, WriteKeepsAudioAndFrames)
{
    struct TRow {
        const char* Name;
        QByteArray Input;
        bool SetTexts;
    };
    // Both rows are tags whose TIT2 frame carries unusual flag bytes, the 2.4 one also inside a
    // tag flagged 0x80; each is given texts cut from its own input.
    const TRow rows[] = {
        {"raw 2.4 frame with grouping given a text",
         TagBytes(4, 0x80, FrameBytes(4, "TIT2", HexBytes("FF FF FF FF FF FF FF FF"), 0xFF, 0xFF)) +
             AudioBytes(1),
         true},
        {"raw 2.3 frame with grouping given a text",
         TagBytes(3, 0, FrameBytes(3, "TIT2", HexBytes("07 00 00 00 09 78 9C"), 0x00, 0xA0)) + AudioBytes(1),
         true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TID3v2Tag tag;
        // The result is not checked, as in the fuzz target; whatever was read is written back.
        ReadTag(tag, row.Input);
        // The audio is whatever follows the read tag, clamped to the input.
        const QByteArray audio = row.Input.mid(std::min<qsizetype>(tag.Size(), row.Input.size()));
        if (row.SetTexts) {
            // Texts come from the input's own bytes, as the fuzz target takes them.
            tag.SetTitle(QString::fromUtf8(row.Input.left(24)));
            tag.SetGenre(QString::fromLatin1(row.Input.mid(3, 8)));
            tag.SetYear(QString::fromLatin1(row.Input.mid(5, 5)));
        }
        TTagTempDir dir;
        QByteArray file = row.Input;
        QBuffer stream(&file);
        stream.open(QIODevice::ReadWrite);
        // Writes in front of the same bytes that were read.
        ASSERT_EQ(tag.WriteToStream(&stream), MP3ERR_None);
        EXPECT_EQ(file.mid(tag.Size()), audio);
        TID3v2Tag again;
        ASSERT_EQ(again.ReadFromStream(&stream), MP3ERR_None);
        // The re-read tag must have the same frames in the same order.
        ASSERT_EQ(FrameIDs(again), FrameIDs(tag));
        for (std::size_t i = 0; i < tag.Frames().size(); ++i)
            EXPECT_EQ(Hex(again.Frames()[i]->Data()), Hex(tag.Frames()[i]->Data())) << i;
        EXPECT_EQ(again.Title(), tag.Title());
        ASSERT_EQ(again.RemoveFromStream(&stream), MP3ERR_None);
        // After removal only the audio remains.
        EXPECT_EQ(file, audio);
    }
}

} // namespace
