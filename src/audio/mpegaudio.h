#pragma once

// MPEG audio stream analysis: measures an MP3 file without decoding it, from the first frame
// header, a Xing or VBRI header in that frame, and the file's size. The two small tag readers
// beside it only let the analysis step over the tags at both ends of the file.
//
// Nothing here throws: a file that cannot be read answers false.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QIODevice;

// The ID3v1 genre names with the later extension, index 0 ("Blues") to 147 ("Synthpop").
const QStringList& ID3v1Genres();

// The 128-byte ID3v1 block at the end of a file.
class TID3v1 {
public:
    TID3v1();

    void ResetData();
    // True when the last 128 bytes could be read, whether or not they hold a tag.
    bool ReadFromFile(const QString& AFileName);
    // The same on an open, random-access device; its position is left anywhere.
    bool ReadFromDevice(QIODevice& ADevice);

    bool Exists() const { return FExists; }
    // 1 = ID3v1.0, 2 = ID3v1.1
    uint8_t VersionID() const { return FVersionID; }
    const QString& Title() const { return FTitle; }
    const QString& Artist() const { return FArtist; }
    const QString& Album() const { return FAlbum; }
    const QString& Year() const { return FYear; }
    const QString& Comment() const { return FComment; }
    uint8_t Track() const { return FTrack; }
    uint8_t GenreID() const { return FGenreID; }
    // Empty for an index beyond the list (255 means "no genre").
    QString Genre() const;

private:
    bool FExists;
    uint8_t FVersionID;
    QString FTitle;
    QString FArtist;
    QString FAlbum;
    QString FYear;
    QString FComment;
    uint8_t FTrack;
    uint8_t FGenreID;
};

// The ID3v2 header at the start of a file and, for version 2.3, a dozen of its text frames.
class TID3v2 {
public:
    TID3v2();

    void ResetData();
    // True when the first 10 bytes could be read, whether or not they start a tag.
    bool ReadFromFile(const QString& AFileName);
    bool ReadFromDevice(QIODevice& ADevice);

    bool Exists() const { return FExists; }
    uint8_t VersionID() const { return FVersionID; }
    // Bytes the tag occupies, header included; 0 without a tag or when the stated size
    // does not fit in the file.
    qint64 Size() const { return FSize; }
    const QString& Title() const { return FTitle; }
    const QString& Artist() const { return FArtist; }
    const QString& Album() const { return FAlbum; }
    uint8_t Track() const { return FTrack; }
    const QString& Year() const { return FYear; }
    const QString& Genre() const { return FGenre; }
    const QString& Comment() const { return FComment; }
    const QString& Composer() const { return FComposer; }
    const QString& Encoder() const { return FEncoder; }
    const QString& Copyright() const { return FCopyright; }
    const QString& Language() const { return FLanguage; }
    const QString& Link() const { return FLink; }

private:
    bool FExists;
    uint8_t FVersionID;
    qint64 FSize;
    QString FTitle;
    QString FArtist;
    QString FAlbum;
    uint8_t FTrack;
    QString FYear;
    QString FGenre;
    QString FComment;
    QString FComposer;
    QString FEncoder;
    QString FCopyright;
    QString FLanguage;
    QString FLink;
};

// The decoded first frame.
struct FrameData {
    bool Found = false;
    // Offset of the frame's first byte within the block in which it was found.
    int Position = 0;
    // Frame length in bytes.
    uint16_t Size = 0;
    // The six bytes after the 4-byte header are all zero (empty side information).
    bool Xing = false;
    std::array<uint8_t, 4> Data{};
    uint8_t VersionID = 0;      // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    uint8_t LayerID = 0;        // 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I
    bool ProtectionBit = false; // a checksum follows the header
    uint16_t BitRateID = 0;
    uint16_t SampleRateID = 0;
    bool PaddingBit = false;
    bool PrivateBit = false;
    uint8_t ModeID = 0; // 0 Stereo, 1 Joint Stereo, 2 Dual Channel, 3 Mono
    uint8_t ModeExtensionID = 0;
    bool CopyrightBit = false;
    bool OriginalBit = false;
    uint8_t EmphasisID = 0;
};

// The Xing or VBRI header of the first frame.
struct VBRData {
    bool Found = false;
    QString ID; // "Xing" or "VBRI"
    int32_t Frames = 0;
    int32_t Bytes = 0;
    uint8_t Scale = 0;
    // The eight characters after the Xing data (the encoder string); empty for VBRI.
    QString VendorID;
};

