#pragma once

// Byte builders for MPEG audio test streams: frame headers, frames, Xing/VBRI frames and tags.
// Frame lengths are always given by the caller (worked out by hand in each test table), so the
// builders never share a formula with the code under test.

#include <QBuffer>
#include <QByteArray>
#include <cstdint>

struct THeader {
    int Version = 3; // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    int Layer = 1;   // 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I
    int BitRateIndex = 9;
    int SampleRateIndex = 0;
    bool Padding = false;
    int Mode = 1; // 0 Stereo, 1 Joint Stereo, 2 Dual Channel, 3 Mono
    bool Crc = false;
    bool Copyright = false;
    bool Original = false;
    int Emphasis = 0;
};

inline QByteArray HeaderBytes(const THeader& AHeader)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(0xFF);
    bytes[1] = char(0xE0 | (AHeader.Version << 3) | (AHeader.Layer << 1) | (AHeader.Crc ? 0 : 1));
    bytes[2] = char((AHeader.BitRateIndex << 4) | (AHeader.SampleRateIndex << 2) | (AHeader.Padding ? 2 : 0));
    bytes[3] = char((AHeader.Mode << 6) | (AHeader.Copyright ? 8 : 0) | (AHeader.Original ? 4 : 0) |
                    AHeader.Emphasis);
    return bytes;
}

// A frame of ALength bytes; the body holds neither a sync byte nor zero bytes.
inline QByteArray FrameBytes(const THeader& AHeader, int ALength)
{
    return HeaderBytes(AHeader) + QByteArray(ALength - 4, 'U');
}

inline QByteArray FramesBytes(const THeader& AHeader, int ALength, int ACount)
{
    QByteArray bytes;
    for (int i = 0; i < ACount; ++i)
        bytes += FrameBytes(AHeader, ALength);
    return bytes;
}

// Constant-bit-rate audio of exactly ASize bytes: whole frames, the last one cut short.
inline QByteArray CbrAudio(const THeader& AHeader, int ALength, qsizetype ASize)
{
    QByteArray bytes = FramesBytes(AHeader, ALength, int(ASize / ALength) + 1);
    bytes.truncate(ASize);
    return bytes;
}

inline void PutBigEndian32(QByteArray& AData, qsizetype AAt, uint32_t AValue)
{
    AData[AAt] = char(AValue >> 24);
    AData[AAt + 1] = char(AValue >> 16);
    AData[AAt + 2] = char(AValue >> 8);
    AData[AAt + 3] = char(AValue);
}

// A header frame: side information all zero, then "Xing" or "Info" at AOffset from the frame
// start with all four fields (frames, bytes, 100-byte table, quality) and an encoder string.
inline QByteArray XingFrame(const THeader& AHeader, int ALength, int AOffset, uint32_t AFrames,
                            uint32_t ABytes, uint8_t AScale, const QByteArray& AVendor,
                            const char* AId = "Xing", uint8_t AFlags = 0x0F)
{
    QByteArray frame = HeaderBytes(AHeader) + QByteArray(ALength - 4, '\0');
    frame.replace(AOffset, 4, AId);
    frame[AOffset + 7] = char(AFlags);
    qsizetype at = AOffset + 8;
    if (AFlags & 1) {
        PutBigEndian32(frame, at, AFrames);
        at += 4;
    }
    if (AFlags & 2) {
        PutBigEndian32(frame, at, ABytes);
        at += 4;
    }
    if (AFlags & 4) {
        for (int i = 0; i < 100; ++i)
            frame[at + i] = char(i * 255 / 100);
        at += 100;
    }
    if (AFlags & 8) {
        frame[at + 3] = char(AScale);
        at += 4;
    }
    frame.replace(at, AVendor.size(), AVendor);
    return frame;
}

// A Fraunhofer header frame: "VBRI" at AOffset, version 1, delay, quality, bytes, frames.
inline QByteArray VbriFrame(const THeader& AHeader, int ALength, int AOffset, uint32_t AFrames,
                            uint32_t ABytes, uint8_t AScale)
{
    QByteArray frame = HeaderBytes(AHeader) + QByteArray(ALength - 4, '\0');
    frame.replace(AOffset, 4, "VBRI");
    frame[AOffset + 5] = 1;
    frame[AOffset + 9] = char(AScale);
    PutBigEndian32(frame, AOffset + 10, ABytes);
    PutBigEndian32(frame, AOffset + 14, AFrames);
    return frame;
}

// An ID3v2 tag of ABodySize bytes after its header (the body is zero padding unless given).
inline QByteArray ID3v2Tag(int AVersion, qsizetype ABodySize, const QByteArray& ABody = QByteArray())
{
    QByteArray tag("ID3");
    tag += char(AVersion);
    tag += char(0);
    tag += char(0);
    tag += char((ABodySize >> 21) & 0x7F);
    tag += char((ABodySize >> 14) & 0x7F);
    tag += char((ABodySize >> 7) & 0x7F);
    tag += char(ABodySize & 0x7F);
    QByteArray body = ABody;
    body.resize(ABodySize, '\0');
    return tag + body;
}

// An ID3v2.3 frame: identifier, big-endian size, two flag bytes, data.
inline QByteArray ID3v23Frame(const char* AId, const QByteArray& AData)
{
    QByteArray frame(AId);
    frame += QByteArray(6, '\0');
    PutBigEndian32(frame, 4, uint32_t(AData.size()));
    return frame + AData;
}

// An ID3v1 block; ATrackByte125/126 decide between versions 1.0 and 1.1.
inline QByteArray ID3v1Block(const QByteArray& ATitle, const QByteArray& AComment30, uint8_t AByte125,
                             uint8_t AByte126, uint8_t AGenre)
{
    QByteArray block("TAG");
    block += ATitle.leftJustified(30, '\0', true);
    block += QByteArray("Artist").leftJustified(30, '\0');
    block += QByteArray("Album").leftJustified(30, '\0');
    block += "2012";
    block += AComment30.leftJustified(30, '\0', true);
    block[125] = char(AByte125);
    block[126] = char(AByte126);
    block += char(AGenre);
    return block;
}
