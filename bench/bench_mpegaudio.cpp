// Analysis time per file of the MPEG stream analysis: constant bit rate (short and long),
// variable bit rate with a Xing header, and a file with both tags and a large ID3v2.3 tag.
// "File" rows open the file on disk each time, as the recording generator does; "Memory" rows
// read the same bytes from a QBuffer and show the cost of the analysis alone.
#include "audio/mpegaudio.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo: 417-byte frames.
QByteArray Frame(bool AZeroSideInfo = false)
{
    // A 4-byte header and 413 filler bytes, 417 in all; the filler is 'U', or zeros when
    // AZeroSideInfo is set, which XingFile uses for its header frame.
    QByteArray frame("\xFF\xFB\x90\x44", 4);
    frame += QByteArray(413, AZeroSideInfo ? '\0' : 'U');
    return frame;
}

// ACount identical frames back to back: 8 frames are 3,336 bytes, 2,500 are 1,042,500 and 75,000
// are 31,275,000.
QByteArray Frames(int ACount)
{
    const QByteArray frame = Frame();
    QByteArray bytes;
    bytes.reserve(qsizetype(ACount) * frame.size());
    for (int i = 0; i < ACount; ++i)
        bytes += frame;
    return bytes;
}

// Most significant byte first, so 0x01020304 becomes 01 02 03 04; AData must already hold AAt + 4
// bytes.
void PutBigEndian32(QByteArray& AData, qsizetype AAt, quint32 AValue)
{
    for (int i = 0; i < 4; ++i)
        AData[AAt + i] = char(AValue >> (24 - 8 * i));
}

// A zero-filled frame with "Xing" at byte 36, AFrames at 44 and AFrames × 417 bytes at 48
// (1,042,500 for 2,500 frames), and "LAME3.99" at 156, followed by the audio frames.
QByteArray XingFile(int AFrames)
{
    QByteArray header = Frame(true);
    header.replace(36, 4, "Xing");
    header[43] = 0x0F;
    PutBigEndian32(header, 44, quint32(AFrames));
    PutBigEndian32(header, 48, quint32(AFrames) * 417);
    header.replace(156, 8, "LAME3.99");
    return header + Frames(AFrames);
}

// Seven bits per byte with the high bit always clear: 200 becomes 00 00 01 48 hex (1 × 128 + 72).
// Bits above the lowest 28 are dropped.
QByteArray SyncSafe(quint32 AValue)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((AValue >> (21 - 7 * i)) & 0x7F);
    return bytes;
}

// A 10-byte frame header: the identifier, a 4-byte big-endian size written over bytes 4–7, and two
// zero bytes. The size counts one zero byte written before the text.
QByteArray TextFrame(const char* AId, const QByteArray& AText)
{
    QByteArray frame(AId);
    frame += QByteArray(6, '\0');
    PutBigEndian32(frame, 4, quint32(AText.size() + 1));
    return frame + '\0' + AText;
}

// Ten text frames, a comment, a 100,000-byte picture frame and 1,024 bytes of padding make up the
// tag body; the header's size counts the body only.
QByteArray TaggedFile(int AFrames)
{
    QByteArray body;
    for (const char* id : {"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "TCOM", "TENC", "TCOP", "TLAN"})
        body += TextFrame(id, QByteArray("some text of a tag frame"));
    body += TextFrame("COMM", QByteArray("eng\0a comment", 13));
    body += TextFrame("APIC", QByteArray(100000, 'P')); // cover art: skipped, not read
    body += QByteArray(1024, '\0');                     // padding
    QByteArray tag = QByteArray("ID3\x03\x00\x00", 6) + SyncSafe(quint32(body.size())) + body;
    // "TAG" plus 124 zero bytes is 127 bytes; one is set at index 126, and one more byte brings
    // the block to 128.
    QByteArray id3v1("TAG");
    id3v1 += QByteArray(124, '\0');
    id3v1[126] = 5;
    id3v1 += char(101);
    return tag + Frames(AFrames) + id3v1;
}

// Name labels both of its benchmarks and its file; Data feeds the Memory rows, and FileName is
// filled in main.
struct TSample {
    const char* Name;
    QByteArray Data;
    QString FileName;
};

// Registered benchmarks keep pointers to these elements, so the vector must not grow or be
// reassigned once registration starts.
std::vector<TSample>& Samples()
{
    static std::vector<TSample> samples;
    return samples;
}

// One analyser is reused for every round; validity is checked only once, on the last read, outside
// the timed loop.
void ReadFile(benchmark::State& AState, const TSample* ASample)
{
    TMPEGaudio audio;
    for (auto _ : AState) {
        const bool read = audio.ReadFromFile(ASample->FileName);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(audio.Duration());
    }
    if (!audio.Valid())
        AState.SkipWithError("the sample is not valid");
}

void ReadMemory(benchmark::State& AState, const TSample* ASample)
{
    TMPEGaudio audio;
    for (auto _ : AState) {
        // A new buffer each round, so every read starts open at offset 0.
        QBuffer buffer;
        buffer.setData(ASample->Data);
        buffer.open(QIODevice::ReadOnly);
        const bool read = audio.ReadFromDevice(buffer);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(audio.Duration());
    }
    if (!audio.Valid())
        AState.SkipWithError("the sample is not valid");
}

} // namespace

int main(int argc, char** argv)
{
    // The folder lives until main returns, after every benchmark has run, so the files exist
    // throughout.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    Samples() = {
        {"CBR_word_3KB", Frames(8), {}},
        {"CBR_1MB", Frames(2500), {}},
        {"CBR_30MB", Frames(75000), {}},
        {"VBR_Xing_1MB", XingFile(2500), {}},
        {"Tagged_1MB_100KB_tag", TaggedFile(2500), {}},
    };
    for (TSample& sample : Samples()) {
        sample.FileName = dir.filePath(QString::fromLatin1(sample.Name) + QStringLiteral(".mp3"));
        QFile file(sample.FileName);
        // A short write counts as a failure, just as a failed open does.
        if (!file.open(QIODevice::WriteOnly) || file.write(sample.Data) != sample.Data.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(sample.FileName));
            return 1;
        }
    }
    for (const TSample& sample : Samples()) {
        // Each sample gets a File and a Memory row, both passed a pointer to the same element.
        benchmark::RegisterBenchmark((std::string("File/") + sample.Name).c_str(), ReadFile, &sample);
        benchmark::RegisterBenchmark((std::string("Memory/") + sample.Name).c_str(), ReadMemory, &sample);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
