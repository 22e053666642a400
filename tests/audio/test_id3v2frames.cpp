// The ID3v2 frame: headers of the three versions, unsynchronisation, flags, kinds and contents.
#include "audio/ID3v2Frames.h"

#include "id3_test_helpers.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Renders bytes as uppercase hex pairs separated by blanks, so a failing EXPECT_EQ prints readable
// bytes instead of raw binary; every byte comparison in this file goes through it on both sides.
QString Hex(const QByteArray& ABytes)
{
    return QString::fromLatin1(ABytes.toHex(' ').toUpper());
}

TEST(ID3v2FrameRead, HeadersOfTheThreeVersions)
{
    // Ok is the expected success of the read. When it is false the remaining fields are never
    // looked at, because the loop skips to the next row, so failing rows carry placeholder values
    // such as a Consumed of -1.
    struct TRow {
        const char* Name;
        int Version;
        QByteArray Bytes;
        bool Ok;
        bool Parsable;
        QByteArray Content;
        std::uint8_t GroupID;
        qint64 Consumed;
    };
    // Worked sizes: in "2.4 sync-safe size 257" the size bytes 00 00 02 01 read as 7-bit groups
    // give 2*128 + 1 = 257, and 10 + 257 = 267 consumed. In "2.4 size bytes taken whole", 00 00 00
    // 81 must still give 129 although 0x81 has its top bit set. With 2.3 grouping (format 0x20),
    // the group byte 07 counts in the size of 3, so Data keeps only the 2 bytes after it.
    const TRow rows[] = {
        {"2.2 plain", 2, HexBytes("'TT2' 00 00 06 00 'Title' 'rest'"), true, true, HexBytes("00 'Title'"), 0,
         12},
        {"2.2 24-bit size", 2, HexBytes("'TT2' 00 01 00") + QByteArray(256, 'a'), true, true,
         QByteArray(256, 'a'), 0, 262},
        {"2.3 plain", 3, HexBytes("'TIT2' 00 00 00 06 00 00 00 'Title'"), true, true, HexBytes("00 'Title'"),
         0, 16},
        {"2.3 32-bit size", 3, HexBytes("'TIT2' 00 00 01 00 00 00") + QByteArray(256, 'b'), true, true,
         QByteArray(256, 'b'), 0, 266},
        {"2.3 grouping", 3, HexBytes("'TIT2' 00 00 00 03 00 20 07 00 'A'"), true, true, HexBytes("00 'A'"), 7,
         13},
        {"2.3 compressed is kept raw", 3, HexBytes("'TIT2' 00 00 00 05 00 80 00 00 00 09 78"), true, false,
         HexBytes("00 00 00 09 78"), 0, 15},
        {"2.3 encrypted is kept raw", 3, HexBytes("'TIT2' 00 00 00 02 00 40 01 02"), true, false,
         HexBytes("01 02"), 0, 12},
        {"2.3 unknown format bit", 3, HexBytes("'TIT2' 00 00 00 02 00 01 01 02"), true, false,
         HexBytes("01 02"), 0, 12},
        {"2.4 sync-safe size 257", 4, HexBytes("'TXXX' 00 00 02 01 00 00") + QByteArray(257, 'c'), true, true,
         QByteArray(257, 'c'), 0, 267},
        {"2.4 size bytes taken whole", 4, HexBytes("'TXXX' 00 00 00 81 00 00") + QByteArray(129, 'd'), true,
         true, QByteArray(129, 'd'), 0, 139},
        {"2.4 grouping and length indicator", 4, HexBytes("'TIT2' 00 00 00 07 00 41 05 00 00 00 02 00 'B'"),
         true, true, HexBytes("00 'B'"), 5, 17},
        {"2.4 unsynchronised", 4, HexBytes("'PRIV' 00 00 00 03 00 02 FF 00 E0"), true, true,
         HexBytes("FF E0"), 0, 13},
        {"2.4 unsynchronised FF 00 00", 4, HexBytes("'PRIV' 00 00 00 03 00 02 FF 00 00"), true, true,
         HexBytes("FF 00"), 0, 13},
        {"2.4 compressed is kept raw", 4, HexBytes("'TIT2' 00 00 00 02 00 08 01 02"), true, false,
         HexBytes("01 02"), 0, 12},
        {"2.4 unknown format bit 0x80", 4, HexBytes("'TIT2' 00 00 00 02 00 80 01 02"), true, false,
         HexBytes("01 02"), 0, 12},
        {"2.4 raw frame is de-unsynchronised", 4, HexBytes("'TIT2' 00 00 00 03 00 06 FF 00 E0"), true, false,
         HexBytes("FF E0"), 0, 13},
        {"2.4 empty content", 4, HexBytes("'TIT2' 00 00 00 00 00 00"), true, true, QByteArray(), 0, 10},
        {"stream ends in the header", 3, HexBytes("'TIT2' 00 00 00"), false, true, {}, 0, -1},
        {"stream ends in the content",
         3,
         HexBytes("'TIT2' 00 00 00 0A 00 00 00 'abc'"),
         false,
         true,
         {},
         0,
         -1},
        {"size beyond the stream", 3, HexBytes("'TIT2' FF FF FF FF 00 00 00 'abc'"), false, true, {}, 0, -1},
        {"2.2 size beyond the stream", 2, HexBytes("'TT2' FF FF FF 00"), false, true, {}, 0, -1},
        {"grouping byte missing", 3, HexBytes("'TIT2' 00 00 00 00 00 20"), false, true, {}, 0, -1},
        {"length indicator cut short", 4, HexBytes("'TIT2' 00 00 00 02 00 01 00 00"), false, true, {}, 0, -1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        bool ok = false;
        qint64 consumed = 0;
        // ReadFrame reports success through ok and, when a pointer is given, the number of stream
        // bytes the frame took through consumed.
        auto frame = ReadFrame(row.Version, row.Bytes, &ok, &consumed);
        // ASSERT rather than EXPECT, so that a read that unexpectedly failed never reaches the
        // dereferences below.
        ASSERT_EQ(ok, row.Ok);
        if (!row.Ok)
            continue;
        EXPECT_EQ(frame->Parsable(), row.Parsable);
        EXPECT_EQ(Hex(frame->Data()), Hex(row.Content));
        // DataSize follows the decoded content, not the stored size field: for "2.4
        // unsynchronised" the header says 3 but DataSize must be 2.
        EXPECT_EQ(frame->DataSize(), static_cast<std::uint32_t>(row.Content.size()));
        EXPECT_EQ(frame->GroupID(), row.GroupID);
        EXPECT_EQ(consumed, row.Consumed);
    }
}

// Format bit 0x01 brings a four-byte indicator 12 34 56 78 that is kept as read, even though it
// does not match the one-byte text. The text after it still decodes.
TEST(ID3v2FrameRead, KeepsTheDataLengthIndicator)
{
    bool ok = false;
    auto frame = ReadFrame(4, HexBytes("'TIT2' 00 00 00 06 00 01 12 34 56 78 00 'A'"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(frame->DataLength(), 0x12345678u);
    EXPECT_EQ(frame->GetText(), QStringLiteral("A"));
}

// A row either builds a new frame from an identifier and a text, or reads stored bytes.
// WrittenFrame must then reproduce the expected bytes exactly, and reading those bytes back must
// give the same Data.
TEST(ID3v2FrameWrite, PlainWritingIsByteExact)
{
    struct TRow {
        const char* Name;
        int Version;
        QByteArray Stored; // read first when not empty
        const char* Identifier;
        QString Text; // set when Stored is empty
        QByteArray Written;
    };
    // Worked sizes: the 199-character rows hold 1 encoding byte + 199 = 200 content bytes. In 2.4
    // that is 1*128 + 72, written as 01 48; 2.3 writes plain 00 00 00 C8. Plain writing undoes
    // unsynchronisation (size 3 to 2, flag 0x02 cleared) and drops a 2.4 length indicator (0x41 to
    // 0x40, size 7 to 3) while keeping the group byte. 2.3 status bits such as 0x40 survive. Raw
    // compressed frames, and 2.4 raw frames with their indicator, come out byte for byte as
    // stored.
    const TRow rows[] = {
        {"new 2.2 text", 2, {}, "TT2", QStringLiteral("Title"), HexBytes("'TT2' 00 00 06 00 'Title'")},
        {"new 2.3 text",
         3,
         {},
         "TIT2",
         QStringLiteral("Title"),
         HexBytes("'TIT2' 00 00 00 06 00 00 00 'Title'")},
        {"new 2.4 text",
         4,
         {},
         "TIT2",
         QStringLiteral("Title"),
         HexBytes("'TIT2' 00 00 00 06 00 00 00 'Title'")},
        {"2.4 size as 7-bit groups",
         4,
         {},
         "TIT2",
         QString(199, QLatin1Char('x')),
         HexBytes("'TIT2' 00 00 01 48 00 00 00") + QByteArray(199, 'x')},
        {"2.3 size as 32 bits",
         3,
         {},
         "TIT2",
         QString(199, QLatin1Char('x')),
         HexBytes("'TIT2' 00 00 00 C8 00 00 00") + QByteArray(199, 'x')},
        {"2.4 unsynchronisation is undone and its flag cleared",
         4,
         HexBytes("'PRIV' 00 00 00 03 00 02 FF 00 E0"),
         nullptr,
         {},
         HexBytes("'PRIV' 00 00 00 02 00 00 FF E0")},
        {"2.4 length indicator is dropped",
         4,
         HexBytes("'TIT2' 00 00 00 06 00 01 00 00 00 02 00 'A'"),
         nullptr,
         {},
         HexBytes("'TIT2' 00 00 00 02 00 00 00 'A'")},
        {"2.4 group byte stays, indicator goes",
         4,
         HexBytes("'TIT2' 00 00 00 07 00 41 09 00 00 00 02 00 'A'"),
         nullptr,
         {},
         HexBytes("'TIT2' 00 00 00 03 00 40 09 00 'A'")},
        {"2.3 grouping kept",
         3,
         HexBytes("'TIT2' 00 00 00 03 40 20 07 00 'A'"),
         nullptr,
         {},
         HexBytes("'TIT2' 00 00 00 03 40 20 07 00 'A'")},
        {"2.3 compressed frame reproduced",
         3,
         HexBytes("'TIT2' 00 00 00 05 20 80 00 00 00 09 78"),
         nullptr,
         {},
         HexBytes("'TIT2' 00 00 00 05 20 80 00 00 00 09 78")},
        {"2.4 raw frame keeps its length indicator",
         4,
         HexBytes("'TIT2' 00 00 00 06 00 09 00 00 00 09 78 79"),
         nullptr,
         {},
         HexBytes("'TIT2' 00 00 00 06 00 09 00 00 00 09 78 79")},
        {"2.2 frame read and written",
         2,
         HexBytes("'COM' 00 00 05 00 'eng' 00"),
         nullptr,
         {},
         HexBytes("'COM' 00 00 05 00 'eng' 00")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Both branches leave the frame owned by this pointer, so the read-back below can compare
        // against it after writing.
        std::unique_ptr<TID3v2Frame> frame;
        if (row.Stored.isEmpty()) {
            // New frames get their version as a uint8_t; SetText then fills the content that the
            // expected bytes start with, the encoding byte 00.
            frame = std::make_unique<TID3v2Frame>(row.Identifier, static_cast<std::uint8_t>(row.Version));
            frame->SetText(row.Text);
        } else {
            bool ok = false;
            frame = ReadFrame(row.Version, row.Stored, &ok);
            ASSERT_TRUE(ok);
        }
        // WrittenFrame without its second argument asks for plain writing; UnsynchronisedWriting
        // passes true instead.
        const QByteArray written = WrittenFrame(*frame);
        EXPECT_EQ(Hex(written), Hex(row.Written));
        // Whatever was written reads back to the same content.
        bool ok = false;
        // Reads back with the same version so the header layout matches what was written; only
        // Data is compared, since headers may differ after flags were cleared.
        auto again = ReadFrame(row.Version, written, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Hex(again->Data()), Hex(frame->Data()));
    }
}

// WrittenFrame(frame, true) asks for unsynchronisation. In 2.4 a needed zero sets format bit 0x02
// and grows the size (FF E0 becomes FF 00 E0, size 3). A final FF gets a trailing 00. When no zero
// is needed the bit is cleared, even if the stored frame had it. Group bytes are covered too (0x40
// becomes 0x42), and a length indicator is dropped. In "2.3 has no frame flag for it" the zero is
// still inserted, but the format byte stays 00.
TEST(ID3v2FrameWrite, UnsynchronisedWriting)
{
    struct TRow {
        const char* Name;
        int Version;
        QByteArray Stored;
        QByteArray Written;
    };
    // FrameBytes builds a stored frame from version, id and content; the two optional trailing
    // arguments are the status and format flag bytes, as the flag tests below use them.
    const TRow rows[] = {
        {"2.4 with pairs to break", 4, FrameBytes(4, "PRIV", HexBytes("FF E0")),
         HexBytes("'PRIV' 00 00 00 03 00 02 FF 00 E0")},
        {"2.4 final FF", 4, FrameBytes(4, "PRIV", HexBytes("41 FF")),
         HexBytes("'PRIV' 00 00 00 03 00 02 41 FF 00")},
        {"2.4 nothing to insert clears the flag", 4, FrameBytes(4, "PRIV", HexBytes("FF 7F"), 0, 0x02),
         HexBytes("'PRIV' 00 00 00 02 00 00 FF 7F")},
        {"2.4 group byte is unsynchronised too", 4, FrameBytes(4, "PRIV", HexBytes("FF E0"), 0, 0x40),
         HexBytes("'PRIV' 00 00 00 03 00 42 FF 00 E0")},
        {"2.4 length indicator is dropped", 4, FrameBytes(4, "PRIV", HexBytes("00 00 00 01 FF"), 0, 0x01),
         HexBytes("'PRIV' 00 00 00 02 00 02 FF 00")},
        {"2.3 has no frame flag for it", 3, FrameBytes(3, "PRIV", HexBytes("FF E0")),
         HexBytes("'PRIV' 00 00 00 03 00 00 FF 00 E0")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        bool ok = false;
        auto frame = ReadFrame(row.Version, row.Stored, &ok);
        ASSERT_TRUE(ok);
        const QByteArray written = WrittenFrame(*frame, true);
        EXPECT_EQ(Hex(written), Hex(row.Written));
        // Only 2.4 is read back. The 2.3 output carries no flag marking the inserted zeros, so on
        // its own it would read back as FF 00 E0 rather than the original data.
        if (row.Version == 4) {
            auto again = ReadFrame(4, written, &ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(Hex(again->Data()), Hex(frame->Data()));
        }
    }
}

// A 2.2 size field has three bytes, so its largest value is 2^24 - 1 = 16777215. Content of 1 <<
// 24 = 16777216 bytes must make WriteToStream fail without writing anything, header included.
TEST(ID3v2FrameWrite, RefusesSizesTheHeaderCannotHold)
{
    TID3v2Frame frame("TT2", 2);
    QByteArray big((1 << 24), 'x');
    QBuffer data(&big);
    data.open(QIODevice::ReadOnly);
    // SetData takes the frame content from the stream, here all 16 MiB of the buffer.
    frame.SetData(&data);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_FALSE(frame.WriteToStream(&out));
    EXPECT_EQ(out.size(), 0);
}

// A zero is inserted after FF when the next byte is E0 or above, is 00, or is missing (FF at the
// end), so FF 7F and FF DF pass unchanged. The 00 case makes undoing unambiguous: FF 00 becomes FF
// 00 00, and undoing drops just one zero. Each row also checks that the stream overload of
// ApplyUnsync returns true only when it inserted something, including false for empty input.
TEST(ID3v2Unsync, ApplyAndUndo)
{
    struct TRow {
        QByteArray Plain;
        QByteArray Unsynced;
        bool Inserted;
    };
    const TRow rows[] = {
        {HexBytes("FF E0"), HexBytes("FF 00 E0"), true},
        {HexBytes("FF 00"), HexBytes("FF 00 00"), true},
        {HexBytes("FF"), HexBytes("FF 00"), true},
        {HexBytes("FF 7F"), HexBytes("FF 7F"), false},
        {HexBytes("FF DF"), HexBytes("FF DF"), false},
        {HexBytes("FF FF"), HexBytes("FF 00 FF 00"), true},
        {HexBytes("41 FF FE 42"), HexBytes("41 FF 00 FE 42"), true},
        {HexBytes("00 FF 41"), HexBytes("00 FF 41"), false},
        {QByteArray(), QByteArray(), false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(Hex(row.Plain).toStdString());
        QByteArray source = row.Plain;
        QBuffer in(&source);
        in.open(QIODevice::ReadOnly);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The stream overload writes into out and returns whether any zero was inserted.
        EXPECT_EQ(ApplyUnsync(&in, &out), row.Inserted);
        EXPECT_EQ(Hex(out.data()), Hex(row.Unsynced));
        // UndoUnsync on bytes must restore the plain row exactly, which also covers rows where
        // nothing changed.
        EXPECT_EQ(Hex(UndoUnsync(row.Unsynced)), Hex(row.Plain));
    }
}

// UndoUnsync removes only the single 00 that follows an FF. FF 00 00 keeps one zero; FF FF 00 41
// loses the zero after the second FF; 00 FF has no FF 00 pair and stays as it is.
TEST(ID3v2Unsync, UndoDropsOneZeroPerPair)
{
    EXPECT_EQ(Hex(UndoUnsync(HexBytes("FF 00 00"))), Hex(HexBytes("FF 00")));
    EXPECT_EQ(Hex(UndoUnsync(HexBytes("FF FF 00 41"))), Hex(HexBytes("FF FF 41")));
    EXPECT_EQ(Hex(UndoUnsync(HexBytes("00 FF"))), Hex(HexBytes("00 FF")));
    // Every byte sequence survives the round trip.
    std::uint32_t state = 7;
    // 200 rounds of 64 bytes drawn from a fixed seed, so every run checks the same inputs and a
    // failure can be repeated.
    for (int round = 0; round < 200; ++round) {
        QByteArray data;
        for (int i = 0; i < 64; ++i) {
            // A linear congruential step; the arithmetic wraps modulo 2^32 because state is
            // unsigned 32-bit.
            state = state * 1103515245u + 12345u;
            // Bits 16 and 17 pick FF, 00, E5 or a byte from the top of the state, so about half
            // the bytes are FF or 00. That makes FF pairs needing a zero frequent.
            const int pick = (state >> 16) % 4;
            data += static_cast<char>(pick == 0 ? 0xFF : pick == 1 ? 0x00 : pick == 2 ? 0xE5 : (state >> 24));
        }
        QByteArray unsynced;
        // The byte-array overload writes its result into its second argument; its return value is
        // not needed here.
        ApplyUnsync(data, unsynced);
        ASSERT_EQ(UndoUnsync(unsynced), data);
        // No false sync is left: every FF is followed by a byte below E0, and not by the end.
        for (qsizetype i = 0; i < unsynced.size(); ++i) {
            // Checks both halves of the rule: an FF must have a following byte, and that byte must
            // be below E0.
            if (static_cast<std::uint8_t>(unsynced.at(i)) == 0xFF) {
                ASSERT_LT(i + 1, unsynced.size());
                ASSERT_LT(static_cast<std::uint8_t>(unsynced.at(i + 1)), 0xE0);
            }
        }
    }
}

// Each row sets the status and format bytes of a frame and reads ten flag getters back. Expected
// holds one character per getter, in the order of the flags array. The two alter-preservation
// getters read 1 when their bit is clear: 2.3 status 0x80 gives "01…". 2.2 frames have no flag
// bytes and read as the all-clear "1100000000". In 2.3 the bits 0x03 are unknown, since 2.3 has no
// unsync or indicator bits. In 2.4 both status 0x80 and 0x01 count as unknown status.
TEST(ID3v2FrameFlags, ReadByVersion)
{
    struct TRow {
        const char* Name;
        int Version;
        std::uint8_t Status;
        std::uint8_t Format;
        // TagAlter FileAlter ReadOnly UnknownStatus Compression Encryption Grouping Unsync DataLength
        // UnknownEncoding
        const char* Expected;
    };
    const TRow rows[] = {
        {"2.2 has none", 2, 0, 0, "1100000000"},
        {"2.3 clear", 3, 0x00, 0x00, "1100000000"},
        {"2.3 tag alter", 3, 0x80, 0x00, "0100000000"},
        {"2.3 file alter", 3, 0x40, 0x00, "1000000000"},
        {"2.3 read only", 3, 0x20, 0x00, "1110000000"},
        {"2.3 unknown status", 3, 0x01, 0x00, "1101000000"},
        {"2.3 compression", 3, 0x00, 0x80, "1100100000"},
        {"2.3 encryption", 3, 0x00, 0x40, "1100010000"},
        {"2.3 grouping", 3, 0x00, 0x20, "1100001000"},
        {"2.3 unknown format", 3, 0x00, 0x10, "1100000001"},
        {"2.3 has no unsync or length bits", 3, 0x00, 0x03, "1100000001"},
        {"2.4 tag alter", 4, 0x40, 0x00, "0100000000"},
        {"2.4 file alter", 4, 0x20, 0x00, "1000000000"},
        {"2.4 read only", 4, 0x10, 0x00, "1110000000"},
        {"2.4 unknown status 0x80", 4, 0x80, 0x00, "1101000000"},
        {"2.4 unknown status 0x01", 4, 0x01, 0x00, "1101000000"},
        {"2.4 grouping", 4, 0x00, 0x40, "1100001000"},
        {"2.4 compression", 4, 0x00, 0x08, "1100100000"},
        {"2.4 encryption", 4, 0x00, 0x04, "1100010000"},
        {"2.4 unsynchronisation", 4, 0x00, 0x02, "1100000100"},
        {"2.4 data length indicator", 4, 0x00, 0x01, "1100000010"},
        {"2.4 unknown format", 4, 0x00, 0x20, "1100000001"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Enough content for every flag's extra bytes.
        bool ok = false;
        auto frame = ReadFrame(row.Version,
                               FrameBytes(row.Version, row.Version == 2 ? "TT2" : "TIT2", QByteArray(8, 'a'),
                                          row.Status, row.Format),
                               &ok);
        ASSERT_TRUE(ok);
        // This order must match the column order of the Expected strings in the table.
        const bool flags[] = {frame->FlagTagAlterPreservation(),
                              frame->FlagFileAlterPreservation(),
                              frame->FlagReadOnly(),
                              frame->FlagUnknownStatus(),
                              frame->FlagCompression(),
                              frame->FlagEncryption(),
                              frame->FlagGroupingIndentity(),
                              frame->FlagUnsynchronisation(),
                              frame->FlagDataLengthIndicator(),
                              frame->FlagUnknownEncoding()};
        QString actual;
        for (bool flag : flags)
            actual += flag ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(actual, QString::fromLatin1(row.Expected));
    }
}

// For 2.2, SetFlagGroupingIndentity(true) has no effect: the getter stays false and the frame is
// written as 'TT2' with size 2 and no group byte. 2.3 uses format bit 0x20 and 2.4 uses 0x40; in
// both the group byte 33 leads the content, so the size becomes 3.
TEST(ID3v2FrameFlags, GroupingIsWritableWhereTheVersionHasIt)
{
    for (int version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        TID3v2Frame frame(version == 2 ? "TT2" : "TIT2", static_cast<std::uint8_t>(version));
        frame.SetText(QStringLiteral("A"));
        frame.SetGroupID(0x33);
        frame.SetFlagGroupingIndentity(true);
        EXPECT_EQ(frame.FlagGroupingIndentity(), version != 2);
        const QByteArray written = WrittenFrame(frame);
        const QByteArray expected =
            version == 2 ? HexBytes("'TT2' 00 00 02 00 'A'")
                         : FrameBytes(version, "TIT2", HexBytes("33 00 'A'"), 0, version == 4 ? 0x40 : 0x20);
        EXPECT_EQ(Hex(written), Hex(expected));
        frame.SetFlagGroupingIndentity(false);
        EXPECT_FALSE(frame.FlagGroupingIndentity());
    }
}

// A raw stream given through SetData keeps both flag bytes as read. SetText keeps only the
// alter-preservation bits and the grouping bit. In 2.3, status FF and format FF become C0 and 20;
// in 2.4 they become 60 and 40. With none of those bits set, as in the third row (status 3F,
// format 5F lacks 0x20), both become 00.
TEST(ID3v2FrameFlags, NewContentClearsTheContentFlags)
{
    struct TRow {
        int Version;
        std::uint8_t Status;
        std::uint8_t Format;
        std::uint8_t StatusAfter;
        std::uint8_t FormatAfter;
    };
    const TRow rows[] = {
        {3, 0xFF, 0xFF, 0xC0, 0x20},
        {4, 0xFF, 0xFF, 0x60, 0x40},
        {3, 0x3F, 0x5F, 0x00, 0x00},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Version);
        bool ok = false;
        auto frame = ReadFrame(
            row.Version, FrameBytes(row.Version, "TIT2", QByteArray(8, 'a'), row.Status, row.Format), &ok);
        ASSERT_TRUE(ok);
        // Raw content keeps the flags.
        QByteArray raw("xyz");
        QBuffer rawStream(&raw);
        rawStream.open(QIODevice::ReadOnly);
        frame->SetData(&rawStream);
        // In a 10-byte header, bytes 8 and 9 are the status and format flag bytes.
        EXPECT_EQ(static_cast<std::uint8_t>(frame->Header().at(8)), row.Status);
        EXPECT_EQ(static_cast<std::uint8_t>(frame->Header().at(9)), row.Format);
        frame->SetText(QStringLiteral("new"));
        EXPECT_EQ(static_cast<std::uint8_t>(frame->Header().at(8)), row.StatusAfter);
        EXPECT_EQ(static_cast<std::uint8_t>(frame->Header().at(9)), row.FormatAfter);
    }
}

// Any 'T' identifier other than TXXX is a text frame, even T123; only the listed W identifiers are
// URLs, so WABC is unknown. Lowercase letters, a wrong length or a hyphen make an id invalid, and
// a four-letter id is invalid for 2.2.
TEST(ID3v2FrameKinds, Identifiers)
{
    struct TRow {
        int Version;
        const char* ID;
        TID3v2FrameTypes Type;
    };
    const TRow rows[] = {
        {3, "TIT2", FT_TextFrame},     {3, "T123", FT_TextFrame},
        {3, "TXXX", FT_UserTextFrame}, {3, "WXXX", FT_UserDefinedURLFrame},
        {3, "COMM", FT_CommentFrame},  {3, "USLT", FT_LyricFrame},
        {3, "APIC", FT_PictureFrame},  {3, "POPM", FT_PopularimeterFrame},
        {3, "WCOM", FT_URLFrame},      {4, "WCOP", FT_URLFrame},
        {4, "WOAF", FT_URLFrame},      {4, "WOAR", FT_URLFrame},
        {4, "WOAS", FT_URLFrame},      {4, "WORS", FT_URLFrame},
        {4, "WPAY", FT_URLFrame},      {4, "WPUB", FT_URLFrame},
        {3, "PCNT", FT_UNKNOWN},       {3, "PRIV", FT_UNKNOWN},
        {3, "WABC", FT_UNKNOWN},       {3, "tit2", FT_INVALID},
        {3, "TIT", FT_INVALID},        {3, "TI-2", FT_INVALID},
        {2, "TIT2", FT_INVALID},       {2, "TT2", FT_TextFrame},
        {2, "TXX", FT_UserTextFrame},  {2, "WXX", FT_UserDefinedURLFrame},
        {2, "COM", FT_CommentFrame},   {2, "ULT", FT_LyricFrame},
        {2, "PIC", FT_PictureFrame},   {2, "POP", FT_PopularimeterFrame},
        {2, "WCM", FT_URLFrame},       {2, "WCP", FT_URLFrame},
        {2, "WAF", FT_URLFrame},       {2, "WAR", FT_URLFrame},
        {2, "WAS", FT_URLFrame},       {2, "WPB", FT_URLFrame},
        {2, "WOR", FT_UNKNOWN},        {2, "PRV", FT_UNKNOWN},
        {2, "CNT", FT_UNKNOWN},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.ID);
        // Compares through FrameTypeName, so a mismatch prints the type names rather than enum
        // numbers.
        EXPECT_EQ(FrameTypeName(FrameTypeForID(row.ID, static_cast<std::uint8_t>(row.Version))),
                  std::string(FrameTypeName(row.Type)));
    }
}

// An identifier that is invalid for the version, including one with the non-ASCII byte C4, is
// replaced by X's of that version's id length. The header must carry the kept id, be 6 bytes for
// 2.2 and 10 otherwise, and the new frame has no content.
TEST(ID3v2FrameKinds, CreationReplacesInvalidIdentifiers)
{
    struct TRow {
        int Version;
        const char* Given;
        const char* Kept;
    };
    const TRow rows[] = {{3, "TIT2", "TIT2"}, {3, "tit2", "XXXX"},   {4, "TIT", "XXXX"},
                         {2, "TIT2", "XXX"},  {2, "TT2", "TT2"},     {3, "----", "XXXX"},
                         {2, "---", "XXX"},   {4, "T\xC4X1", "XXXX"}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Given);
        TID3v2Frame frame(row.Given, static_cast<std::uint8_t>(row.Version));
        EXPECT_EQ(frame.FrameIDString(), QByteArray(row.Kept));
        EXPECT_EQ(frame.Header().left(frame.FrameIDString().size()), QByteArray(row.Kept));
        EXPECT_EQ(frame.Header().size(), row.Version == 2 ? 6 : 10);
        EXPECT_EQ(frame.DataSize(), 0u);
    }
}

// One kind can have a different id per version (TDRC, TYER, TYE for the year). An id can be known
// in one version only: TDAT only in 2.3, TSST only in 2.4. Unknown ids are described with the id
// in parentheses, while XXXX and XMP3 get their own fixed descriptions.
TEST(ID3v2FrameKinds, TableLookupsAndDescriptions)
{
    struct TRow {
        int Version;
        const char* ID;
        TFrameIDs Kind;
        const char* Description;
    };
    const TRow rows[] = {
        {4, "TDRC", IDv2_YEAR, "Year"},
        {3, "TYER", IDv2_YEAR, "Year"},
        {2, "TYE", IDv2_YEAR, "Year"},
        {3, "XXXX", IDv2_UNKNOWN, "Unknown/experimental Frame"},
        {3, "ABCD", IDv2_UNKNOWN, "Unknown Frame (ABCD)"},
        {2, "TT2", IDv2_TITEL, "Title/Songname/Content description"},
        {4, "EQU2", IDv2_EQUALIZATION, "Equalization"},
        {3, "EQUA", IDv2_EQUALIZATION, "Equalization"},
        {4, "TIPL", IDv2_INVOLVEDPEOPLE, "Involved people list"},
        {3, "TDAT", IDv2_DATE, "Date"},
        {4, "TDAT", IDv2_UNKNOWN, "Unknown Frame (TDAT)"},
        {2, "CRM", IDv2_ENCRYPTEDMETAFRAME, "Encrypted meta frame"},
        {3, "XMP3", IDv2_OwnExperimental, "Own experimental Frame"},
        {4, "TSST", IDv2_SETSUBTITLE, "Set subtitle"},
        {3, "TSST", IDv2_UNKNOWN, "Unknown Frame (TSST)"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.ID);
        TID3v2Frame frame(row.ID, static_cast<std::uint8_t>(row.Version));
        EXPECT_EQ(frame.FrameTypeDescription(), QString::fromLatin1(row.Description));
        EXPECT_STREQ(FrameIDName(frame.FrameID()), FrameIDName(row.Kind));
        EXPECT_EQ(frame.FrameTypeDescription(), QString::fromLatin1(row.Description));
    }
}

// For every kind and version the table's id must be valid for that version. Ids made only of
// hyphens are skipped, since a hyphen would fail validation (see Identifiers). Version 5 must give
// an empty id for every kind.
TEST(ID3v2FrameKinds, EveryTableIdentifierIsValidForItsVersion)
{
    // Pins the table size, so adding or removing a kind needs this test updated too.
    ASSERT_EQ(ID3v2KnownFrames.size(), 91u);
    for (int kind = 0; kind < FrameIDCount; ++kind) {
        SCOPED_TRACE(FrameIDName(static_cast<TFrameIDs>(kind)));
        for (int version : {2, 3, 4}) {
            const QByteArray id =
                FrameIDForVersion(static_cast<TFrameIDs>(kind), static_cast<std::uint8_t>(version));
            if (id != (version == 2 ? "---" : "----")) {
                EXPECT_TRUE(IsValidFrameIDForVersion(id, static_cast<std::uint8_t>(version)))
                    << id.constData();
            }
        }
        EXPECT_EQ(FrameIDForVersion(static_cast<TFrameIDs>(kind), 5), QByteArray());
    }
    // Spot checks that the table is indexed by kind and that names come from the enumerator
    // spelling.
    EXPECT_STREQ(FrameIDName(IDv2_SIZE), "IDv2_SIZE");
    EXPECT_STREQ(ID3v2KnownFrames[IDv2_SIZE].IDv3, "TSIZ");
    EXPECT_STREQ(ID3v2KnownFrames[IDv2_PRIVATE].IDv2, "PRV");
    EXPECT_STREQ(ID3v2KnownFrames[IDv2_RECORDINGTIME].IDv4, "TDRC");
}

// A parsable version 3 frame holding AContent.
std::unique_ptr<TID3v2Frame> ContentFrame(const QByteArray& AContent, int AVersion = 3,
                                          const char* AID = "TIT2")
{
    // FrameBytes is called without flag bytes, so the frame is always parsable and Data is
    // AContent as given.
    bool ok = false;
    auto frame = ReadFrame(AVersion, FrameBytes(AVersion, AID, AContent), &ok);
    // Throws because gtest ASSERT macros only work in functions returning void; the exception
    // fails the calling test.
    if (!ok)
        throw std::runtime_error("fixture frame not read");
    return frame;
}

// The first content byte selects the encoding. 01 needs a byte-order mark; without one the first
// unit is taken as the mark and lost, so 41 00 42 00 gives only "B". An odd last byte is dropped.
// 02 is big-endian without a mark, 03 is UTF-8, and 00 or any unknown value is Latin-1. Leading
// and trailing blanks, newlines and zeros are trimmed, but an inner zero stays.
TEST(ID3v2FrameText, Decoding)
{
    struct TRow {
        const char* Name;
        QByteArray Content;
        QString Text;
    };
    const TRow rows[] = {
        {"UTF-16 with big-endian mark", HexBytes("01 FE FF 00 41"), QStringLiteral("A")},
        {"UTF-16 with little-endian mark", HexBytes("01 FF FE 41 00"), QStringLiteral("A")},
        {"UTF-16 without mark loses its first unit", HexBytes("01 41 00 42 00"), QStringLiteral("B")},
        {"UTF-16 odd last byte", HexBytes("01 FF FE 41 00 42"), QStringLiteral("A")},
        {"UTF-16 mark only", HexBytes("01 FF FE"), QString()},
        {"UTF-16 Polish", HexBytes("01 FF FE 7C 01 F3 00 42 01 07 01"), QStringLiteral("żółć")},
        {"UTF-16BE", HexBytes("02 00 41"), QStringLiteral("A")},
        {"UTF-16BE Polish", HexBytes("02 01 7C 00 F3"), QStringLiteral("żó")},
        {"UTF-8", HexBytes("03 'Za' C5 BC 'the'"), QStringLiteral("Zażthe")},
        {"Latin-1", HexBytes("00 'Caf' E9"), QStringLiteral("Café")},
        {"unknown encoding as Latin-1", HexBytes("07 'A' E9"), QStringLiteral("Aé")},
        {"trailing zeros and blanks", HexBytes("00 20 'Title' 20 0A 00 00"), QStringLiteral("Title")},
        {"UTF-16 trailing terminator", HexBytes("01 FF FE 41 00 00 00"), QStringLiteral("A")},
        {"inner zero stays", HexBytes("00 'A' 00 'B'"), QString::fromLatin1("A\0B", 3)},
        {"encoding byte only", HexBytes("00"), QString()},
        {"empty content", QByteArray(), QString()},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // A frame that fails to read makes ContentFrame throw, which gtest reports as a failure of
        // this test.
        EXPECT_EQ(ContentFrame(row.Content)->GetText(), row.Text);
    }
}

// The content is 00 followed by the bytes, so it is declared Latin-1. With auto-correction on, the
// chosen code page decodes it instead: CF F0 becomes "Пр" in the first Cyrillic page, but "Ïð"
// without correction. An unknown page number such as 99999 falls back to Latin-1. In the
// Vietnamese row, a base letter and a combining byte must come out as one composed character.
TEST(ID3v2FrameText, CodePagesForEightBitTexts)
{
    struct TRow {
        const char* Name;
        bool AutoCorrect;
        TCodePage CodePage;
        QByteArray Bytes;
        QString Text;
    };
    const TRow rows[] = {
        {"Cyrillic in CP1251", true, CyrillicCodePages[0], HexBytes("CF F0 E8 E2 E5 F2"),
         QStringLiteral("Привет")},
        {"without correction Latin-1", false, CyrillicCodePages[0], HexBytes("CF F0"), QStringLiteral("Ïð")},
        {"ISO 8859-5", true, CyrillicCodePages[2], HexBytes("BF E0"), QStringLiteral("Пр")},
        {"Greek DOS", true, GreekCodePages[1], HexBytes("80 81"), QStringLiteral("ΑΒ")},
        {"Shift-JIS", true, JapaneseCodePages[0], HexBytes("93 FA 96 7B"), QStringLiteral("日本")},
        {"system default", true, SystemDefaultCodePage, HexBytes("E9"), QStringLiteral("é")},
        {"decomposed composed", true, TCodePage{QStringLiteral("Vietnamese"), 1258, 0}, HexBytes("61 EC"),
         QStringLiteral("á")},
        {"unknown code page falls back", true, TCodePage{QStringLiteral("none"), 99999, 0}, HexBytes("E9"),
         QStringLiteral("é")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        auto frame = ContentFrame(QByteArray(1, '\0') + row.Bytes);
        frame->SetAutoCorrectCodepage(row.AutoCorrect);
        frame->SetCharCode(row.CodePage);
        EXPECT_EQ(frame->GetText(), row.Text);
    }
    // Writing always uses the system's code page.
    TID3v2Frame frame("TIT2", 3);
    frame.SetCharCode(CyrillicCodePages[0]);
    frame.SetAutoCorrectCodepage(true);
    frame.SetText(QStringLiteral("Café"));
    EXPECT_EQ(Hex(frame.Data()), Hex(HexBytes("00 'Caf' E9")));
}

// Each row applies one setter to a fresh frame with an X identifier and checks the content bytes,
// DataSize, and that the written frame is exactly header plus content.
TEST(ID3v2FrameContent, SettersAreByteExact)
{
    struct TRow {
        const char* Name;
        int Version;
        bool AlwaysUnicode;
        std::function<void(TID3v2Frame&)> Set;
        QByteArray Content;
    };
    // The buffer is owned by the returned pointer. Calls like stream(…).get() keep it alive until
    // the end of the full expression, which is long enough for the setter to read it.
    auto stream = [](const QByteArray& AData) {
        auto* buffer = new QBuffer;
        buffer->setData(AData);
        buffer->open(QIODevice::ReadOnly);
        buffer->seek(AData.size()); // setters read from the start, wherever the stream stands
        return std::unique_ptr<QBuffer>(buffer);
    };
    // Text that Latin-1 cannot hold goes to UTF-16 with mark FF FE: "aż" gives 61 00 7C 01. In
    // user texts each part gets its own mark, with 00 00 ending the description. A language that
    // is not 3 bytes becomes "eng", and an empty URL is stored as one blank 20. Picture types
    // above 20 are stored as 00. 2.2 pictures store a three-letter format: JPG for jpeg and for
    // any unlisted type, PNG for png, and three letters as given.
    const TRow rows[] = {
        {"text Latin-1", 3, false, [](TID3v2Frame& F) { F.SetText(QStringLiteral("Café")); },
         HexBytes("00 'Caf' E9")},
        {"text Polish", 3, false, [](TID3v2Frame& F) { F.SetText(QStringLiteral("aż")); },
         HexBytes("01 FF FE 61 00 7C 01")},
        {"text forced unicode", 3, true, [](TID3v2Frame& F) { F.SetText(QStringLiteral("A")); },
         HexBytes("01 FF FE 41 00")},
        {"empty text", 3, false, [](TID3v2Frame& F) { F.SetText(QString()); }, HexBytes("00")},
        {"user text", 3, false,
         [](TID3v2Frame& F) { F.SetUserText(QStringLiteral("D"), QStringLiteral("V")); },
         HexBytes("00 'D' 00 'V'")},
        {"user text unicode from value", 3, false,
         [](TID3v2Frame& F) { F.SetUserText(QStringLiteral("D"), QStringLiteral("ż")); },
         HexBytes("01 FF FE 44 00 00 00 FF FE 7C 01")},
        {"comment", 3, false,
         [](TID3v2Frame& F) { F.SetCommentsLyrics("pol", QStringLiteral("d"), QStringLiteral("v")); },
         HexBytes("00 'pol' 'd' 00 'v'")},
        {"comment language not 3 bytes", 3, false,
         [](TID3v2Frame& F) { F.SetCommentsLyrics("de", QString(), QStringLiteral("v")); },
         HexBytes("00 'eng' 00 'v'")},
        {"comment unicode", 3, true,
         [](TID3v2Frame& F) { F.SetCommentsLyrics("pol", QString(), QStringLiteral("A")); },
         HexBytes("01 'pol' FF FE 00 00 FF FE 41 00")},
        {"user URL", 3, true, [](TID3v2Frame& F) { F.SetUserdefinedURL(QStringLiteral("d"), "http://x"); },
         HexBytes("00 'd' 00 'http://x'")},
        {"user URL unicode description", 3, false,
         [](TID3v2Frame& F) { F.SetUserdefinedURL(QStringLiteral("ż"), "u"); },
         HexBytes("01 FF FE 7C 01 00 00 'u'")},
        {"URL", 3, false, [](TID3v2Frame& F) { F.SetURL("http://a"); }, HexBytes("'http://a'")},
        {"empty URL", 3, false, [](TID3v2Frame& F) { F.SetURL(QByteArray()); }, HexBytes("20")},
        {"picture 2.3", 3, false,
         [&](TID3v2Frame& F) { F.SetPicture("image/png", 3, QStringLiteral("c"), stream("PNGDATA").get()); },
         HexBytes("00 'image/png' 00 03 'c' 00 'PNGDATA'")},
        {"picture type above 20", 4, false,
         [&](TID3v2Frame& F) { F.SetPicture("image/jpeg", 25, QString(), stream("J").get()); },
         HexBytes("00 'image/jpeg' 00 00 00 'J'")},
        {"picture unicode description", 3, false,
         [&](TID3v2Frame& F) { F.SetPicture("image/png", 20, QStringLiteral("ż"), stream("P").get()); },
         HexBytes("01 'image/png' 00 14 FF FE 7C 01 00 00 'P'")},
        {"picture 2.2 jpeg", 2, false,
         [&](TID3v2Frame& F) { F.SetPicture("image/jpeg", 3, QString(), stream("J").get()); },
         HexBytes("00 'JPG' 03 00 'J'")},
        {"picture 2.2 png", 2, false,
         [&](TID3v2Frame& F) { F.SetPicture("image/png", 3, QString(), stream("P").get()); },
         HexBytes("00 'PNG' 03 00 'P'")},
        {"picture 2.2 three letters", 2, false,
         [&](TID3v2Frame& F) { F.SetPicture("GIF", 3, QString(), stream("G").get()); },
         HexBytes("00 'GIF' 03 00 'G'")},
        {"picture 2.2 other", 2, false,
         [&](TID3v2Frame& F) { F.SetPicture("image/gif", 3, QString(), stream("G").get()); },
         HexBytes("00 'JPG' 03 00 'G'")},
        {"rating without counter", 3, false, [](TID3v2Frame& F) { F.SetRating("a@b", 200); },
         HexBytes("'a@b' 00 C8")},
        {"counter", 3, false, [](TID3v2Frame& F) { F.SetPersonalPlayCounter("a@b", 0x01020304); },
         HexBytes("'a@b' 00 00 01 02 03 04")},
        {"rating keeps the counter", 3, false,
         [](TID3v2Frame& F) {
             F.SetPersonalPlayCounter("a@b", 5);
             F.SetRating("a@b", 1);
         },
         HexBytes("'a@b' 00 01 00 00 00 05")},
        {"counter 0 has no bytes", 3, false,
         [](TID3v2Frame& F) {
             F.SetRating("r", 7);
             F.SetPersonalPlayCounter("r", 0);
         },
         HexBytes("'r' 00 07")},
        {"private", 3, false,
         [&](TID3v2Frame& F) { F.SetPrivateFrame("owner", stream(HexBytes("00 01")).get()); },
         HexBytes("'owner' 00 00 01")},
        {"raw data", 3, false, [&](TID3v2Frame& F) { F.SetData(stream(HexBytes("01 02 03")).get()); },
         HexBytes("01 02 03")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // The content setters are applied whatever the frame's identifier, so one X id serves
        // every row of the version.
        TID3v2Frame frame(row.Version == 2 ? "XXX" : "XXXX", static_cast<std::uint8_t>(row.Version));
        frame.SetAlwaysWriteUnicode(row.AlwaysUnicode);
        row.Set(frame);
        EXPECT_EQ(Hex(frame.Data()), Hex(row.Content));
        EXPECT_EQ(frame.DataSize(), static_cast<std::uint32_t>(row.Content.size()));
        // The header's size field follows the content.
        const QByteArray written = WrittenFrame(frame);
        // Written length equal to header plus content shows the header's size field was rewritten
        // by the setter.
        EXPECT_EQ(written.size(), frame.Header().size() + row.Content.size());
    }
}

// One frame per version and unicode setting runs every setter and its getter in turn; each setter
// replaces the whole content left by the one before.
TEST(ID3v2FrameContent, GettersReadWhatSettersWrote)
{
    for (int version : {2, 3, 4}) {
        for (bool unicode : {false, true}) {
            SCOPED_TRACE(QStringLiteral("version %1 unicode %2").arg(version).arg(unicode).toStdString());
            const auto v = static_cast<std::uint8_t>(version);
            TID3v2Frame frame(version == 2 ? "XXX" : "XXXX", v);
            frame.SetAlwaysWriteUnicode(unicode);

            frame.SetUserText(QStringLiteral("Opis"), QStringLiteral("Wartość"));
            QString description;
            EXPECT_EQ(frame.GetUserText(description), QStringLiteral("Wartość"));
            EXPECT_EQ(description, QStringLiteral("Opis"));

            frame.SetCommentsLyrics("pol", QStringLiteral("Zażółć"), QStringLiteral("gęślą jaźń"));
            QByteArray language;
            EXPECT_EQ(frame.GetCommentsLyrics(language, description), QStringLiteral("gęślą jaźń"));
            EXPECT_EQ(language, QByteArray("pol"));
            EXPECT_EQ(description, QStringLiteral("Zażółć"));

            frame.SetUserdefinedURL(QStringLiteral("Strona"), "http://example.org/ ");
            // GetUserdefinedURL drops the trailing blank, while GetURL below returns it unchanged.
            EXPECT_EQ(frame.GetUserdefinedURL(description), QByteArray("http://example.org/"));
            EXPECT_EQ(description, QStringLiteral("Strona"));

            frame.SetURL("http://a/ ");
            EXPECT_EQ(frame.GetURL(), QByteArray("http://a/ "));

            QByteArray picture("\x89PNG\0\1\2", 7);
            QBuffer pictureIn(&picture);
            pictureIn.open(QIODevice::ReadOnly);
            frame.SetPicture("image/png", 3, unicode ? QStringLiteral("okładka") : QStringLiteral("cover"),
                             &pictureIn);
            QByteArray mime;
            std::uint8_t type = 0;
            QBuffer pictureOut;
            pictureOut.open(QIODevice::WriteOnly);
            // The "x" written first must survive: GetPicture appends the picture at the stream's
            // position.
            pictureOut.write("x");
            EXPECT_TRUE(frame.GetPicture(mime, type, description, &pictureOut));
            // A 2.2 frame hands back the three-letter format it stored, not the mime type it was
            // given.
            EXPECT_EQ(mime, version == 2 ? QByteArray("PNG") : QByteArray("image/png"));
            EXPECT_EQ(type, 3);
            EXPECT_EQ(description, unicode ? QStringLiteral("okładka") : QStringLiteral("cover"));
            EXPECT_EQ(pictureOut.data(), QByteArray("x") + picture);

            frame.SetRating("rater", 196);
            // Setting the counter after the rating must leave the rating 196 readable.
            frame.SetPersonalPlayCounter("rater", 77);
            QByteArray rater;
            EXPECT_EQ(frame.GetRating(rater), 196);
            EXPECT_EQ(rater, QByteArray("rater"));
            EXPECT_EQ(frame.GetPersonalPlayCounter(rater), 77u);

            QByteArray privateData("\0\1\2", 3);
            QBuffer privateIn(&privateData);
            privateIn.open(QIODevice::ReadOnly);
            frame.SetPrivateFrame("owner", &privateIn);
            QBuffer privateOut;
            privateOut.open(QIODevice::WriteOnly);
            QByteArray owner;
            EXPECT_TRUE(frame.GetPrivateFrame(owner, &privateOut));
            EXPECT_EQ(owner, QByteArray("owner"));
            EXPECT_EQ(privateOut.data(), privateData);
        }
    }
}

// Getters clear their out-parameters on short content, so the "stale" values are seen to be reset.
TEST(ID3v2FrameContent, GettersOnShortOrOddContents)
{
    QString description = QStringLiteral("stale");
    QByteArray bytes = "stale";
    // User texts need 3 bytes, comments 5, user URLs 2.
    EXPECT_EQ(ContentFrame(HexBytes("00 'A'"))->GetUserText(description), QString());
    EXPECT_EQ(description, QString());
    EXPECT_EQ(ContentFrame(HexBytes("00 'A' 00"))->GetUserText(description), QString());
    // "00 'eng'" is 4 bytes, one short of the 5 a comment needs, so even the language comes back
    // empty; with the fifth byte the language is filled.
    EXPECT_EQ(ContentFrame(HexBytes("00 'eng'"))->GetCommentsLyrics(bytes, description), QString());
    EXPECT_EQ(bytes, QByteArray());
    EXPECT_EQ(ContentFrame(HexBytes("00 'eng' 00"))->GetCommentsLyrics(bytes, description), QString());
    EXPECT_EQ(bytes, QByteArray("eng"));
    EXPECT_EQ(ContentFrame(HexBytes("00"))->GetUserdefinedURL(description), QByteArray());
    // A user text without a terminator has only a description.
    EXPECT_EQ(ContentFrame(HexBytes("00 'Desc'"))->GetUserText(description), QString());
    EXPECT_EQ(description, QStringLiteral("Desc"));
    // UTF-16 descriptions end at an aligned double zero.
    EXPECT_EQ(ContentFrame(HexBytes("01 FF FE 41 00 00 00 FF FE 42 00"))->GetUserText(description),
              QStringLiteral("B"));
    EXPECT_EQ(description, QStringLiteral("A"));

    // Preset to 9 so the failing reads below can be seen to write the type anyway.
    std::uint8_t type = 9;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // 2.3 pictures: no type byte, no picture bytes, too short.
    EXPECT_FALSE(
        ContentFrame(HexBytes("00 'image/png'"), 3, "APIC")->GetPicture(bytes, type, description, &out));
    // Only the picture bytes are missing here: false is returned, but format, type and description
    // are still filled.
    EXPECT_FALSE(ContentFrame(HexBytes("00 'png' 00 03 'd' 00"), 3, "APIC")
                     ->GetPicture(bytes, type, description, &out));
    EXPECT_EQ(bytes, QByteArray("png"));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(description, QStringLiteral("d"));
    // Four bytes fall short entirely, and format and type are cleared to empty and 0.
    EXPECT_FALSE(
        ContentFrame(HexBytes("00 'a' 00 03"), 3, "APIC")->GetPicture(bytes, type, description, &out));
    EXPECT_EQ(bytes, QByteArray());
    EXPECT_EQ(type, 0);
    // 2.2 pictures need 7 bytes.
    EXPECT_FALSE(
        ContentFrame(HexBytes("00 'PNG' 03 00"), 2, "PIC")->GetPicture(bytes, type, description, &out));
    EXPECT_TRUE(
        ContentFrame(HexBytes("00 'PNG' 03 00 'X'"), 2, "PIC")->GetPicture(bytes, type, description, &out));
    EXPECT_EQ(out.data(), QByteArray("X"));

    // Play counters need exactly four bytes behind the rating.
    EXPECT_EQ(ContentFrame(HexBytes("'r' 00 05 00 00 00 00 09"), 3, "POPM")->GetPersonalPlayCounter(bytes),
              0u);
    EXPECT_EQ(ContentFrame(HexBytes("'r' 00 05 00 00 01"), 3, "POPM")->GetPersonalPlayCounter(bytes), 0u);
    EXPECT_EQ(ContentFrame(HexBytes("'r' 00 05 00 00 01 00"), 3, "POPM")->GetPersonalPlayCounter(bytes),
              256u);
    // Without a rating byte the rating is 0, yet the address is still returned, even with no
    // terminator.
    EXPECT_EQ(ContentFrame(HexBytes("'r' 00"), 3, "POPM")->GetRating(bytes), 0);
    EXPECT_EQ(ContentFrame(HexBytes("'r'"), 3, "POPM")->GetRating(bytes), 0);
    EXPECT_EQ(bytes, QByteArray("r"));
    // Private frames need a data byte.
    EXPECT_FALSE(ContentFrame(HexBytes("'owner' 00"), 3, "PRIV")->GetPrivateFrame(bytes, &out));
    EXPECT_FALSE(ContentFrame(HexBytes("'owner'"), 3, "PRIV")->GetPrivateFrame(bytes, &out));
}

// SetText on an unparsable frame makes it parsable and clears the compression, encryption and
// indicator bits, but keeps the group byte. In 2.4, format 0x49 (grouping, compression, indicator)
// becomes 0x40 with group 07. In 2.3, 0x60 (encryption, grouping) becomes 0x20 with group 05. The
// 2.3 status bit 0x20 of the first row is cleared as well.
TEST(ID3v2FrameContent, NewContentMakesARawFrameOrdinary)
{
    struct TRow {
        const char* Name;
        int Version;
        QByteArray Stored;
        QByteArray Written;
        std::uint8_t GroupID;
    };
    const TRow rows[] = {
        {"2.3 compressed", 3, FrameBytes(3, "TIT2", HexBytes("00 00 00 09 78 9C"), 0x20, 0x80),
         HexBytes("'TIT2' 00 00 00 02 00 00 00 'A'"), 0},
        {"2.4 grouped and compressed", 4, FrameBytes(4, "TIT2", HexBytes("07 00 00 00 09 78 9C"), 0x00, 0x49),
         HexBytes("'TIT2' 00 00 00 03 00 40 07 00 'A'"), 7},
        {"2.3 grouped and encrypted", 3, FrameBytes(3, "TIT2", HexBytes("05 01 02"), 0x00, 0x60),
         HexBytes("'TIT2' 00 00 00 03 00 20 05 00 'A'"), 5},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        bool ok = false;
        auto frame = ReadFrame(row.Version, row.Stored, &ok);
        ASSERT_TRUE(ok);
        ASSERT_FALSE(frame->Parsable());
        frame->SetText(QStringLiteral("A"));
        EXPECT_TRUE(frame->Parsable());
        EXPECT_EQ(frame->GetText(), QStringLiteral("A"));
        EXPECT_EQ(frame->GroupID(), row.GroupID);
        EXPECT_EQ(Hex(WrittenFrame(*frame)), Hex(row.Written));
    }
    // Raw content set raw keeps the frame raw.
    bool ok = false;
    auto frame = ReadFrame(3, FrameBytes(3, "TIT2", HexBytes("01 02"), 0, 0x80), &ok);
    ASSERT_TRUE(ok);
    QByteArray raw = HexBytes("03 04");
    QBuffer rawStream(&raw);
    rawStream.open(QIODevice::ReadOnly);
    frame->SetData(&rawStream);
    EXPECT_FALSE(frame->Parsable());
    EXPECT_EQ(Hex(WrittenFrame(*frame)), Hex(HexBytes("'TIT2' 00 00 00 02 00 80 03 04")));
}

// On a raw frame every typed getter yields empty text, 0 or false and writes nothing to the
// stream. Only GetData hands out the stored bytes, here the zero-separated texts as they were.
TEST(ID3v2FrameContent, RawFramesYieldNothingButTheirData)
{
    bool ok = false;
    auto frame = ReadFrame(3, HexBytes("'TXXX' 00 00 00 06 00 80 00 'd' 00 'v' 00 00"), &ok);
    ASSERT_TRUE(ok);
    ASSERT_FALSE(frame->Parsable());
    QString description;
    QByteArray bytes;
    std::uint8_t type = 0;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(frame->GetText(), QString());
    EXPECT_EQ(frame->GetUserText(description), QString());
    EXPECT_EQ(frame->GetCommentsLyrics(bytes, description), QString());
    EXPECT_EQ(frame->GetURL(), QByteArray());
    EXPECT_FALSE(frame->GetPicture(bytes, type, description, &out));
    EXPECT_EQ(frame->GetRating(bytes), 0);
    EXPECT_FALSE(frame->GetPrivateFrame(bytes, &out));
    EXPECT_EQ(out.size(), 0);
    // GetData writes the stored content to out, even though every typed getter above refused.
    frame->GetData(&out);
    EXPECT_EQ(Hex(out.data()), Hex(HexBytes("00 'd' 00 'v' 00 00")));
}

// CutStreamAtPosition truncates at the current position, for an in-memory buffer and for a file
// alike; the file is checked both by its size and by reading it again from the start.
TEST(ID3v2Streams, CutStreamAtPosition)
{
    QBuffer buffer;
    buffer.setData("0123456789");
    buffer.open(QIODevice::ReadWrite);
    buffer.seek(4);
    CutStreamAtPosition(&buffer);
    EXPECT_EQ(buffer.data(), QByteArray("0123"));

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("0123456789");
    file.seek(6);
    CutStreamAtPosition(&file);
    EXPECT_EQ(file.size(), 6);
    file.seek(0);
    EXPECT_EQ(file.readAll(), QByteArray("012345"));
}

} // namespace
