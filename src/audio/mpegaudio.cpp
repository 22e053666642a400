#include "audio/mpegaudio.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cmath>

namespace {

// ---------------------------------------------------------------------------------------------
// Reading helpers: every read goes through these, so a failing device only ever gives false.

// Reads up to ALength bytes at AOffset; answers false when positioning or reading fails. A short
// answer (end of file) is not a failure.
bool ReadAt(QIODevice& ADevice, qint64 AOffset, qint64 ALength, QByteArray& AData)
{
    AData.clear();
    if (AOffset < 0 || ALength < 0 || !ADevice.seek(AOffset))
        return false;
    AData.resize(ALength);
    qint64 done = 0;
    while (done < ALength) {
        const qint64 got = ADevice.read(AData.data() + done, ALength - done);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += got;
    }
    AData.truncate(done);
    return true;
}

bool IsRandomAccessReadable(const QIODevice& ADevice)
{
    return ADevice.isOpen() && ADevice.isReadable() && !ADevice.isSequential();
}

uint8_t ByteAt(const QByteArray& AData, qint64 AIndex)
{
    // Bytes outside the block count as zero.
    if (AIndex < 0 || AIndex >= AData.size())
        return 0;
    return static_cast<uint8_t>(AData.at(AIndex));
}

int32_t BigEndian32(const QByteArray& AData, qint64 AIndex)
{
    const uint32_t value = (uint32_t(ByteAt(AData, AIndex)) << 24) |
                           (uint32_t(ByteAt(AData, AIndex + 1)) << 16) |
                           (uint32_t(ByteAt(AData, AIndex + 2)) << 8) | uint32_t(ByteAt(AData, AIndex + 3));
    return static_cast<int32_t>(value);
}

bool BytesEqual(const QByteArray& AData, qint64 AIndex, const char* AText)
{
    for (qint64 i = 0; AText[i] != 0; ++i)
        if (ByteAt(AData, AIndex + i) != static_cast<uint8_t>(AText[i]))
            return false;
    return true;
}

// 8-bit tag text: taken byte for byte (Latin-1), so no byte is lost or altered.
QString Text8(const QByteArray& ABytes)
{
    return QString::fromLatin1(ABytes);
}

QString TrimRight(const QString& AText)
{
    qsizetype end = AText.size();
    while (end > 0 && AText.at(end - 1).unicode() <= 32)
        --end;
    return AText.left(end);
}

QString Trim(const QString& AText)
{
    qsizetype start = 0;
    while (start < AText.size() && AText.at(start).unicode() <= 32)
        ++start;
    return TrimRight(AText.mid(start));
}

// Everything up to and including the first zero character removed (all of it kept when there
// is no zero).
QString AfterFirstZero(const QString& AText)
{
    const qsizetype zero = AText.indexOf(QChar(0));
    return zero < 0 ? AText : AText.mid(zero + 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Genre list

const QStringList& ID3v1Genres()
{
    static const QStringList genres = {
        "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
        "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
        "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop",
        "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game",
        "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative",
        "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial",
        "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta",
        "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
        "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka",
        "Retro", "Musical", "Rock & Roll", "Hard Rock",
        // Winamp's extension
        "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
        "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock",
        "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson",
        "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire",
        "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul",
        "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa",
        "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk",
        "Beat", "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian",
        "Christian Rock", "Merengue", "Salsa", "Trash Metal", "Anime", "JPop", "Synthpop"};
    return genres;
}

// ---------------------------------------------------------------------------------------------
// TID3v1

TID3v1::TID3v1()
{
    ResetData();
}

void TID3v1::ResetData()
{
    FExists = false;
    FVersionID = 1;
    FTitle.clear();
    FArtist.clear();
    FAlbum.clear();
    FYear.clear();
    FComment.clear();
    FTrack = 0;
    FGenreID = 255;
}

QString TID3v1::Genre() const
{
    const QStringList& genres = ID3v1Genres();
    return FGenreID < genres.size() ? genres.at(FGenreID) : QString();
}

bool TID3v1::ReadFromFile(const QString& AFileName)
{
    ResetData();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ReadFromDevice(file);
}

bool TID3v1::ReadFromDevice(QIODevice& ADevice)
{
    ResetData();
    if (!IsRandomAccessReadable(ADevice))
        return false;
    const qint64 size = ADevice.size();
    QByteArray block;
    if (size < 128 || !ReadAt(ADevice, size - 128, 128, block) || block.size() != 128)
        return false;
    if (!block.startsWith("TAG"))
        return true;

    FExists = true;
    const uint8_t b125 = ByteAt(block, 125);
    const uint8_t b126 = ByteAt(block, 126);
    FVersionID = ((b125 == 0 && b126 != 0) || (b125 == 32 && b126 != 32)) ? 2 : 1;
    FTitle = TrimRight(Text8(block.mid(3, 30)));
    FArtist = TrimRight(Text8(block.mid(33, 30)));
    FAlbum = TrimRight(Text8(block.mid(63, 30)));
    FYear = TrimRight(Text8(block.mid(93, 4)));
    if (FVersionID == 2) {
        FComment = TrimRight(Text8(block.mid(97, 28)));
        FTrack = b126;
    } else
        FComment = TrimRight(Text8(block.mid(97, 30)));
    FGenreID = ByteAt(block, 127);
    return true;
}

// ---------------------------------------------------------------------------------------------
// TID3v2

namespace {

// The ID3v2.3 text frames the reader takes, in the order of TagInfo::Frame.
constexpr std::array<const char*, 12> FrameIDs = {"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON",
                                                  "COMM", "TCOM", "TENC", "TCOP", "TLAN", "WXXX"};
// Frame data beyond this is not needed for any of the texts.
constexpr qint64 MaxFrameText = 500;

struct TagInfo {
    QByteArray ID;
    uint8_t Version = 0;
    uint8_t Revision = 0;
    uint8_t Flags = 0;
    std::array<uint8_t, 4> Size{};
    qint64 FileSize = 0;
    std::array<QString, 12> Frame;
};

void ReadFramesV23(QIODevice& ADevice, qint64 ATagSize, TagInfo& ATag)
{
    // Any read error ends the walk quietly; the frames read so far stay.
    qint64 position = 10;
    QByteArray header;
    QByteArray data;
    while (position < ATagSize && position < ATag.FileSize) {
        if (!ReadAt(ADevice, position, 10, header) || header.size() < 10)
            return;
        const uint8_t first = ByteAt(header, 0);
        if (first < 'A' || first > 'Z')
            return;
        const qint64 dataSize = static_cast<uint32_t>(BigEndian32(header, 4));
        if (!ReadAt(ADevice, position + 10, std::min(dataSize, MaxFrameText), data))
            return;
        const QByteArray id = header.left(4);
        for (size_t i = 0; i < FrameIDs.size(); ++i)
            if (id == FrameIDs[i])
                ATag.Frame[i] = Text8(data);
        position += 10 + dataSize;
    }
}

} // namespace

TID3v2::TID3v2()
{
    ResetData();
}

void TID3v2::ResetData()
{
    FExists = false;
    FVersionID = 0;
    FSize = 0;
    FTitle.clear();
    FArtist.clear();
    FAlbum.clear();
    FTrack = 0;
    FYear.clear();
    FGenre.clear();
    FComment.clear();
    FComposer.clear();
    FEncoder.clear();
    FCopyright.clear();
    FLanguage.clear();
    FLink.clear();
}

bool TID3v2::ReadFromFile(const QString& AFileName)
{
    ResetData();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ReadFromDevice(file);
}

bool TID3v2::ReadFromDevice(QIODevice& ADevice)
{
    ResetData();
    if (!IsRandomAccessReadable(ADevice))
        return false;
    TagInfo tag;
    tag.FileSize = ADevice.size();
    QByteArray header;
    if (!ReadAt(ADevice, 0, 10, header) || header.size() < 10)
        return false;
    tag.ID = header.left(3);
    tag.Version = ByteAt(header, 3);
    tag.Revision = ByteAt(header, 4);
    tag.Flags = ByteAt(header, 5);
    for (int i = 0; i < 4; ++i)
        tag.Size[i] = ByteAt(header, 6 + i);
    if (tag.ID != "ID3")
        return true;

    FExists = true;
    FVersionID = tag.Version;
    // The size bytes are taken as they stand: a top bit that a sync-safe integer never sets
    // makes the size too large for the file, and the size then counts as 0.
    FSize = qint64(tag.Size[0]) * 2097152 + qint64(tag.Size[1]) * 16384 + qint64(tag.Size[2]) * 128 +
            qint64(tag.Size[3]) + 10;
    if (FSize > tag.FileSize)
        FSize = 0;
    if (FVersionID != 3 || FSize <= 0)
        return true;

    ReadFramesV23(ADevice, FSize, tag);
    FTitle = Trim(tag.Frame[0]);
    FArtist = Trim(tag.Frame[1]);
    FAlbum = Trim(tag.Frame[2]);
    {
        const QString track = Trim(tag.Frame[3]);
        const qsizetype slash = track.indexOf(QLatin1Char('/'));
        bool ok = false;
        const int number = (slash < 0 ? track : track.left(slash)).toInt(&ok);
        FTrack = ok ? static_cast<uint8_t>(number) : 0;
    }
    FYear = Trim(tag.Frame[4]);
    {
        QString genre = Trim(tag.Frame[5]);
        const qsizetype bracket = genre.lastIndexOf(QLatin1Char(')'));
        if (bracket >= 0)
            genre = genre.mid(bracket + 1);
        FGenre = genre;
    }
    // COMM: encoding byte and language, then a short description ended by a zero.
    FComment = Trim(AfterFirstZero(tag.Frame[6].mid(4)));
    FComposer = Trim(tag.Frame[7]);
    FEncoder = Trim(tag.Frame[8]);
    FCopyright = Trim(tag.Frame[9]);
    FLanguage = Trim(tag.Frame[10]);
    // WXXX: encoding byte, then a description ended by a zero, then the address.
    FLink = Trim(AfterFirstZero(tag.Frame[11].mid(1)));
    return true;
}

// ---------------------------------------------------------------------------------------------
// TMPEGaudio: tables

namespace {

const char* const VersionTexts[4] = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
const char* const LayerTexts[4] = {"Layer ?", "Layer III", "Layer II", "Layer I"};
const char* const ModeTexts[5] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown"};
const char* const EmphasisTexts[4] = {"None", "50/15 ms", "Unknown", "CCIT J.17"};
const char* const EncoderTexts[7] = {"Unknown", "Xing", "FhG", "LAME", "Blade", "GoGo", "Shine"};

// kbit/s by [version][layer][index]; MPEG 2 and 2.5 share the lower-sampling-frequency rows.
constexpr uint16_t BitRates[4][4][16] = {
    // MPEG 2.5
    {{0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}},
    // reserved
    {{0}, {0}, {0}, {0}},
    // MPEG 2
    {{0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}},
    // MPEG 1
    {{0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}},
};

constexpr uint16_t SampleRates[4][4] = {
    {11025, 12000, 8000, 0}, {0, 0, 0, 0}, {22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};

// Samples per frame divided by 8, by [version][layer]. Layers I and II keep their 384 and 1152
// samples per frame in every version; only Layer III halves its frame at the lower sampling
// frequencies.
constexpr int Coefficients[4][4] = {{0, 72, 144, 48}, {0, 0, 0, 0}, {0, 72, 144, 48}, {0, 144, 144, 48}};

} // namespace

// The neighbour and the candidate itself pass this test; free format (index 0) is not taken.
bool IsFrameHeader(const QByteArray& ABlock, qint64 AIndex)
{
    const uint8_t b0 = ByteAt(ABlock, AIndex);
    const uint8_t b1 = ByteAt(ABlock, AIndex + 1);
    const uint8_t b2 = ByteAt(ABlock, AIndex + 2);
    const uint8_t b3 = ByteAt(ABlock, AIndex + 3);
    if (b0 != 0xFF || (b1 & 0xE0) != 0xE0)
        return false;
    const int version = (b1 >> 3) & 3;
    const int layer = (b1 >> 1) & 3;
    const int bitRate = b2 >> 4;
    const int sampleRate = (b2 >> 2) & 3;
    const int emphasis = b3 & 3;
    return version != 1 && layer != 0 && bitRate != 15 && bitRate != 0 && sampleRate != 3 && emphasis != 2;
}

FrameData DecodeHeader(const QByteArray& ABlock, qint64 AIndex)
{
    FrameData frame;
    for (int i = 0; i < 4; ++i)
        frame.Data[i] = ByteAt(ABlock, AIndex + i);
    const uint8_t b1 = frame.Data[1];
    const uint8_t b2 = frame.Data[2];
    const uint8_t b3 = frame.Data[3];
    frame.VersionID = (b1 >> 3) & 3;
    frame.LayerID = (b1 >> 1) & 3;
    frame.ProtectionBit = (b1 & 1) == 0;
    frame.BitRateID = b2 >> 4;
    frame.SampleRateID = (b2 >> 2) & 3;
    frame.PaddingBit = (b2 & 2) != 0;
    frame.PrivateBit = (b2 & 1) != 0;
    frame.ModeID = b3 >> 6;
    frame.ModeExtensionID = (b3 >> 4) & 3;
    frame.CopyrightBit = (b3 & 8) != 0;
    frame.OriginalBit = (b3 & 4) != 0;
    frame.EmphasisID = b3 & 3;
    return frame;
}

int CoefficientOf(const FrameData& AFrame)
{
    return Coefficients[AFrame.VersionID & 3][AFrame.LayerID & 3];
}

int PaddingOf(const FrameData& AFrame)
{
    if (!AFrame.PaddingBit)
        return 0;
    return AFrame.LayerID == 3 ? 4 : 1;
}

uint16_t BitRateOf(const FrameData& AFrame)
{
    return BitRates[AFrame.VersionID & 3][AFrame.LayerID & 3][AFrame.BitRateID & 15];
}

uint16_t SampleRateOf(const FrameData& AFrame)
{
    return SampleRates[AFrame.VersionID & 3][AFrame.SampleRateID & 3];
}

int FrameLengthOf(const FrameData& AFrame)
{
    const int sampleRate = SampleRateOf(AFrame);
    if (sampleRate == 0)
        return 0;
    // Layer I counts its frame in 4-byte slots, so the whole part is taken of the slot count.
    if (AFrame.LayerID == 3)
        return static_cast<int>(qint64(12) * BitRateOf(AFrame) * 1000 / sampleRate) * 4 + PaddingOf(AFrame);
    return static_cast<int>(qint64(CoefficientOf(AFrame)) * BitRateOf(AFrame) * 1000 / sampleRate) +
           PaddingOf(AFrame);
}

// Where a Xing header would stand: after the Layer III side information.
int VBRHeaderOffset(const FrameData& AFrame)
{
    const bool mono = AFrame.ModeID == 3;
    if (AFrame.VersionID == 3)
        return mono ? 21 : 36;
    return mono ? 13 : 21;
}

namespace {

// The Fraunhofer encoder always puts its VBRI header 32 bytes after the 4-byte frame header.
constexpr int VBRIOffset = 36;

bool StartsWithWord(const QString& AText, const char* AWord)
{
    return AText.left(4) == QLatin1String(AWord);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TMPEGaudio

TMPEGaudio::TMPEGaudio()
{
    ResetData();
}

void TMPEGaudio::ResetData()
{
    FFileLength = 0;
    FVendorID.clear();
    FVBR = VBRData();
    FFrame = FrameData();
    FFrame.VersionID = 1;
    FFrame.SampleRateID = 3;
    FFrame.ModeID = 4;
    FFrame.ModeExtensionID = 4;
    FFrame.EmphasisID = 2;
    FID3v1.ResetData();
    FID3v2.ResetData();
    FBlockOffset = 0;
    FHeaderFrame = false;
}

bool TMPEGaudio::ReadFromFile(const QString& AFileName)
{
    ResetData();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ReadFromDevice(file);
}

bool TMPEGaudio::ReadFromDevice(QIODevice& ADevice)
{
    ResetData();
    bool result = false;
    if (FID3v1.ReadFromDevice(ADevice) && FID3v2.ReadFromDevice(ADevice))
        result = Analyse(ADevice);
    // With no frame there is nothing to describe, not even the tags that were stepped over.
    if (!FFrame.Found)
        ResetData();
    return result;
}

bool TMPEGaudio::Analyse(QIODevice& ADevice)
{
    FFileLength = ADevice.size();
    QByteArray block;

    FBlockOffset = FID3v2.Size();
    if (!ReadAt(ADevice, FBlockOffset, BlockSize, block))
        return false;
    const bool wholeBlock = block.size() == BlockSize;
    FindFrame(block);

    if (!FFrame.Found && wholeBlock) {
        FBlockOffset = (FFileLength - FID3v2.Size()) / 2;
        if (!ReadAt(ADevice, FBlockOffset, BlockSize, block))
            return false;
        FindFrame(block);
    }

    if (FFrame.Found && !FVBR.Found) {
        // A file shorter than the block (single words at low bit rates often are) is searched
        // from the start of its audio instead of from before the start of the file.
        const qint64 audioEnd = AudioEnd();
        qint64 start = audioEnd - BlockSize;
        if (start < 0)
            start = FID3v2.Size();
        if (!ReadAt(ADevice, start, std::max<qint64>(0, audioEnd - start), block))
            return false;
        FVendorID = FindVendorID(block);
    }
    return true;
}

void TMPEGaudio::FindFrame(const QByteArray& ABlock)
{
    FFrame = FrameData();
    FVBR = VBRData();
    FHeaderFrame = false;
    for (int i = 0; i <= MaxFramePosition; ++i) {
        if (!IsFrameHeader(ABlock, i))
            continue;
        FFrame = DecodeHeader(ABlock, i);
        const int length = FrameLengthOf(FFrame);
        if (!IsFrameHeader(ABlock, qint64(i) + length))
            continue;
        FFrame.Found = true;
        FFrame.Position = i;
        FFrame.Size = static_cast<uint16_t>(length);
        FFrame.Xing = true;
        for (int k = 4; k <= 9; ++k)
            if (ByteAt(ABlock, qint64(i) + k) != 0)
                FFrame.Xing = false;
        FindVBR(ABlock, i);
        return;
    }
}

void TMPEGaudio::FindVBR(const QByteArray& ABlock, int AFramePosition)
{
    FVBR = VBRData();
    FHeaderFrame = false;
    // LAME puts its header after the frame's checksum when the stream has one.
    const qint64 plain = qint64(AFramePosition) + VBRHeaderOffset(FFrame);
    qint64 p = plain;
    if (FFrame.ProtectionBit && !BytesEqual(ABlock, p, "Xing") && !BytesEqual(ABlock, p, "Info") &&
        !BytesEqual(ABlock, p, "VBRI"))
        p += 2;

    if (BytesEqual(ABlock, p, "Xing") || BytesEqual(ABlock, p, "Info")) {
        FHeaderFrame = true;
        // Info is LAME's header of a constant-bit-rate file: the frame is no audio, but the
        // file is measured by its size like every other constant-bit-rate file.
        if (!BytesEqual(ABlock, p, "Xing"))
            return;
        FVBR.Found = true;
        FVBR.ID = QStringLiteral("Xing");
        // The flags say which fields follow; encoders that write all four (LAME does) put the
        // quality byte at p + 119 and their encoder string at p + 120.
        const uint8_t flags = ByteAt(ABlock, p + 7);
        qint64 q = p + 8;
        if (flags & 1) {
            FVBR.Frames = BigEndian32(ABlock, q);
            q += 4;
        }
        if (flags & 2) {
            FVBR.Bytes = BigEndian32(ABlock, q);
            q += 4;
        }
        if (flags & 4)
            q += 100;
        if (flags & 8) {
            FVBR.Scale = ByteAt(ABlock, q + 3);
            q += 4;
        }
        QByteArray vendor(8, '\0');
        for (int k = 0; k < 8; ++k)
            vendor[k] = static_cast<char>(ByteAt(ABlock, q + k));
        FVBR.VendorID = Text8(vendor);
        return;
    }

    const qint64 vbri = qint64(AFramePosition) + VBRIOffset;
    for (const qint64 at : {plain, vbri}) {
        if (BytesEqual(ABlock, at, "VBRI")) {
            FHeaderFrame = true;
            FVBR.Found = true;
            FVBR.ID = QStringLiteral("VBRI");
            FVBR.Scale = ByteAt(ABlock, at + 9);
            FVBR.Bytes = BigEndian32(ABlock, at + 10);
            FVBR.Frames = BigEndian32(ABlock, at + 14);
            return;
        }
    }
}

QString TMPEGaudio::FindVendorID(const QByteArray& ABlock) const
{
    const qint64 end = ABlock.size();
    for (qint64 i = 0; i <= 2 * qint64(FFrame.Size); ++i) {
        const qint64 at = end - 8 - i;
        if (at < 0)
            break;
        if (BytesEqual(ABlock, at, "LAME"))
            return Text8(ABlock.mid(at, 8));
        if (BytesEqual(ABlock, at, "GOGO"))
            return QStringLiteral("GOGO");
    }
    return QString();
}

int TMPEGaudio::Coefficient() const
{
    return CoefficientOf(FFrame);
}

int TMPEGaudio::Padding() const
{
    return PaddingOf(FFrame);
}

uint16_t TMPEGaudio::TableBitRate() const
{
    return BitRateOf(FFrame);
}

QString TMPEGaudio::Version() const
{
    return QLatin1String(VersionTexts[FFrame.VersionID & 3]);
}

QString TMPEGaudio::Layer() const
{
    return QLatin1String(LayerTexts[FFrame.LayerID & 3]);
}

QString TMPEGaudio::ChannelMode() const
{
    return QLatin1String(ModeTexts[std::min<int>(FFrame.ModeID, 4)]);
}

QString TMPEGaudio::Emphasis() const
{
    return QLatin1String(EmphasisTexts[FFrame.EmphasisID & 3]);
}

uint16_t TMPEGaudio::SampleRate() const
{
    return SampleRateOf(FFrame);
}

uint16_t TMPEGaudio::BitRate() const
{
    if (FVBR.Found && FVBR.Frames > 0) {
        const int sampleRate = SampleRate();
        const int coefficient = Coefficient();
        if (sampleRate == 0 || coefficient == 0)
            return 0;
        // A header without byte count (its flags leave it out) is averaged over the audio on disk.
        const double bytes = FVBR.Bytes > 0 ? double(FVBR.Bytes) : double(AudioSize());
        const double value = (bytes / FVBR.Frames - Padding()) * sampleRate / coefficient / 1000;
        // Halves to even, as the default rounding mode does; a stated byte count that makes no
        // sense gives a rate outside every table rather than a wrapped-around one.
        const double rounded = std::nearbyint(value);
        return static_cast<uint16_t>(std::clamp(rounded, 0.0, 65535.0));
    }
    return TableBitRate();
}

qint64 TMPEGaudio::Frames() const
{
    if (!FFrame.Found)
        return 0;
    if (FVBR.Found)
        return FVBR.Frames;
    if (FFrame.Size == 0)
        return 0;
    return std::max<qint64>(0, (FFileLength - FID3v2.Size() - FFrame.Position) / FFrame.Size);
}

double TMPEGaudio::Duration() const
{
    if (!FFrame.Found)
        return 0;
    if (FVBR.Found && FVBR.Frames > 0) {
        const int sampleRate = SampleRate();
        return sampleRate == 0 ? 0 : double(Coefficient()) * FVBR.Frames * 8 / sampleRate;
    }
    const int bitRate = TableBitRate();
    if (bitRate == 0)
        return 0;
    return double(FFileLength - FID3v2.Size() - FFrame.Position) * 8 / bitRate / 1000;
}

bool TMPEGaudio::Valid() const
{
    const int bitRate = BitRate();
    return FFrame.Found && bitRate >= 8 && bitRate <= 448 && Duration() >= 0.1;
}

uint8_t TMPEGaudio::EncoderID() const
{
    if (!FFrame.Found)
        return 0;
    if (FVBR.Found) {
        const QString& vendor = FVBR.VendorID;
        uint8_t result = 0;
        if (StartsWithWord(vendor, "LAME"))
            result = 3;
        if (StartsWithWord(vendor, "GOGO"))
            result = 5;
        if (StartsWithWord(vendor, "MPGE"))
            result = 5;
        if (FVBR.ID == QLatin1String("Xing") && !StartsWithWord(vendor, "LAME") &&
            !StartsWithWord(vendor, "GOGO") && !StartsWithWord(vendor, "MPGE"))
            result = 1;
        if (FVBR.ID == QLatin1String("VBRI"))
            result = 2;
        return result;
    }
    uint8_t result = 2;
    if (FFrame.OriginalBit && FFrame.ProtectionBit)
        result = 3;
    if (TableBitRate() <= 160 && FFrame.ModeID == 0)
        result = 4;
    if (FFrame.CopyrightBit && FFrame.OriginalBit && !FFrame.ProtectionBit)
        result = 1;
    if (FFrame.Xing && FFrame.OriginalBit)
        result = 1;
    if (FFrame.ModeID == 2 && FFrame.ProtectionBit)
        result = 6;
    if (StartsWithWord(FVendorID, "LAME"))
        result = 3;
    if (StartsWithWord(FVendorID, "GOGO"))
        result = 5;
    return result;
}

QString TMPEGaudio::Encoder() const
{
    const uint8_t id = EncoderID();
    QString text = QLatin1String(EncoderTexts[id < 7 ? id : 0]);
    const QString vendor = FVendorID.isEmpty() ? FVBR.VendorID : FVendorID;
    const auto digit = [&](int AIndex) {
        return vendor.at(AIndex) >= QLatin1Char('0') && vendor.at(AIndex) <= QLatin1Char('9');
    };
    if (id == 3 && vendor.size() >= 8 && digit(4) && vendor.at(5) == QLatin1Char('.') && digit(6) && digit(7))
        text += QLatin1Char(' ') + vendor.mid(4, 4);
    return text;
}

qint64 TMPEGaudio::FirstFrameOffset() const
{
    return FFrame.Found ? FBlockOffset + FFrame.Position : -1;
}

qint64 TMPEGaudio::AudioEnd() const
{
    return FFileLength - (FID3v1.Exists() ? 128 : 0);
}

qint64 TMPEGaudio::AudioSize() const
{
    return FFrame.Found ? std::max<qint64>(0, AudioEnd() - FirstFrameOffset()) : 0;
}

int TMPEGaudio::SamplesPerFrame() const
{
    return FFrame.Found ? Coefficient() * 8 : 0;
}

double TMPEGaudio::FrameSeconds() const
{
    const int sampleRate = SampleRate();
    return sampleRate == 0 ? 0 : double(SamplesPerFrame()) / sampleRate;
}

double TMPEGaudio::JoinedDuration() const
{
    if (!FFrame.Found)
        return 0;
    if (FVBR.Found && FVBR.Frames > 0)
        return (double(FVBR.Frames) + 1) * FrameSeconds();
    const int bitRate = TableBitRate();
    if (bitRate == 0)
        return 0;
    // Measured from where the duration measures it, so a frame found only in the middle of the
    // file does not drop the first half of the file.
    const qint64 audio = AudioEnd() - FID3v2.Size() - FFrame.Position;
    return std::max<qint64>(0, audio) * 8.0 / bitRate / 1000;
}
