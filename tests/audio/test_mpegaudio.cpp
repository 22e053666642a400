// MPEG stream analysis on byte-built streams: header test, frame lengths, the neighbour check,
// the middle-of-file retry, Xing and VBRI headers, bit rate, frames, duration, Valid, encoders.
#include "audio/MpegBuilder.h"
#include "audio/mpegaudio.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool Read(TMPEGaudio& AAudio, const QByteArray& AData)
{
    QBuffer buffer;
    buffer.setData(AData);
    buffer.open(QIODevice::ReadOnly);
    return AAudio.ReadFromDevice(buffer);
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo: 417 bytes without padding.
const THeader Mpeg1_128{3, 1, 9, 0, false, 1};
constexpr int Length128 = 417;

// The body filler never looks like a header, so a stream of frames is followed by plain bytes.
QByteArray Filler(qsizetype ASize)
{
    return QByteArray(ASize, 'U');
}

// ---------------------------------------------------------------------------------------------
// Header test and frame lengths

struct TLengthCase {
    const char* Name;
    THeader Header;
    int Length; // worked out by hand: whole part of coefficient x rate x 1000 / sample rate, + padding
    int BitRate;
    int SampleRate;
    const char* Version;
    const char* Layer;
    int SamplesPerFrame;
};

TEST(TMPEGaudio, FrameLengthsAcrossVersionsLayersAndPadding)
{
    const TLengthCase cases[] = {
        {"MPEG 1 L3 128k 44.1k: 417.96", {3, 1, 9, 0, false}, 417, 128, 44100, "MPEG 1", "Layer III", 1152},
        {"MPEG 1 L3 128k 44.1k padded", {3, 1, 9, 0, true}, 418, 128, 44100, "MPEG 1", "Layer III", 1152},
        {"MPEG 1 L3 320k 48k", {3, 1, 14, 1, false}, 960, 320, 48000, "MPEG 1", "Layer III", 1152},
        {"MPEG 1 L3 32k 32k", {3, 1, 1, 2, false}, 144, 32, 32000, "MPEG 1", "Layer III", 1152},
        {"MPEG 1 L2 384k 32k padded: the longest frame",
         {3, 2, 14, 2, true},
         1729,
         384,
         32000,
         "MPEG 1",
         "Layer II",
         1152},
        {"MPEG 1 L2 48k 44.1k", {3, 2, 2, 0, false}, 156, 48, 44100, "MPEG 1", "Layer II", 1152},
        {"MPEG 1 L1 448k 32k padded: 4 bytes",
         {3, 3, 14, 2, true},
         676,
         448,
         32000,
         "MPEG 1",
         "Layer I",
         384},
        // Layer I frames are whole 4-byte slots: 12 x 32000 / 44100 = 8.7 slots -> 32 bytes.
        {"MPEG 1 L1 32k 44.1k", {3, 3, 1, 0, false}, 32, 32, 44100, "MPEG 1", "Layer I", 384},
        {"MPEG 1 L1 32k 44.1k padded", {3, 3, 1, 0, true}, 36, 32, 44100, "MPEG 1", "Layer I", 384},
        {"MPEG 2 L3 8k 22.05k", {2, 1, 1, 0, false}, 26, 8, 22050, "MPEG 2", "Layer III", 576},
        {"MPEG 2 L3 160k 16k padded", {2, 1, 14, 2, true}, 721, 160, 16000, "MPEG 2", "Layer III", 576},
        {"MPEG 2 L2 160k 22.05k: 1152 samples",
         {2, 2, 14, 0, false},
         1044,
         160,
         22050,
         "MPEG 2",
         "Layer II",
         1152},
        {"MPEG 2 L2 32k 24k padded", {2, 2, 4, 1, true}, 193, 32, 24000, "MPEG 2", "Layer II", 1152},
        {"MPEG 2 L1 256k 24k padded: 384 samples",
         {2, 3, 14, 1, true},
         516,
         256,
         24000,
         "MPEG 2",
         "Layer I",
         384},
        {"MPEG 2 L1 144k 22.05k", {2, 3, 9, 0, false}, 312, 144, 22050, "MPEG 2", "Layer I", 384},
        {"MPEG 2.5 L3 8k 8k", {0, 1, 1, 2, false}, 72, 8, 8000, "MPEG 2.5", "Layer III", 576},
        {"MPEG 2.5 L3 64k 11.025k padded", {0, 1, 8, 0, true}, 418, 64, 11025, "MPEG 2.5", "Layer III", 576},
        {"MPEG 2.5 L3 160k 12k", {0, 1, 14, 1, false}, 960, 160, 12000, "MPEG 2.5", "Layer III", 576},
        {"MPEG 2.5 L1 32k 8k", {0, 3, 1, 2, false}, 192, 32, 8000, "MPEG 2.5", "Layer I", 384},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        TMPEGaudio audio;
        ASSERT_TRUE(Read(audio, FramesBytes(row.Header, row.Length, 3) + Filler(200)));
        ASSERT_TRUE(audio.Frame().Found);
        EXPECT_EQ(audio.Frame().Position, 0);
        EXPECT_EQ(audio.Frame().Size, row.Length);
        EXPECT_EQ(audio.FirstFrameSize(), row.Length);
        EXPECT_EQ(audio.BitRate(), row.BitRate);
        EXPECT_EQ(audio.SampleRate(), row.SampleRate);
        EXPECT_EQ(audio.Version(), row.Version);
        EXPECT_EQ(audio.Layer(), row.Layer);
        EXPECT_EQ(audio.SamplesPerFrame(), row.SamplesPerFrame);
        EXPECT_EQ(audio.Frame().PaddingBit, row.Header.Padding);
    }
}

TEST(TMPEGaudio, HeaderFieldsAndTexts)
{
    const struct {
        THeader Header;
        const char* Mode;
        const char* Emphasis;
    } cases[] = {
        {{3, 1, 9, 0, false, 0, false, false, false, 0}, "Stereo", "None"},
        {{3, 1, 9, 0, false, 1, true, true, false, 1}, "Joint Stereo", "50/15 ms"},
        {{3, 1, 9, 0, false, 2, false, false, true, 3}, "Dual Channel", "CCIT J.17"},
        {{3, 1, 9, 0, false, 3, true, true, true, 0}, "Mono", "None"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Mode);
        TMPEGaudio audio;
        // A Layer III frame of 128 kbit/s at 44100 Hz is 417 bytes in every channel mode.
        ASSERT_TRUE(Read(audio, FramesBytes(row.Header, Length128, 3) + Filler(200)));
        ASSERT_TRUE(audio.Frame().Found);
        EXPECT_EQ(audio.ChannelMode(), row.Mode);
        EXPECT_EQ(audio.Emphasis(), row.Emphasis);
        EXPECT_EQ(audio.Frame().ModeID, row.Header.Mode);
        EXPECT_EQ(audio.Frame().EmphasisID, row.Header.Emphasis);
        EXPECT_EQ(audio.Frame().ProtectionBit, row.Header.Crc);
        EXPECT_EQ(audio.Frame().CopyrightBit, row.Header.Copyright);
        EXPECT_EQ(audio.Frame().OriginalBit, row.Header.Original);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(audio.Frame().Data.data()), 4),
                  HeaderBytes(row.Header));
    }
}

