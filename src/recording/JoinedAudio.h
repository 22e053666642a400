#pragma once

#include <QByteArray>
#include <QSet>
#include <cstdint>

// What one recording contributes to a byte-for-byte join, found by walking its MPEG frames.
struct TJoinedPart {
    // Frames a decoder plays from this part inside the join: every frame, a Xing/Info/VBRI
    // header frame included (it decodes as one frame of silence).
    qint64 Frames = 0;
    // Their playing time in seconds (frames of different sample rates summed one by one).
    double Seconds = 0;
    // The header frame at the start of the audio, if there is one.
    bool HasHeaderFrame = false;
    qint64 HeaderFrameOffset = -1;
    int HeaderFrameSize = 0;
    double HeaderFrameSeconds = 0;
    // Bit rates (kbit/s) of the audio frames, the header frame left out.
    QSet<int> BitRates;
    // The first frame, and the bytes of all frames together (what is not counted here are tags
    // and junk between the frames).
    qint64 FirstFrameOffset = -1;
    qint64 FrameBytes = 0;
};

// Walks the frames of AData from AFirstFrame to AAudioEnd (a trailing ID3v1 block left out).
// Bytes that are not a frame header are skipped until the next one, as a decoder resyncs.
TJoinedPart WalkJoinedPart(const QByteArray& AData, qint64 AFirstFrame, qint64 AAudioEnd);

// Rewrites the Xing/Info header frame at AOffset of AFrame (the frame's bytes) so that it
// describes the whole joined audio: AFrames frames after it, ABytes bytes from it to the end of
// the audio, a linear seek table, "Xing" unless every frame has one bit rate ("Info" then). A
// LAME tag after it is cleared, since its gapless and checksum fields described the first part
// only. VBRI headers are turned into the same Xing header. Answers false when AFrame holds no
// such header.
bool DescribeWholeJoin(QByteArray& AFrame, qint64 AFrames, qint64 ABytes, bool AConstantBitRate);

// An empty Layer III frame of the format of the frame header AHeader (its first four bytes), just
// large enough for a Xing header, for DescribeWholeJoin to fill. Decoders that know the Xing
// header skip it; others play one frame of silence. Empty when AHeader is not a Layer III header.
QByteArray MakeHeaderFrame(const QByteArray& AHeader);
