// The tag writer on a 50 MB recording: an update that fits the old tag's padding is written in
// place; one without padding moves all the audio through a temporary copy.
#include "audio/ID3v2Tags.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

constexpr qint64 AudioSize = 50 * 1024 * 1024;

// 50 MB of MPEG-like frames behind no tag, written once per benchmark.
QString MakeRecording(const QTemporaryDir& ADir)
{
    const QString name = ADir.filePath(QStringLiteral("lesson.mp3"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray frame(417, '\0');
    std::uint32_t state = 1;
    for (qint64 written = 0; written < AudioSize; written += frame.size()) {
        frame[0] = '\xFF';
        frame[1] = '\xFB';
        frame[2] = '\x90';
        for (int i = 4; i < frame.size(); ++i) {
            state = state * 1103515245u + 12345u;
            frame[i] = static_cast<char>(state >> 16);
        }
        file.write(frame);
    }
    return name;
}

void SetTexts(TID3v2Tag& ATag, std::int64_t ARound)
{
    ATag.SetTitle(QStringLiteral("Lekcja %1").arg(ARound));
    ATag.SetArtist(QStringLiteral("Lernado"));
    ATag.SetAlbum(QStringLiteral("Angielski – poziom A1"));
    ATag.SetGenre(QStringLiteral("Speech"));
    ATag.SetYear(QStringLiteral("2012"));
}

void BM_InPlaceUpdate(benchmark::State& AState)
{
    QTemporaryDir dir;
    const QString name = MakeRecording(dir);
    {
        // The first write gives the file a padded tag.
        TID3v2Tag tag;
        tag.ReadFromFile(name);
        SetTexts(tag, 0);
        if (tag.WriteToFile(name) != MP3ERR_None)
            AState.SkipWithError("first write failed");
    }
    std::int64_t round = 0;
    for (auto _ : AState) {
        TID3v2Tag tag;
        tag.ReadFromFile(name);
        SetTexts(tag, ++round);
        if (tag.WriteToFile(name) != MP3ERR_None)
            AState.SkipWithError("write failed");
    }
}
BENCHMARK(BM_InPlaceUpdate)->Unit(benchmark::kMillisecond);

void BM_Rewrite(benchmark::State& AState)
{
    QTemporaryDir dir;
    const QString name = MakeRecording(dir);
    std::int64_t round = 0;
    for (auto _ : AState) {
        TID3v2Tag tag;
        tag.ReadFromFile(name);
        SetTexts(tag, ++round);
        // Without padding every write moves the audio.
        tag.SetUsePadding(false);
        if (tag.WriteToFile(name) != MP3ERR_None)
            AState.SkipWithError("write failed");
    }
    AState.SetBytesProcessed(AState.iterations() * AudioSize);
}
BENCHMARK(BM_Rewrite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
