#include "recording/JoinedAudio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The decoded essentials of a frame header.
struct THeader {
    int Version;    // 3 MPEG 1, 2 MPEG 2, 0 MPEG 2.5
    int Layer;      // 3 Layer I, 2 Layer II, 1 Layer III
    int BitRate;    // kbit/s
    int SampleRate; // Hz
    int Samples;    // per frame
    int Length;     // bytes
    bool Mono;
    bool Protected;
};

const int BitRates[2][3][16] = {
    // MPEG 1: Layer III, II, I
    {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}},
    // MPEG 2 and 2.5: Layer III, II, I
    {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}},
};
const int SampleRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

bool Decode(const uint8_t* AByte, THeader& AHeader) {
    if (AByte[0] != 0xFF || (AByte[1] & 0xE0) != 0xE0)
        return false;
    const int version = (AByte[1] >> 3) & 3;
    const int layer = (AByte[1] >> 1) & 3;
    const int bitIndex = AByte[2] >> 4;
    const int rateIndex = (AByte[2] >> 2) & 3;
    if (version == 1 || layer == 0 || bitIndex == 0 || bitIndex == 15 || rateIndex == 3)
        return false;
    const bool mpeg1 = version == 3;
    AHeader.Version = version;
    AHeader.Layer = layer;
    AHeader.BitRate = BitRates[mpeg1 ? 0 : 1][layer - 1][bitIndex];
    AHeader.SampleRate = SampleRates[version][rateIndex];
    AHeader.Samples = layer == 3 ? 384 : (layer == 2 || mpeg1) ? 1152 : 576;
    const int padding = (AByte[2] >> 1) & 1;
    AHeader.Length = layer == 3 ? (12 * AHeader.BitRate * 1000 / AHeader.SampleRate + padding) * 4
                                : AHeader.Samples / 8 * AHeader.BitRate * 1000 / AHeader.SampleRate + padding;
    AHeader.Mono = (AByte[3] >> 6) == 3;
    AHeader.Protected = (AByte[1] & 1) == 0;
    return AHeader.Length >= 4;
}

// Where a Xing header would start inside a Layer III frame: after the side information.
int XingOffset(const THeader& AHeader) {
    const int side = AHeader.Version == 3 ? (AHeader.Mono ? 17 : 32) : (AHeader.Mono ? 9 : 17);
    return 4 + (AHeader.Protected ? 2 : 0) + side;
}

bool HeaderFrameAt(const uint8_t* AByte, qint64 AAvailable, const THeader& AHeader) {
    const qint64 xing = XingOffset(AHeader);
    if (AAvailable >= xing + 4 &&
        (std::memcmp(AByte + xing, "Xing", 4) == 0 || std::memcmp(AByte + xing, "Info", 4) == 0))
        return true;
    // VBRI sits 32 bytes after the header, whatever the channel mode.
    return AAvailable >= 36 + 4 && std::memcmp(AByte + 36, "VBRI", 4) == 0;
}

void PutBigEndian32(QByteArray& AData, qsizetype AOffset, uint32_t AValue) {
    for (int i = 0; i < 4; ++i)
        AData[AOffset + i] = static_cast<char>((AValue >> (24 - 8 * i)) & 0xFF);
}

} // namespace

TJoinedPart WalkJoinedPart(const QByteArray& AData, qint64 AFirstFrame, qint64 AAudioEnd) {
    TJoinedPart part;
    if (AFirstFrame < 0)
        return part;
    const auto* data = reinterpret_cast<const uint8_t*>(AData.constData());
    const qint64 end = std::min<qint64>(AAudioEnd, AData.size());
    qint64 pos = AFirstFrame;
    bool first = true;
    THeader header{};
    while (pos + 4 <= end) {
        if (!Decode(data + pos, header)) {
            ++pos;
            continue;
        }
        const double seconds = double(header.Samples) / header.SampleRate;
        if (first && header.Layer == 1 && HeaderFrameAt(data + pos, end - pos, header)) {
            part.HasHeaderFrame = true;
            part.HeaderFrameOffset = pos;
            part.HeaderFrameSize = header.Length;
            part.HeaderFrameSeconds = seconds;
        } else {
            part.BitRates.insert(header.BitRate);
        }
        if (first)
            part.FirstFrameOffset = pos;
        first = false;
        ++part.Frames;
        part.FrameBytes += std::min<qint64>(header.Length, end - pos);
        part.Seconds += seconds;
        pos += header.Length;
    }
    return part;
}

bool DescribeWholeJoin(QByteArray& AFrame, qint64 AFrames, qint64 ABytes, bool AConstantBitRate) {
    THeader header{};
    if (AFrame.size() < 4 || !Decode(reinterpret_cast<const uint8_t*>(AFrame.constData()), header) ||
        header.Layer != 1)
        return false;
    const int xing = XingOffset(header);
    const bool isXing =
        AFrame.size() >= xing + 8 && (AFrame.mid(xing, 4) == "Xing" || AFrame.mid(xing, 4) == "Info");
    const bool isVbri = AFrame.size() >= 40 && AFrame.mid(36, 4) == "VBRI";
    if (!isXing && !isVbri)
        return false;
    // frames, bytes, seek table, quality: 4 + 4 + 4 + 100 + 4 after the tag and its flags.
    const int needed = xing + 8 + 4 + 4 + 100 + 4;
    if (AFrame.size() < needed)
        return false;
    // Everything after the side information is rewritten: the old header, a VBRI header's seek
    // table and a LAME tag describe only the first recording.
    for (qsizetype i = xing; i < AFrame.size(); ++i)
        AFrame[i] = '\0';
    AFrame.replace(xing, 4, AConstantBitRate ? "Info" : "Xing");
    PutBigEndian32(AFrame, xing + 4, 0x0F); // frames, bytes, seek table, quality
    PutBigEndian32(AFrame, xing + 8, static_cast<uint32_t>(std::clamp<qint64>(AFrames, 0, UINT32_MAX)));
    PutBigEndian32(AFrame, xing + 12, static_cast<uint32_t>(std::clamp<qint64>(ABytes, 0, UINT32_MAX)));
    for (int i = 0; i < 100; ++i)
        AFrame[xing + 16 + i] = static_cast<char>(i * 256 / 100);
    PutBigEndian32(AFrame, xing + 116, 0);
    return true;
}

QByteArray MakeHeaderFrame(const QByteArray& AHeader) {
    THeader header{};
    if (AHeader.size() < 4 || !Decode(reinterpret_cast<const uint8_t*>(AHeader.constData()), header) ||
        header.Layer != 1)
        return {};
    // No CRC and no padding; the smallest bit rate whose frame holds the header.
    header.Protected = false;
    const int needed = XingOffset(header) + 8 + 4 + 4 + 100 + 4;
    const bool mpeg1 = header.Version == 3;
    QByteArray frame;
    for (int index = 1; index < 15; ++index) {
        const int bitRate = BitRates[mpeg1 ? 0 : 1][0][index];
        const int length = (mpeg1 ? 144 : 72) * bitRate * 1000 / header.SampleRate;
        if (length < needed)
            continue;
        frame = QByteArray(length, '\0');
        frame[0] = '\xFF';
        frame[1] = static_cast<char>(AHeader[1] | 0x01);
        frame[2] = static_cast<char>((index << 4) | (AHeader[2] & 0x0C));
        frame[3] = AHeader[3];
        frame.replace(XingOffset(header), 4, "Xing");
        break;
    }
    return frame;
}
