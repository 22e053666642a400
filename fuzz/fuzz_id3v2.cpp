// libFuzzer target for the ID3v2 tag container: reading any bytes, then writing the tag back in
// front of the same bytes and removing it again. A write must keep the audio behind the old tag
// and produce a tag that reads back to the same frames; anything else aborts.
#include "audio/ID3v2Tags.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void Require(bool ACondition, const char* AWhat)
{
    if (!ACondition) {
        std::fprintf(stderr, "invariant broken: %s\n", AWhat);
        std::abort();
    }
}

// Every accessor of every frame, for what they might trip over.
void ReadEverything(TID3v2Tag& ATag)
{
    QString description;
    QByteArray bytes;
    std::uint8_t type = 0;
    for (const auto& frame : ATag.Frames()) {
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        (void)frame->FrameID();
        (void)frame->FrameType();
        (void)frame->FrameTypeDescription();
        (void)frame->GetText();
        (void)frame->GetUserText(description);
        (void)frame->GetCommentsLyrics(bytes, description);
        (void)frame->GetUserdefinedURL(description);
        (void)frame->GetURL();
        (void)frame->GetPicture(bytes, type, description, &sink);
        (void)frame->GetRating(bytes);
        (void)frame->GetPersonalPlayCounter(bytes);
        (void)frame->GetPrivateFrame(bytes, &sink);
        (void)frame->FlagUnknownEncoding();
    }
    (void)ATag.Genre();
    (void)ATag.Year();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The writer's temporary files go to a directory of this process alone, in memory where the
    // system offers it, so syncing them costs nothing.
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString directory = base + QStringLiteral("/lernado-fuzz-id3v2-%1").arg(::getpid());
    QDir().mkpath(directory);
    qputenv("TMPDIR", QFile::encodeName(directory));
    static const QString ownDirectory = directory;
    std::atexit([] { QDir().rmdir(ownDirectory); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize)
{
    const QByteArray input(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));

    TID3v2Tag tag;
    {
        QByteArray copy = input;
        QBuffer stream(&copy);
        stream.open(QIODevice::ReadOnly);
        tag.ReadFromStream(&stream);
        Require(copy == input, "reading changed the stream");
    }
    ReadEverything(tag);

    // The writer takes the old tag's size from the stream and everything behind it as audio.
    const qsizetype oldSize = std::min<qsizetype>(tag.Size(), input.size());
    const QByteArray audio = input.mid(oldSize);

    // Some inputs also change texts, taken from their own bytes.
    if (ASize > 0 && (AData[0] & 1)) {
        tag.SetTitle(QString::fromUtf8(input.left(24)));
        tag.SetGenre(QString::fromLatin1(input.mid(3, 8)));
        tag.SetYear(QString::fromLatin1(input.mid(5, 5)));
        tag.SetFlgUnsynch((AData[0] & 2) != 0);
    }

    QByteArray file = input;
    QBuffer stream(&file);
    stream.open(QIODevice::ReadWrite);
    const TMP3Error written = tag.WriteToStream(&stream);
    if (written != MP3ERR_None)
        return 0;
    Require(file.size() == qsizetype(tag.Size()) + audio.size(), "file size is not tag plus audio");
    Require(file.mid(tag.Size()) == audio, "audio changed");

    TID3v2Tag again;
    Require(again.ReadFromStream(&stream) == MP3ERR_None, "written tag does not read back");
    Require(again.Frames().size() == tag.Frames().size(), "frame count changed");
    for (std::size_t i = 0; i < tag.Frames().size(); ++i) {
        Require(again.Frames()[i]->FrameIDString() == tag.Frames()[i]->FrameIDString(),
                "frame identifier changed");
        Require(again.Frames()[i]->Data() == tag.Frames()[i]->Data(), "frame content changed");
    }
    Require(again.Size() == tag.Size(), "tag size changed");

    Require(again.RemoveFromStream(&stream) == MP3ERR_None, "written tag cannot be removed");
    Require(file == audio, "removing left more than the audio");
    return 0;
}
