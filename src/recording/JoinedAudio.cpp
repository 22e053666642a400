#include "recording/JoinedAudio.h"

#include "audio/mpegaudio.h"

#include <algorithm>
#include <cstdint>

namespace {

// The frame at AIndex, when there is a whole header with a usable length.
bool FrameAt(const QByteArray& AData, qint64 AIndex, FrameData& AFrame)
{
    if (!IsFrameHeader(AData, AIndex))
        return false;
    AFrame = DecodeHeader(AData, AIndex);
    return FrameLengthOf(AFrame) >= 4;
}

bool IsLayer3(const FrameData& AFrame)
{
    return AFrame.LayerID == 1;
}

int XingOffset(const FrameData& AFrame)
{
    return VBRHeaderOffset(AFrame) + (AFrame.ProtectionBit ? 2 : 0);
}

// Bytes a Xing header with frames, bytes, seek table and quality needs from the frame start.
int XingHeaderEnd(const FrameData& AFrame)
{
    return XingOffset(AFrame) + 8 + 4 + 4 + 100 + 4;
}

// The frame at AIndex holds a Xing, Info or VBRI header instead of audio.
bool HeaderFrameAt(const QByteArray& AData, qint64 AIndex, const FrameData& AFrame)
{
    const QByteArray tag = AData.mid(AIndex + XingOffset(AFrame), 4);
    // VBRI sits 32 bytes after the header, whatever the channel mode.
    return tag == "Xing" || tag == "Info" || AData.mid(AIndex + 36, 4) == "VBRI";
}

void PutBigEndian32(QByteArray& AData, qsizetype AOffset, uint32_t AValue)
{
    for (int i = 0; i < 4; ++i)
        AData[AOffset + i] = static_cast<char>((AValue >> (24 - 8 * i)) & 0xFF);
}

} // namespace

TJoinedPart WalkJoinedPart(const QByteArray& AData, qint64 AFirstFrame, qint64 AAudioEnd)
{
    TJoinedPart part;
    if (AFirstFrame < 0)
        return part;
    const qint64 end = std::min<qint64>(AAudioEnd, AData.size());
    qint64 pos = AFirstFrame;
    bool first = true;
    FrameData frame;
    while (pos + 4 <= end) {
        if (!FrameAt(AData, pos, frame)) {
            ++pos;
            continue;
        }
        const int length = FrameLengthOf(frame);
        const double seconds = double(CoefficientOf(frame) * 8) / SampleRateOf(frame);
        if (first && IsLayer3(frame) && HeaderFrameAt(AData, pos, frame)) {
            part.HasHeaderFrame = true;
            part.HeaderFrameOffset = pos;
            part.HeaderFrameSize = length;
            part.HeaderFrameSeconds = seconds;
        } else {
            part.BitRates.insert(BitRateOf(frame));
        }
        if (first)
            part.FirstFrameOffset = pos;
        first = false;
        ++part.Frames;
        part.FrameBytes += std::min<qint64>(length, end - pos);
        part.Seconds += seconds;
        pos += length;
    }
    return part;
}

bool DescribeWholeJoin(QByteArray& AFrame, qint64 AFrames, qint64 ABytes, bool AConstantBitRate)
{
    FrameData header;
    if (!FrameAt(AFrame, 0, header) || !IsLayer3(header))
        return false;
    const int xing = XingOffset(header);
    const bool isXing =
        AFrame.size() >= xing + 8 && (AFrame.mid(xing, 4) == "Xing" || AFrame.mid(xing, 4) == "Info");
    const bool isVbri = AFrame.size() >= 40 && AFrame.mid(36, 4) == "VBRI";
    if ((!isXing && !isVbri) || AFrame.size() < XingHeaderEnd(header))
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

QByteArray MakeHeaderFrame(const QByteArray& AHeader)
{
    FrameData header;
    if (!FrameAt(AHeader, 0, header) || !IsLayer3(header))
        return {};
    // No CRC and no padding; the smallest bit rate whose frame holds the header.
    header.ProtectionBit = false;
    header.PaddingBit = false;
    for (uint16_t index = 1; index < 15; ++index) {
        header.BitRateID = index;
        const int length = FrameLengthOf(header);
        if (length < XingHeaderEnd(header))
            continue;
        QByteArray frame(length, '\0');
        frame[0] = '\xFF';
        frame[1] = static_cast<char>(AHeader[1] | 0x01);
        frame[2] = static_cast<char>((index << 4) | (AHeader[2] & 0x0C));
        frame[3] = AHeader[3];
        frame.replace(XingOffset(header), 4, "Xing");
        return frame;
    }
    return {};
}