// One frame header at AIndex of ABlock: the test (sync, no reserved values, no free format) and
// what follows from it. Also for walking every frame of a stream.
bool IsFrameHeader(const QByteArray& ABlock, qint64 AIndex);
FrameData DecodeHeader(const QByteArray& ABlock, qint64 AIndex);
// Samples per frame divided by 8.
int CoefficientOf(const FrameData& AFrame);
uint16_t BitRateOf(const FrameData& AFrame);
uint16_t SampleRateOf(const FrameData& AFrame);
int FrameLengthOf(const FrameData& AFrame);
// Where a Xing header stands inside a Layer III frame: after the side information (a checksum
// after the header moves it 2 bytes further).
int VBRHeaderOffset(const FrameData& AFrame);

class TMPEGaudio {
public:
    // Each read block holds twice the longest frame.
    static constexpr int BlockSize = 3458;
    static constexpr int MaxFramePosition = 1729;

    TMPEGaudio();

    // True when the file could be read as far as the analysis needed, whether or not a frame
    // was found; false for a missing, unreadable or shorter than 128 bytes file. A caller that
    // wants a playing time checks Valid() after a true answer.
    bool ReadFromFile(const QString& AFileName);
    // The same on an open, random-access device (a QFile, a QBuffer).
    bool ReadFromDevice(QIODevice& ADevice);

    qint64 FileLength() const { return FFileLength; }
    const VBRData& VBR() const { return FVBR; }
    const FrameData& Frame() const { return FFrame; }
    const TID3v1& ID3v1() const { return FID3v1; }
    const TID3v2& ID3v2() const { return FID3v2; }
    QString Version() const;
    QString Layer() const;
    // kbit/s: averaged from the VBR header when there is one, else the first frame's.
    uint16_t BitRate() const;
    // Hz
    uint16_t SampleRate() const;
    QString ChannelMode() const;
    QString Emphasis() const;
    qint64 Frames() const;
    // Seconds: from the VBR header's frame count, else from the file size and the bit rate.
    double Duration() const;
    uint8_t EncoderID() const;
    QString Encoder() const;
    // The encoder string found near the end of a file without VBR header.
    const QString& VendorID() const { return FVendorID; }
    // A frame was found, 8 <= BitRate <= 448 and Duration >= 0.1 s.
    bool Valid() const;

    // What a caller that joins files byte for byte needs to place each file exactly.

    // Absolute byte offset of the frame the analysis found: the first frame of the audio,
    // unless none was found near the start and the one found is from the middle of the file.
    // -1 when no frame was found.
    qint64 FirstFrameOffset() const;
    // Length in bytes of that frame (0 when none was found).
    int FirstFrameSize() const { return FFrame.Found ? FFrame.Size : 0; }
    // Where the audio ends: the file length less a trailing ID3v1 block.
    qint64 AudioEnd() const;
    // Bytes from the first frame to the end of the audio (0 when no frame was found).
    qint64 AudioSize() const;
    // 1152, 576 or 384 (0 when no frame was found).
    int SamplesPerFrame() const;
    // The first frame carries a Xing, Info or VBRI header instead of audio. Players skip it
    // at the start of a file, but inside a join it is decoded as one frame of silence.
    bool HeaderFrame() const { return FFrame.Found && FHeaderFrame; }
    // Seconds this file adds to a byte-for-byte join: the frames from the first frame to the
    // end of the audio, a trailing ID3v1 block (which plays nothing) left out, and a
    // Xing/VBRI header frame counted as the silent frame it becomes. 0 when no frame was found.
    double JoinedDuration() const;

private:
    qint64 FFileLength;
    QString FVendorID;
    VBRData FVBR;
    FrameData FFrame;
    TID3v1 FID3v1;
    TID3v2 FID3v2;
    // Not part of the record but kept beside it: where the found frame's block starts and
    // whether the first frame is a header frame.
    qint64 FBlockOffset;
    bool FHeaderFrame;

    void ResetData();
    bool Analyse(QIODevice& ADevice);
    void FindFrame(const QByteArray& ABlock);
    void FindVBR(const QByteArray& ABlock, int AFramePosition);
    QString FindVendorID(const QByteArray& ABlock) const;
    int Coefficient() const;
    int Padding() const;
    uint16_t TableBitRate() const;
    double FrameSeconds() const;
};
