// libFuzzer target: arbitrary bytes through the MPEG stream analysis and its tag readers.
// Besides crashes and sanitizer reports it stops on a broken promise of the analysis (a valid
// answer with an implausible duration, a frame offset outside the file) and on any Qt warning,
// which would mean a read or seek outside the device.
#include "audio/mpegaudio.h"

#include <QBuffer>
#include <QByteArray>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void AbortOnMessage(QtMsgType AType, const QMessageLogContext&, const QString& AMessage)
{
    if (AType == QtDebugMsg || AType == QtInfoMsg)
        return;
    std::fprintf(stderr, "Qt message: %s\n", qPrintable(AMessage));
    std::abort();
}

void Check(bool ACondition, const char* AWhat)
{
    if (!ACondition) {
        std::fprintf(stderr, "broken promise: %s\n", AWhat);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(AbortOnMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    TMPEGaudio audio;
    const bool read = audio.ReadFromDevice(buffer);
    const double duration = audio.Duration();
    const double joined = audio.JoinedDuration();
    Check(std::isfinite(duration) && std::isfinite(joined), "finite durations");
    Check(read || !audio.Frame().Found, "no frame after a failed read");
    if (!audio.Frame().Found) {
        Check(duration == 0 && joined == 0 && audio.Frames() == 0, "nothing measured without a frame");
        Check(audio.FirstFrameOffset() == -1 && !audio.HeaderFrame(), "no placement without a frame");
        Check(audio.Version() == QLatin1String("MPEG ?"), "reset state without a frame");
    } else {
        Check(audio.FirstFrameOffset() >= 0 && audio.FirstFrameOffset() + 4 <= qint64(ASize),
              "first frame inside the file");
        Check(audio.FileLength() == qint64(ASize), "file length");
        Check(audio.SampleRate() > 0 && audio.SamplesPerFrame() > 0, "frame parameters");
        Check(joined >= 0, "joined duration not negative");
    }
    if (audio.Valid())
        Check(duration >= 0.1 && audio.BitRate() >= 8 && audio.BitRate() <= 448, "valid means plausible");
    Check(audio.ID3v2().Size() <= qint64(ASize), "ID3v2 size inside the file");

    // Every text the tool prints.
    const QString texts = audio.Layer() + audio.ChannelMode() + audio.Emphasis() + audio.Encoder() +
                          audio.VBR().VendorID + audio.ID3v1().Genre() + audio.ID3v2().Title();
    Check(texts.size() >= 0, "texts");
    return 0;
}