TEST(TMPEGaudio, HeaderTestRejectsReservedAndFreeFormatValues)
{
    struct TBad {
        const char* Name;
        void (*Spoil)(QByteArray&);
    };
    const TBad cases[] = {
        {"first byte not FF", [](QByteArray& A) { A[0] = char(0xFE); }},
        {"sync bits of the second byte incomplete", [](QByteArray& A) { A[1] = char(A[1] & ~0x20); }},
        {"reserved version", [](QByteArray& A) { A[1] = char((A[1] & ~0x18) | 0x08); }},
        {"reserved layer", [](QByteArray& A) { A[1] = char(A[1] & ~0x06); }},
        {"free format bit rate", [](QByteArray& A) { A[2] = char(A[2] & 0x0F); }},
        {"bit rate index 15", [](QByteArray& A) { A[2] = char(A[2] | 0xF0); }},
        {"reserved sample rate", [](QByteArray& A) { A[2] = char(A[2] | 0x0C); }},
        {"reserved emphasis", [](QByteArray& A) { A[3] = char((A[3] & ~3) | 2); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        QByteArray bad = FrameBytes(Mpeg1_128, Length128);
        row.Spoil(bad);
        const QByteArray good = FrameBytes(Mpeg1_128, Length128);

        // As the candidate: skipped, and the next good pair is taken.
        TMPEGaudio audio;
        ASSERT_TRUE(Read(audio, bad + good + good + Filler(200)));
        ASSERT_TRUE(audio.Frame().Found);
        EXPECT_EQ(audio.Frame().Position, Length128);

        // As the neighbour: the frame before it has no neighbour, so it is skipped too.
        ASSERT_TRUE(Read(audio, good + bad + good + good + Filler(200)));
        ASSERT_TRUE(audio.Frame().Found);
        EXPECT_EQ(audio.Frame().Position, 2 * Length128);

        // As the only header of the file: no frame.
        ASSERT_TRUE(Read(audio, bad + bad + Filler(200)));
        EXPECT_FALSE(audio.Frame().Found);
        EXPECT_FALSE(audio.Valid());
    }
}

TEST(TMPEGaudio, NeighbourMustStandAtTheComputedLength)
{
    for (const int shift : {-1, 1}) {
        SCOPED_TRACE(shift);
        // The second header one byte early or late: no pair anywhere in the file.
        const QByteArray data =
            HeaderBytes(Mpeg1_128) + Filler(Length128 - 4 + shift) + HeaderBytes(Mpeg1_128) + Filler(600);
        TMPEGaudio audio;
        ASSERT_TRUE(Read(audio, data));
        EXPECT_FALSE(audio.Frame().Found);
    }
    // A lone header with nothing after it: no frame (bytes past the block count as zero).
    TMPEGaudio audio;
    ASSERT_TRUE(Read(audio, Filler(1000) + HeaderBytes(Mpeg1_128) + Filler(10)));
    EXPECT_FALSE(audio.Frame().Found);
}

TEST(TMPEGaudio, CandidatePositionsEndAt1729)
{
    for (const int junk : {0, 1, 1728, 1729, 1730}) {
        SCOPED_TRACE(junk);
        TMPEGaudio audio;
        ASSERT_TRUE(Read(audio, Filler(junk) + FramesBytes(Mpeg1_128, Length128, 5)));
        // Beyond 1729 the first block has no candidate; the block from the middle of the file
        // then finds the next frame.
        ASSERT_TRUE(audio.Frame().Found);
        EXPECT_EQ(audio.FirstFrameOffset(), junk <= 1729 ? junk : junk + Length128);
    }
}

// ---------------------------------------------------------------------------------------------
// Constant bit rate: frames and duration from the file size

TEST(TMPEGaudio, ConstantBitRateDurationFromFileSize)
{
    // 160 000 bytes of 128 kbit/s audio after a 1000-byte ID3v2 tag: 10 seconds, 383 whole frames.
    TMPEGaudio audio;
    ASSERT_TRUE(Read(audio, ID3v2Tag(3, 990) + CbrAudio(Mpeg1_128, Length128, 160000)));
    ASSERT_TRUE(audio.Valid());
    EXPECT_EQ(audio.ID3v2().Size(), 1000);
    EXPECT_EQ(audio.FileLength(), 161000);
    EXPECT_DOUBLE_EQ(audio.Duration(), 10.0);
    EXPECT_EQ(audio.Frames(), 383);
    EXPECT_EQ(audio.BitRate(), 128);
    EXPECT_FALSE(audio.VBR().Found);
    EXPECT_EQ(audio.FirstFrameOffset(), 1000);

    // 500 bytes of junk between tag and audio: the playing time starts at the first frame.
    ASSERT_TRUE(Read(audio, ID3v2Tag(3, 990) + Filler(500) + CbrAudio(Mpeg1_128, Length128, 160000)));
    ASSERT_TRUE(audio.Frame().Found);
    EXPECT_EQ(audio.Frame().Position, 500);
    EXPECT_EQ(audio.FirstFrameOffset(), 1500);
    EXPECT_DOUBLE_EQ(audio.Duration(), 10.0);

    // A trailing ID3v1 block is counted with the audio.
    ASSERT_TRUE(Read(audio, CbrAudio(Mpeg1_128, Length128, 160000) + ID3v1Block("T", "C", 0, 1, 0)));
    EXPECT_TRUE(audio.ID3v1().Exists());
    EXPECT_DOUBLE_EQ(audio.Duration(), 160128.0 * 8 / 128 / 1000);
}

TEST(TMPEGaudio, MiddleOfFileRetry)
{
    // 4000 bytes of junk, holding a lone header inside the first block, then 6000 bytes of
    // 128 kbit/s audio. The first block has no pair; the block from the middle (offset 5000)
    // finds the frame that starts at 4000 + 3 x 417 = 5251, that is at 251 within that block.
    QByteArray junk = Filler(4000);
    junk.replace(100, 4, HeaderBytes(Mpeg1_128));
    const QByteArray file = junk + CbrAudio(Mpeg1_128, Length128, 6000);
    TMPEGaudio audio;
    ASSERT_TRUE(Read(audio, file));
    ASSERT_TRUE(audio.Frame().Found);
    EXPECT_EQ(audio.Frame().Position, 251);
    EXPECT_EQ(audio.FirstFrameOffset(), 5251);
    // Position counts from the middle block, but the duration still subtracts only Position.
    EXPECT_DOUBLE_EQ(audio.Duration(), (10000.0 - 251) * 8 / 128 / 1000);
    EXPECT_EQ(audio.Frames(), (10000 - 251) / 417);

    // With an ID3v2 tag the middle is (file length - tag size) / 2 from the start of the file.
    const QByteArray tagged = ID3v2Tag(3, 990) + junk + CbrAudio(Mpeg1_128, Length128, 8000);
    ASSERT_TRUE(Read(audio, tagged));
    ASSERT_TRUE(audio.Frame().Found);
    // Middle 6000; frames start at 5000 and 5417, 5834, 6251 ...: 251 within the block.
    EXPECT_EQ(audio.FirstFrameOffset(), 6251);
    EXPECT_EQ(audio.Frame().Position, 251);

    // A first block shorter than 3458 bytes is not followed by a retry, so frames that start
    // beyond position 1729 of a short file are not found.
    ASSERT_TRUE(Read(audio, Filler(2000) + FramesBytes(Mpeg1_128, Length128, 3)));
    EXPECT_FALSE(audio.Frame().Found);
    // Neither block finds anything: read, but not valid.
    EXPECT_TRUE(Read(audio, Filler(20000)));
    EXPECT_FALSE(audio.Valid());
}

// ---------------------------------------------------------------------------------------------
// Xing and VBRI

struct TXingCase {
    const char* Name;
    THeader Header;
    int Length;
    int Offset;
    bool Found;
};

TEST(TMPEGaudio, XingHeaderOffsets)
{
    const TXingCase cases[] = {
        {"MPEG 1 stereo: 36", {3, 1, 9, 0, false, 0}, 417, 36, true},
        {"MPEG 1 joint stereo: 36", {3, 1, 9, 0, false, 1}, 417, 36, true},
        {"MPEG 1 dual channel: 36", {3, 1, 9, 0, false, 2}, 417, 36, true},
        {"MPEG 1 mono: 21", {3, 1, 9, 0, false, 3}, 417, 21, true},
        {"MPEG 2 stereo: 21", {2, 1, 9, 0, false, 0}, 261, 21, true},
        {"MPEG 2 mono: 13", {2, 1, 9, 0, false, 3}, 261, 13, true},
        {"MPEG 2.5 joint: 21", {0, 1, 8, 0, false, 1}, 417, 21, true},
        {"MPEG 2.5 mono: 13", {0, 1, 8, 0, false, 3}, 417, 13, true},
        // LAME writes its header after the checksum when the stream carries one.
        {"MPEG 1 mono with checksum: 23", {3, 1, 9, 0, false, 3, true}, 417, 23, true},
        {"MPEG 1 stereo with checksum: 38", {3, 1, 9, 0, false, 0, true}, 417, 38, true},
        {"MPEG 1 stereo at the mono offset", {3, 1, 9, 0, false, 0}, 417, 21, false},
        {"MPEG 1 mono at the stereo offset", {3, 1, 9, 0, false, 3}, 417, 36, false},
        {"MPEG 2 mono, no checksum, 2 bytes late", {2, 1, 9, 0, false, 3}, 261, 15, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        const QByteArray file = XingFrame(row.Header, row.Length, row.Offset, 383, 160000, 57, "LAME3.99r") +
                                FramesBytes(row.Header, row.Length, 3) + Filler(100);
        TMPEGaudio audio;
        ASSERT_TRUE(Read(audio, file));
        ASSERT_TRUE(audio.Frame().Found);
        EXPECT_TRUE(audio.Frame().Xing);
        EXPECT_EQ(audio.VBR().Found, row.Found);
        EXPECT_EQ(audio.HeaderFrame(), row.Found);
        if (!row.Found)
            continue;
        EXPECT_EQ(audio.VBR().ID, "Xing");
        EXPECT_EQ(audio.VBR().Frames, 383);
        EXPECT_EQ(audio.VBR().Bytes, 160000);
        EXPECT_EQ(audio.VBR().Scale, 57);
        EXPECT_EQ(audio.VBR().VendorID, "LAME3.99");
        EXPECT_EQ(audio.Frames(), 383);
        EXPECT_EQ(audio.Encoder(), "LAME 3.99");
    }
}

TEST(TMPEGaudio, XingDurationAndBitRate)
{
    const struct {
        const char* Name;
        THeader Header;
        int Length;
        int Offset;
        uint32_t Frames;
        uint32_t Bytes;
        double Duration;
        int BitRate;
    } cases[] = {
        // 144 x 383 x 8 / 44100 = 10.0049 s; (160000 / 383) x 44100 / 144 / 1000 = 127.94
        {"MPEG 1 44.1k", Mpeg1_128, 417, 36, 383, 160000, 10.00490, 128},
        // 72 x 100 x 8 / 22050 = 2.6122 s; 26.5 x 22050 / 72 / 1000 = 8.11
        {"MPEG 2 22.05k", {2, 1, 9, 0, false, 3}, 261, 13, 100, 2650, 2.61224, 8},
        // Halves go to even: 94.5 x 8000 / 72 / 1000 = 10.5 -> 10, 103.5 -> 11.5 -> 12
        {"half rounds down to even", {0, 1, 8, 2, false, 3}, 576, 13, 2, 189, 0.144, 10},
        {"half rounds up to even", {0, 1, 8, 2, false, 3}, 576, 13, 2, 207, 0.144, 12},
        // The padding of the header frame comes off the average: (95.5 - 1) x 8000 / 72 / 1000 = 10.5
        {"padding subtracted", {0, 1, 8, 2, true, 3}, 577, 13, 2, 191, 0.144, 10},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        const QByteArray file =
            XingFrame(row.Header, row.Length, row.Offset, row.Frames, row.Bytes, 0, "LAME3.99") +
            FramesBytes(row.Header, row.Length, 3);
        TMPEGaudio audio;
        ASSERT_TRUE(Read(audio, file));
        ASSERT_TRUE(audio.VBR().Found);
        EXPECT_NEAR(audio.Duration(), row.Duration, 0.00001);
        EXPECT_EQ(audio.BitRate(), row.BitRate);
    }
}

TEST(TMPEGaudio, XingFlagsSayWhichFieldsArePresent)
{
    // Frames only: no byte count, so the average rate comes from the audio on disk.
    const QByteArray audioFrames = FramesBytes(Mpeg1_128, Length128, 9);
    QByteArray file = XingFrame(Mpeg1_128, Length128, 36, 10, 0, 0, "", "Xing", 0x01) + audioFrames;
    TMPEGaudio audio;
    ASSERT_TRUE(Read(audio, file));
    ASSERT_TRUE(audio.VBR().Found);
    EXPECT_EQ(audio.VBR().Frames, 10);
    EXPECT_EQ(audio.VBR().Bytes, 0);
    EXPECT_NEAR(audio.Duration(), 1152.0 * 10 / 44100, 1e-9);
    // 4170 bytes / 10 frames x 44100 / 144 / 1000 = 127.7
    EXPECT_EQ(audio.BitRate(), 128);
    EXPECT_TRUE(audio.Valid());

    // Bytes only: no frame count, so the file is measured like a constant-bit-rate one.
    file = XingFrame(Mpeg1_128, Length128, 36, 0, 4170, 0, "", "Xing", 0x02) + audioFrames;
    ASSERT_TRUE(Read(audio, file));
    ASSERT_TRUE(audio.VBR().Found);
    EXPECT_EQ(audio.VBR().Frames, 0);
    EXPECT_EQ(audio.VBR().Bytes, 4170);
    EXPECT_DOUBLE_EQ(audio.Duration(), 4170.0 * 8 / 128 / 1000);
    EXPECT_EQ(audio.BitRate(), 128);

    // No table and no quality: the encoder string follows the byte count directly.
    file = XingFrame(Mpeg1_128, Length128, 36, 10, 4170, 99, "LAME3.98", "Xing", 0x03) + audioFrames;
    ASSERT_TRUE(Read(audio, file));
    EXPECT_EQ(audio.VBR().Scale, 0);
    EXPECT_EQ(audio.VBR().VendorID, "LAME3.98");
    EXPECT_EQ(audio.Encoder(), "LAME 3.98");
}

TEST(TMPEGaudio, InfoHeaderMarksTheFrameButMeasuresBySize)
{
    const QByteArray file = XingFrame(Mpeg1_128, Length128, 36, 9, 4170, 0, "LAME3.100", "Info") +
                            FramesBytes(Mpeg1_128, Length128, 9);
    TMPEGaudio audio;
    ASSERT_TRUE(Read(audio, file));
    ASSERT_TRUE(audio.Frame().Found);
    EXPECT_FALSE(audio.VBR().Found);
    EXPECT_TRUE(audio.HeaderFrame());
    EXPECT_EQ(audio.Frames(), 10);
    EXPECT_DOUBLE_EQ(audio.Duration(), 4170.0 * 8 / 128 / 1000);
}

TEST(TMPEGaudio, VbriHeader)
{
    const struct {
        const char* Name;
        THeader Header;
        int Length;
        int Offset;
    } cases[] = {
        {"MPEG 1 stereo at 36", {3, 1, 9, 0, false, 0}, 417, 36},
        // The Fraunhofer encoder keeps 36 in every mode; the Xing offset is tried as well.
        {"MPEG 1 mono at 36", {3, 1, 9, 0, false, 3}, 417, 36},
        {"MPEG 1 mono at the Xing offset", {3, 1, 9, 0, false, 3}, 417, 21},
        {"MPEG 2 mono at 36", {2, 1, 9, 0, false, 3}, 261, 36},
        {"MPEG 2 mono at the Xing offset", {2, 1, 9, 0, false, 3}, 261, 13},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        const QByteArray file = VbriFrame(row.Header, row.Length, row.Offset, 383, 160000, 80) +
                                FramesBytes(row.Header, row.Length, 3) + Filler(100);
        TMPEGaudio audio;
        ASSERT_TRUE(Read(audio, file));
        ASSERT_TRUE(audio.VBR().Found);
        EXPECT_TRUE(audio.HeaderFrame());
        EXPECT_EQ(audio.VBR().ID, "VBRI");
        EXPECT_EQ(audio.VBR().Frames, 383);
        EXPECT_EQ(audio.VBR().Bytes, 160000);
        EXPECT_EQ(audio.VBR().Scale, 80);
        EXPECT_TRUE(audio.VBR().VendorID.isEmpty());
        EXPECT_EQ(audio.EncoderID(), 2);
        EXPECT_EQ(audio.Encoder(), "FhG");
        EXPECT_EQ(audio.Frames(), 383);
    }
}

// ---------------------------------------------------------------------------------------------
// Valid

TEST(TMPEGaudio, ValidBounds)
{
    // MPEG 2.5 Layer III, 8 kbit/s at 8000 Hz: 72-byte frames; a 40-byte tag makes the file long
    // enough for the ID3v1 reader. A 72-byte frame is too short for a Xing header, so the header
    // frame of the low-rate VBR row is a 64 kbit/s one of 576 bytes.
    const THeader low{0, 1, 1, 2, false, 3};
    const THeader lowXing{0, 1, 8, 2, false, 3};
    const struct {
        const char* Name;
        QByteArray File;
        bool Valid;
    } cases[] = {
        {"8 kbit/s, 0.1 s", ID3v2Tag(3, 30) + CbrAudio(low, 72, 100), true},
        {"8 kbit/s, 0.09 s", ID3v2Tag(3, 30) + CbrAudio(low, 72, 90), false},
        // 1462.857 bytes per frame x 44100 / 144 / 1000 = 448.0 kbit/s
        {"448 kbit/s",
         XingFrame(Mpeg1_128, Length128, 36, 1000, 1462857, 0, "") + FramesBytes(Mpeg1_128, 417, 2), true},
        // 1466.122 -> 449.0 kbit/s
        {"449 kbit/s",
         XingFrame(Mpeg1_128, Length128, 36, 1000, 1466122, 0, "") + FramesBytes(Mpeg1_128, 417, 2), false},
        // 26.5 x 8000 / 72 / 1000 = 2.94 -> 3 kbit/s
        {"average below 8 kbit/s", XingFrame(lowXing, 576, 13, 1000, 26500, 0, "") + FramesBytes(low, 72, 2),
         false},
        {"no frame", Filler(5000), false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        TMPEGaudio audio;
        ASSERT_TRUE(Read(audio, row.File));
        EXPECT_EQ(audio.Valid(), row.Valid);
    }
}

// ---------------------------------------------------------------------------------------------
// Encoder rules

TEST(TMPEGaudio, ConstantBitRateEncoderRules)
{
    // 192 kbit/s keeps the Blade rule out of the way unless a row asks for it.
    const struct {
        const char* Name;
        THeader Header;
        int Length;
        bool ZeroSideInfo;
        QByteArray Tail;
        const char* Encoder;
    } cases[] = {
        {"nothing applies: FhG", {3, 1, 11, 0, false, 1}, 626, false, "", "FhG"},
        {"original and checksum: LAME", {3, 1, 11, 0, false, 1, true, false, true}, 626, false, "", "LAME"},
        {"128 kbit/s stereo: Blade", {3, 1, 9, 0, false, 0}, 417, false, "", "Blade"},
        {"160 kbit/s stereo: Blade", {3, 1, 10, 0, false, 0}, 522, false, "", "Blade"},
        {"192 kbit/s stereo: FhG", {3, 1, 11, 0, false, 0}, 626, false, "", "FhG"},
        {"copyright and original, no checksum: Xing",
         {3, 1, 11, 0, false, 1, false, true, true},
         626,
         false,
         "",
         "Xing"},
        {"empty side information and original: Xing",
         {3, 1, 11, 0, false, 1, false, false, true},
         626,
         true,
         "",
         "Xing"},
        {"empty side information alone: FhG", {3, 1, 11, 0, false, 1}, 626, true, "", "FhG"},
        {"dual channel and checksum: Shine", {3, 1, 11, 0, false, 2, true}, 626, false, "", "Shine"},
        {"dual channel, checksum and original: Shine",
         {3, 1, 11, 0, false, 2, true, false, true},
         626,
         false,
         "",
         "Shine"},
        {"LAME with version at the end", {3, 1, 9, 0, false, 0}, 417, false, "LAME3.97UUUU", "LAME 3.97"},
        {"LAME without version", {3, 1, 11, 0, false, 1}, 626, false, "LAMEx.yzUUUU", "LAME"},
        {"GOGO at the end", {3, 1, 11, 0, false, 2, true}, 626, false, "GOGOUUUU", "GoGo"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        QByteArray first = FrameBytes(row.Header, row.Length);
        if (row.ZeroSideInfo)
            first.replace(4, 6, QByteArray(6, '\0'));
        QByteArray file = first + FramesBytes(row.Header, row.Length, 9);
        file.replace(file.size() - row.Tail.size() - 50, row.Tail.size(), row.Tail);
        TMPEGaudio audio;
        ASSERT_TRUE(Read(audio, file));
        ASSERT_TRUE(audio.Frame().Found);
        EXPECT_FALSE(audio.VBR().Found);
        EXPECT_EQ(audio.Encoder(), row.Encoder);
    }
}

TEST(TMPEGaudio, EncoderStringSearchReachesTwoFramesBack)
{
    // The block ends at the end of the audio; "LAME" is looked for in its last 2 x 417 + 8 bytes.
    const struct {
        const char* Name;
        qsizetype FromEnd; // where "LAME" starts, counted back from the end of the audio
        bool WithID3v1;
        const char* Encoder;
    } cases[] = {
        {"last possible place", 8, false, "LAME 3.90"},
        {"too close to the end", 7, false, "Blade"},
        {"farthest place", 8 + 2 * 417, false, "LAME 3.90"},
        {"one byte too far", 9 + 2 * 417, false, "Blade"},
        {"before an ID3v1 block", 8, true, "LAME 3.90"},
    };
    const THeader stereo{3, 1, 9, 0, false, 0};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        QByteArray file = FramesBytes(stereo, Length128, 12);
        const QByteArray mark = QByteArray("LAME3.90").left(int(std::min<qsizetype>(8, row.FromEnd)));
        file.replace(file.size() - row.FromEnd, mark.size(), mark);
        if (row.WithID3v1)
            file += ID3v1Block("T", "C", 0, 1, 0);
        TMPEGaudio mpeg;
        ASSERT_TRUE(Read(mpeg, file));
        EXPECT_EQ(mpeg.Encoder(), row.Encoder);
    }
}

TEST(TMPEGaudio, VariableBitRateEncoderRules)
{
    const struct {
        const char* Name;
        QByteArray Vendor;
        const char* Encoder;
    } cases[] = {
        {"LAME", "LAME3.99", "LAME 3.99"},
        {"LAME without version pattern", "LAMEr3.9", "LAME"},
        {"GOGO", "GOGO1.0 ", "GoGo"},
        {"MPGE", "MPGE1234", "GoGo"},
        {"anything else in a Xing header", "Lavf58.2", "Xing"},
        {"no vendor", "", "Xing"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        TMPEGaudio audio;
        ASSERT_TRUE(Read(audio, XingFrame(Mpeg1_128, Length128, 36, 100, 41700, 0, row.Vendor) +
                                    FramesBytes(Mpeg1_128, Length128, 3)));
        ASSERT_TRUE(audio.VBR().Found);
        EXPECT_EQ(audio.Encoder(), row.Encoder);
    }
}

// ---------------------------------------------------------------------------------------------
// Short files, failures and the reset state

TEST(TMPEGaudio, ConstantBitRateFileShorterThanTheTailBlockIsMeasured)
{
    // Single words at low bit rates: MPEG 2 Layer III, 16 kbit/s at 22050 Hz, 52-byte frames.
    const THeader word{2, 1, 2, 0, false, 3};
    const struct {
        const char* Name;
        QByteArray File;
        double Duration;
        const char* Encoder;
    } cases[] = {
        {"2000 bytes", CbrAudio(word, 52, 2000), 1.0, "FhG"},
        {"3457 bytes", CbrAudio(word, 52, 3457), 3457.0 * 8 / 16 / 1000, "FhG"},
        {"3500 bytes with an ID3v1 block", CbrAudio(word, 52, 3372) + ID3v1Block("T", "C", 0, 1, 0),
         3500.0 * 8 / 16 / 1000, "FhG"},
        {"600 bytes after a 300-byte tag", ID3v2Tag(3, 290) + CbrAudio(word, 52, 600), 0.3, "FhG"},
        {"LAME string near the end", CbrAudio(word, 52, 1992) + "LAME3.98", 1.0, "LAME 3.98"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        TMPEGaudio audio;
        ASSERT_TRUE(Read(audio, row.File));
        EXPECT_TRUE(audio.Valid());
        EXPECT_DOUBLE_EQ(audio.Duration(), row.Duration);
        EXPECT_EQ(audio.Encoder(), row.Encoder);
    }
}

void ExpectResetState(const TMPEGaudio& AAudio)
{
    EXPECT_FALSE(AAudio.Frame().Found);
    EXPECT_FALSE(AAudio.VBR().Found);
    EXPECT_FALSE(AAudio.Valid());
    EXPECT_EQ(AAudio.FileLength(), 0);
    EXPECT_EQ(AAudio.Version(), "MPEG ?");
    EXPECT_EQ(AAudio.Layer(), "Layer ?");
    EXPECT_EQ(AAudio.ChannelMode(), "Unknown");
    EXPECT_EQ(AAudio.Emphasis(), "Unknown");
    EXPECT_EQ(AAudio.BitRate(), 0);
    EXPECT_EQ(AAudio.SampleRate(), 0);
    EXPECT_EQ(AAudio.Frames(), 0);
    EXPECT_EQ(AAudio.Duration(), 0);
    EXPECT_EQ(AAudio.EncoderID(), 0);
    EXPECT_EQ(AAudio.Encoder(), "Unknown");
    EXPECT_FALSE(AAudio.ID3v1().Exists());
    EXPECT_FALSE(AAudio.ID3v2().Exists());
    EXPECT_EQ(AAudio.FirstFrameOffset(), -1);
    EXPECT_EQ(AAudio.JoinedDuration(), 0);
    EXPECT_FALSE(AAudio.HeaderFrame());
}

TEST(TMPEGaudio, FailuresAnswerFalseOrNotValidAndLeaveTheResetState)
{
    QTemporaryDir dir;
    const auto file = [&](const char* AName, const QByteArray& AData) {
        const QString name = dir.filePath(QString::fromLatin1(AName));
        WriteFileBytes(name, AData);
        return name;
    };
    const QByteArray good = FramesBytes(Mpeg1_128, Length128, 20);
    const struct {
        const char* Name;
        QString FileName;
        bool Read;
    } cases[] = {
        {"missing file", dir.filePath("missing.mp3"), false},
        {"directory", dir.path(), false},
        {"empty file", file("empty.mp3", QByteArray()), false},
        {"127 bytes", file("short.mp3", good.left(127)), false},
        {"no frame", file("zeros.mp3", QByteArray(5000, '\0')), true},
        {"tags but no frame",
         file("tags.mp3", ID3v2Tag(3, 100) + Filler(400) + ID3v1Block("T", "C", 0, 1, 0)), true},
        {"a tag that claims the whole file", file("tagonly.mp3", ID3v2Tag(3, 4000, good)), true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        TMPEGaudio audio;
        // Reused after a good file: every read starts from the reset state.
        ASSERT_TRUE(audio.ReadFromFile(file("good.mp3", good)));
        ASSERT_TRUE(audio.Valid());
        EXPECT_EQ(audio.ReadFromFile(row.FileName), row.Read);
        ExpectResetState(audio);
    }
    TMPEGaudio fresh;
    ExpectResetState(fresh);
    QBuffer closed;
    EXPECT_FALSE(fresh.ReadFromDevice(closed));
}

// ---------------------------------------------------------------------------------------------
// What the joining caller reads

TEST(TMPEGaudio, PlacementInAJoin)
{
    const QByteArray id3v1 = ID3v1Block("T", "C", 0, 1, 0);
    const struct {
        const char* Name;
        QByteArray File;
        qint64 FirstFrame;
        qint64 AudioSize;
        bool HeaderFrame;
        double Joined; // seconds worked out by hand
    } cases[] = {
        // 4170 bytes at 128 kbit/s = 0.260625 s; the ID3v1 block plays nothing.
        {"CBR", FramesBytes(Mpeg1_128, 417, 10), 0, 4170, false, 0.260625},
        {"CBR with both tags", ID3v2Tag(3, 90) + FramesBytes(Mpeg1_128, 417, 10) + id3v1, 100, 4170, false,
         0.260625},
        // The Info frame is decoded as one more frame in a join: 11 x 417 bytes.
        {"CBR with Info frame",
         XingFrame(Mpeg1_128, 417, 36, 10, 4170, 0, "LAME3.100", "Info") + FramesBytes(Mpeg1_128, 417, 10), 0,
         4587, true, 4587.0 * 8 / 128000},
        // 10 frames of 1152 samples plus the silent header frame.
        {"Xing",
         XingFrame(Mpeg1_128, 417, 36, 10, 4170, 0, "LAME3.99") + FramesBytes(Mpeg1_128, 417, 10) + id3v1, 0,
         4587, true, 11 * 1152.0 / 44100},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        TMPEGaudio audio;
        ASSERT_TRUE(Read(audio, row.File));
        ASSERT_TRUE(audio.Valid());
        EXPECT_EQ(audio.FirstFrameOffset(), row.FirstFrame);
        EXPECT_EQ(audio.FirstFrameSize(), 417);
        EXPECT_EQ(audio.AudioSize(), row.AudioSize);
        EXPECT_EQ(audio.AudioEnd(), row.FirstFrame + row.AudioSize);
        EXPECT_EQ(audio.HeaderFrame(), row.HeaderFrame);
        EXPECT_EQ(audio.SamplesPerFrame(), 1152);
        EXPECT_NEAR(audio.JoinedDuration(), row.Joined, 1e-9);
    }
}

} // namespace
