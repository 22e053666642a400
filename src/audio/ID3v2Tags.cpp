/*
 * Reads, writes and removes the ID3v2 tag at the start of an MP3 stream or file, and gives access
 * to its text frames. ReadFromStream parses the 10-byte header, skips any extended header, undoes
 * tag-wide unsynchronisation and splits the frame area into TID3v2Frame objects, leaving the bytes
 * after the last valid identifier as padding. DoWrite builds the new tag in a temporary file. It
 * then either overwrites the old tag in place with zeros filling its room, or parks the audio in a
 * second temporary file that is synced to disk and copies it back behind a newly padded tag. The
 * public Read, Write and Remove entry points run inside Guarded, so each answers a TMP3Error
 * instead of throwing.
 */
#include "audio/ID3v2Tags.h"

#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <limits>
#include <unistd.h>

namespace {

// ReadCaption also titles the error box of RemoveFromStream.
const QString ReadCaption = QStringLiteral("Error");
const QString WriteCaption = QStringLiteral("Error Error");

// The cluster size used when clustered padding is off, when there is no file name, or when the
// file system reports a block size of 0.
constexpr std::uint32_t DefaultCluster = 2048;
// Bytes the old tag must have to spare beyond the new one before it is rewritten in place.
constexpr qint64 InPlaceSlack = 30;
// The largest size a tag header can declare.
constexpr qint64 MaxTagBody = (qint64(1) << 28) - 1;
// Copies and zero fills move at most 1 MiB at a time, so memory use stays bounded for any audio
// length.
constexpr qint64 CopyChunk = 1 << 20;
// Counters run from 0 to 0xFFFF, so at most 65536 names are tried before giving up.
constexpr int MaxTempCounter = 0x10000;

// QByteArray::at yields a possibly signed char; the cast keeps values 0x80 and above from turning
// negative before they are shifted.
std::uint8_t Byte(const QByteArray& AData, qsizetype AIndex)
{
    return static_cast<std::uint8_t>(AData.at(AIndex));
}

// Leading and trailing blanks and control characters removed.
QString TrimControls(const QString& AText)
{
    // Every UTF-16 code unit up to 0x20 is trimmed, so tabs, newlines and other C0 controls go
    // along with spaces: "  a\t" gives "a".
    qsizetype begin = 0;
    qsizetype end = AText.size();
    while (begin < end && AText.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && AText.at(end - 1).unicode() <= 0x20)
        --end;
    return AText.mid(begin, end - begin);
}

// A decimal integer with an optional sign and leading blanks, or ADefault when the text is not
// one or does not fit 32 bits.
int StrToIntDef(const QString& AText, int ADefault)
{
    // Only spaces count as leading blanks here. An empty text, or a sign with no digits after it,
    // gives ADefault.
    qsizetype i = 0;
    while (i < AText.size() && AText.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < AText.size() && (AText.at(i) == QLatin1Char('+') || AText.at(i) == QLatin1Char('-'))) {
        negative = AText.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == AText.size())
        return ADefault;
    qint64 value = 0;
    for (; i < AText.size(); ++i) {
        const char16_t ch = AText.at(i).unicode();
        if (ch < u'0' || ch > u'9')
            return ADefault;
        value = value * 10 + (ch - u'0');
        // This stops the accumulation before qint64 can overflow on long digit strings. 2^31
        // itself is let through so that "-2147483648" can still reach int's minimum.
        if (value > qint64(1) << 31)
            return ADefault;
    }
    if (negative)
        value = -value;
    // "2147483648" passes the loop but fails here and yields ADefault, while its negative fits.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return ADefault;
    return static_cast<int>(value);
}

// The counter is written as hexadecimal, in upper case, with at least two digits: 10 gives
// "TagTemp.t0A" and 300 gives "TagTemp.t12C".
QString TempCandidate(const QString& ADirectory, int ACounter)
{
    return ADirectory + QStringLiteral("TagTemp.t") +
           QStringLiteral("%1").arg(ACounter, 2, 16, QLatin1Char('0')).toUpper();
}

// Empty when the temporary directory does not exist; the root is no stand-in for it.
QString TempDirectory()
{
    // The result always ends in '/', so TempCandidate can append a file name directly.
    QString directory = TrimControls(QDir::tempPath());
    if (directory.isEmpty())
        return {};
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return directory;
}

// A temporary file of the writer: created exclusively under the first free name, removed when
// the object ends unless Keep was set because it holds the only complete copy of the audio.
struct TTempFile {
    QString Name;
    QFile File;
    // Once Keep is set, Remove leaves both the file and Name in place, so the copy survives the
    // object.
    bool Keep = false;

    TTempFile() = default;
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile() { Remove(); }

    // The name check only skips entries that already exist; exclusive creation is what actually
    // claims the name. Any error other than EEXIST, an empty temp directory, or running out of
    // counters answers false.
    bool Create()
    {
        const QString directory = TempDirectory();
        for (int counter = 0; !directory.isEmpty() && counter < MaxTempCounter; ++counter) {
            const QString candidate = TempCandidate(directory, counter);
            if (FileSystem::EntryExists(candidate))
                continue;
            const int handle = SafeFile::CreateExclusive(candidate);
            if (handle < 0) {
                // Taken between the check and the creation: the next counter will do.
                if (errno == EEXIST)
                    continue;
                return false;
            }
            // Name is set before File.open, so a failed open still lets Remove delete the file
            // that was just created.
            Name = candidate;
            if (!File.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
                ::close(handle);
                return false;
            }
            return true;
        }
        return false;
    }

    // Closes the written file and opens it again for reading from the start.
    bool ReopenForReading()
    {
        // Flushing before closing surfaces pending write errors as false, rather than losing them
        // in close. The file is reopened without following links and positioned at the start.
        if (File.isOpen() && !File.flush())
            return false;
        File.close();
        const int handle = FileSystem::OpenForReadingNoFollow(Name);
        if (handle < 0)
            return false;
        if (!File.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(handle);
            return false;
        }
        return true;
    }

    void Remove()
    {
        File.close();
        // With Keep set, both the file and its name stay, so a later Remove (the destructor's)
        // does not delete them either.
        if (!Name.isEmpty() && !Keep)
            QFile::remove(Name);
        if (!Keep)
            Name.clear();
    }
};

// CopyBytes callers use ReadShort and WriteFailed to tell a failing source from a failing target.
enum class TCopyResult { Ok, ReadShort, WriteFailed };

// Copies ACount bytes from the current position of ASource to ADest, in pieces.
TCopyResult CopyBytes(QIODevice* ASource, QIODevice* ADest, qint64 ACount)
{
    QByteArray buffer;
    while (ACount > 0) {
        // read returns at most the requested count. An empty result, at end of data or on error,
        // stops the copy with ReadShort; a count of 0 or less copies nothing and answers Ok.
        buffer = ASource->read(std::min(CopyChunk, ACount));
        if (buffer.isEmpty())
            return TCopyResult::ReadShort;
        if (ADest->write(buffer) != buffer.size())
            return TCopyResult::WriteFailed;
        ACount -= buffer.size();
    }
    return TCopyResult::Ok;
}

bool WriteZeros(QIODevice* ADest, qint64 ACount)
{
    // One buffer of at most 1 MiB is reused for the whole run. A count of 0 or below makes it
    // empty and writes nothing, answering true.
    const QByteArray zeros(static_cast<qsizetype>(std::min(CopyChunk, std::max<qint64>(ACount, 0))), '\0');
    while (ACount > 0) {
        const qint64 piece = std::min<qint64>(ACount, zeros.size());
        if (ADest->write(zeros.constData(), piece) != piece)
            return false;
        ACount -= piece;
    }
    return true;
}

// Hands what was written to a file to the system, and with ADurable to the disk as well; memory
// streams have nothing to do.
bool Flush(QIODevice* AStream, bool ADurable)
{
    // Memory devices such as QBuffer are not QFileDevice, so nothing needs flushing and the answer
    // is true.
    if (auto* file = qobject_cast<QFileDevice*>(AStream))
        return ADurable ? FileSystem::SyncToDisk(*file) : file->flush();
    return true;
}

QString ExceptionText(const std::exception& AError)
{
    // what() is decoded with the local 8-bit codec.
    return QString::fromLocal8Bit(AError.what());
}

// Runs one operation of the tag: whatever escapes it is shown in the tag's error box and answered
// as ID3ERR_Unclassified, so no exception reaches the caller.
template <typename TAction> TMP3Error Guarded(const QString& ACaption, const char* AWhat, TAction&& AAction)
{
    try {
        // Temporary files that the action owns are destroyed while the exception unwinds, so their
        // copies are deleted unless Keep was set.
        return AAction();
    } catch (const std::exception& error) {
        Dialogs().ShowError(ACaption, ExceptionText(error));
    } catch (...) {
        Dialogs().ShowError(ACaption,
                            QStringLiteral("Unexpected failure while %1 the tag").arg(QLatin1String(AWhat)));
    }
    return ID3ERR_Unclassified;
}

} // namespace

QString MP3ErrorName(TMP3Error AError)
{
    static const char* const Names[] = {
        "MP3ERR_None",         "MP3ERR_NoFile",   "MP3ERR_FOpenCrt",       "MP3ERR_FOpenR",
        "MP3ERR_FOpenRW",      "MP3ERR_FOpenW",   "MP3ERR_SRead",          "MP3ERR_SWrite",
        "ID3ERR_Cache",        "ID3ERR_NoTag",    "ID3ERR_Invalid_Header", "ID3ERR_Compression",
        "ID3ERR_Unclassified", "MPEGERR_NoFrame",
    };
    // Names follows the enum order. Any value past MPEGERR_NoFrame falls back to
    // "ID3ERR_Unclassified" rather than indexing beyond the array.
    return QString::fromLatin1(AError <= MPEGERR_NoFrame ? Names[AError] : "ID3ERR_Unclassified");
}

std::uint32_t DecodeSyncSafe(const QByteArray& ABytes, qsizetype AOffset)
{
    // Each byte contributes seven bit positions: bytes 00 00 02 01 give (2 << 7) | 1 = 257.
    return (std::uint32_t(Byte(ABytes, AOffset)) << 21) | (std::uint32_t(Byte(ABytes, AOffset + 1)) << 14) |
           (std::uint32_t(Byte(ABytes, AOffset + 2)) << 7) | std::uint32_t(Byte(ABytes, AOffset + 3));
}

QByteArray EncodeSyncSafe(std::uint32_t AValue)
{
    QByteArray bytes(4, Qt::Uninitialized);
    // Each byte keeps seven bits: 257 becomes 00 00 02 01, the inverse of DecodeSyncSafe for
    // values below 2^28.
    bytes[0] = static_cast<char>((AValue >> 21) & 0x7F);
    bytes[1] = static_cast<char>((AValue >> 14) & 0x7F);
    bytes[2] = static_cast<char>((AValue >> 7) & 0x7F);
    bytes[3] = static_cast<char>(AValue & 0x7F);
    return bytes;
}

const QStringList& GenreNames()
{
    // The order matters: GenreIndex and Genre use list positions as genre numbers, so inserting a
    // name shifts every number after it.
    static const QStringList Names{
        "Blues",
        "Classic Rock",
        "Country",
        "Dance",
        "Disco",
        "Funk",
        "Grunge",
        "Hip-Hop",
        "Jazz",
        "Metal",
        "New Age",
        "Oldies",
        "Other",
        "Pop",
        "R&B",
        "Rap",
        "Reggae",
        "Rock",
        "Techno",
        "Industrial",
        "Alternative",
        "Ska",
        "Death Metal",
        "Pranks",
        "Soundtrack",
        "Euro-Techno",
        "Ambient",
        "Trip-Hop",
        "Vocal",
        "Jazz+Funk",
        "Fusion",
        "Trance",
        "Classical",
        "Instrumental",
        "Acid",
        "House",
        "Game",
        "Sound Clip",
        "Gospel",
        "Noise",
        "AlternRock",
        "Bass",
        "Soul",
        "Punk",
        "Space",
        "Meditative",
        "Instrumental Pop",
        "Instrumental Rock",
        "Ethnic",
        "Gothic",
        "Darkwave",
        "Techno-Industrial",
        "Electronic",
        "Pop-Folk",
        "Eurodance",
        "Dream",
        "Southern Rock",
        "Comedy",
        "Cult",
        "Gangsta",
        "Top 40",
        "Christian Rap",
        "Pop/Funk",
        "Jungle",
        "Native American",
        "Cabaret",
        "New Wave",
        "Psychadelic",
        "Rave",
        "Showtunes",
        "Trailer",
        "Lo-Fi",
        "Tribal",
        "Acid Punk",
        "Acid Jazz",
        "Polka",
        "Retro",
        "Musical",
        "Rock & Roll",
        "Hard Rock",
        "Folk",
        "Folk-Rock",
        "National Folk",
        "Swing",
        "Fast Fusion",
        "Bebob",
        "Latin",
        "Revival",
        "Celtic",
        "Bluegrass",
        "Avantgarde",
        "Gothic Rock",
        "Progessive Rock",
        "Psychedelic Rock",
        "Symphonic Rock",
        "Slow Rock",
        "Big Band",
        "Chorus",
        "Easy Listening",
        "Acoustic",
        "Humour",
        "Speech",
        "Chanson",
        "Opera",
        "Chamber Music",
        "Sonata",
        "Symphony",
        "Booty Bass",
        "Primus",
        "Porn Groove",
        "Satire",
        "Slow Jam",
        "Club",
        "Tango",
        "Samba",
        "Folklore",
        "Ballad",
        "Power Ballad",
        "Rhythmic Soul",
        "Freestyle",
        "Duet",
        "Punk Rock",
        "Drum Solo",
        "A capella",
        "Euro-House",
        "Dance Hall",
        "Goa",
        "Drum & Bass",
        "Club-House",
        "Hardcore",
        "Terror",
        "Indie",
        "BritPop",
        "Negerunk",
        "Polsk Punk",
        "Beat",
        "Christian Gangsta Rap",
        "Heavy Metal",
        "Black Metal",
        "Crossover",
        "Contemporary Christian",
        "Christian Rock",
        "Merengue",
        "Salsa",
        "Trash Metal",
        "Anime",
        "JPop",
        "Synthpop",
    };
    return Names;
}

int GenreIndex(const QString& AName)
{
    const QStringList& names = GenreNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The first case-insensitive match wins, so "rock" gives 17.
        if (names.at(i).compare(AName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QString MakeTempFileName()
{
    const QString directory = TempDirectory();
    // Unlike TTempFile::Create, this only checks that a name is free and creates nothing. It is
    // empty when the temp directory is missing or all 65536 names are taken.
    for (int counter = 0; !directory.isEmpty() && counter < MaxTempCounter; ++counter) {
        const QString candidate = TempCandidate(directory, counter);
        if (!FileSystem::EntryExists(candidate))
            return candidate;
    }
    return {};
}

std::uint32_t ClusterPadding(const QString& AFileName, bool AClustered, std::uint64_t ATotal)
{
    std::uint32_t cluster = DefaultCluster;
    if (AClustered && !TrimControls(AFileName).isEmpty()) {
        if (const std::uint32_t blockSize = FileSystem::BlockSize(QFileInfo(AFileName).absolutePath()))
            cluster = blockSize;
    }
    // Adds up to the next cluster boundary strictly above ATotal. With a cluster of 2048, a total
    // of 5000 gives 6144 − 5000 = 1144, and an exact 4096 gives a whole cluster of 2048.
    return static_cast<std::uint32_t>(cluster * (ATotal / cluster + 1) - ATotal);
}

TID3v2Tag::TID3v2Tag() = default;

TID3v2Tag::~TID3v2Tag() = default;

// Clear switches FUsePadding on, but ParseFrameList then sets it from what the read tag holds. The
// version returns to TID3Version's default.
void TID3v2Tag::Clear()
{
    FFrames.clear();
    FVersion = TID3Version{};
    FTagSize = 0;
    FDataSize = 0;
    FPaddingSize = 0;
    FExists = false;
    FFlgUnsynch = FFlgCompression = FFlgExtended = FFlgExperimental = FFlgFooterPresent = FFlgUnknown = false;
    FUsePadding = true;
    FUseClusteredPadding = true;
}

TMP3Error TID3v2Tag::ParseTagHeader(QIODevice* AStream)
{
    QByteArray header;
    // The header is always read from offset 0. It has 10 bytes: "ID3", major, minor, flags, and
    // four size bytes.
    if (!AStream->seek(0) || !ReadExactly(AStream, 10, header))
        return MP3ERR_SRead;
    if (!header.startsWith("ID3"))
        return ID3ERR_NoTag;
    const std::uint8_t major = Byte(header, 3);
    if (major < 2 || major > 4)
        return ID3ERR_Invalid_Header;

    // The declared size excludes the header, so 10 is added: a declared 257 gives a tag of 267
    // bytes, and 277 with a footer.
    FTagSize = DecodeSyncSafe(header, 6) + 10;
    FExists = true;
    const std::uint8_t flags = Byte(header, 5);
    FFlgUnsynch = (flags & 0x80) != 0;
    // Bit 0x40 means compression in 2.2 and an extended header in 2.3 and 2.4, so each flag is
    // tested only for its versions.
    FFlgCompression = major == 2 && (flags & 0x40) != 0;
    FFlgExtended = major != 2 && (flags & 0x40) != 0;
    FFlgExperimental = major != 2 && (flags & 0x20) != 0;
    FFlgFooterPresent = major == 4 && (flags & 0x10) != 0;
    // Flag bits that the version does not define are collected here: the low six bits for 2.2, the
    // low five for 2.3 and the low four for 2.4.
    FFlgUnknown = (flags & (major == 2 ? 0x3F : major == 3 ? 0x1F : 0x0F)) != 0;
    if (FFlgFooterPresent)
        FTagSize += 10;
    FVersion = TID3Version{major, Byte(header, 4)};
    // The version and size are already stored when this error returns, so callers can still see
    // them.
    if (FFlgCompression)
        return ID3ERR_Compression;

    if (FFlgExtended) {
        QByteArray sizeBytes;
        if (!ReadExactly(AStream, 4, sizeBytes))
            return MP3ERR_SRead;
        qint64 skip = 0;
        if (major == 3) {
            // The 2.3 extended-header size is a plain big-endian 32-bit number and excludes its
            // own four bytes, so all of it is skipped.
            skip = (qint64(Byte(sizeBytes, 0)) << 24) | (qint64(Byte(sizeBytes, 1)) << 16) |
                   (qint64(Byte(sizeBytes, 2)) << 8) | Byte(sizeBytes, 3);
        } else {
            // The 2.4 size counts the whole extended header, its own four bytes included.
            skip = std::max<qint64>(0, qint64(DecodeSyncSafe(sizeBytes)) - 4);
        }
        // Seeking past the end would grow a writable memory stream.
        if (skip > AStream->size() - AStream->pos() || !AStream->seek(AStream->pos() + skip))
            return MP3ERR_SRead;
    }
    // On success the stream stands at the first frame byte. ReadFromStream relies on this position
    // to know where the frame area starts.
    return MP3ERR_None;
}

TMP3Error TID3v2Tag::ParseFrameList(const QByteArray& AFrameArea)
{
    // A tag whose frames fill the area exactly ends with FUsePadding false. DoWrite then adds no
    // padding and never writes in place.
    FUsePadding = false;
    QByteArray area = AFrameArea;
    QBuffer stream(&area);
    stream.open(QIODevice::ReadOnly);
    const int idLength = FVersion.Major == 2 ? 3 : 4;
    while (stream.pos() < area.size()) {
        const qint64 start = stream.pos();
        const QByteArray id = stream.read(idLength);
        // Fewer bytes than an identifier cannot start a frame; they count as padding too.
        if (id.size() < idLength || !IsValidFrameIDForVersion(id, FVersion.Major)) {
            // Padding counts from the start of the rejected identifier, so the bytes of that
            // identifier are included. An area of 100 bytes whose bad identifier starts at 80
            // gives 20.
            FPaddingSize = static_cast<std::uint32_t>(area.size() - start);
            FUsePadding = true;
            break;
        }
        // Each frame takes the tag's current code-page settings before it reads its content.
        auto frame = std::make_unique<TID3v2Frame>(id, FVersion.Major);
        frame->SetAlwaysWriteUnicode(FAlwaysWriteUnicode);
        frame->SetCharCode(FCharCode);
        frame->SetAutoCorrectCodepage(FAutoCorrectCodepage);
        // A frame that fails to read stops the parse with MP3ERR_SRead, but the frames before it
        // stay in FFrames.
        if (!frame->ReadFromStream(&stream))
            return MP3ERR_SRead;
        FFrames.push_back(std::move(frame));
    }
    return MP3ERR_None;
}

TMP3Error TID3v2Tag::ReadFromStream(QIODevice* AStream)
{
    return Guarded(ReadCaption, "reading", [&]() -> TMP3Error {
        // Clear runs first, so a failed read leaves an emptied tag rather than the earlier
        // content.
        Clear();
        const TMP3Error result = ParseTagHeader(AStream);
        if (!FExists || result != MP3ERR_None)
            return result;
        // A tag that claims more bytes than the stream holds is a read error whatever its flags:
        // its frames are not trusted, and no memory is taken for bytes that do not exist.
        if (qint64(FTagSize) > AStream->size())
            return MP3ERR_SRead;
        QByteArray area;
        // The frame area runs from after the header and any extended header up to FTagSize. A
        // footer, when present, falls inside it.
        if (!ReadExactly(AStream, std::max<qint64>(0, qint64(FTagSize) - AStream->pos()), area))
            return MP3ERR_SRead;
        // 2.4 frames carry their own unsynchronisation.
        if (FFlgUnsynch && FVersion.Major != 4)
            area = UndoUnsync(area);
        return ParseFrameList(area);
    });
}

TMP3Error TID3v2Tag::WriteToStream(QIODevice* AStream)
{
    return Guarded(WriteCaption, "writing", [&] { return DoWrite(AStream); });
}

TMP3Error TID3v2Tag::DoWrite(QIODevice* AStream)
{
    // A tag with no frames gets a title of one space, so the written tag always holds at least one
    // frame.
    if (FFrames.empty())
        SetText(IDv2_TITEL, QStringLiteral(" "));

    // The new tag is assembled in A.
    TTempFile tagFile;
    if (!tagFile.Create())
        return MP3ERR_FOpenCrt;
    // The four size bytes are zero for now. They are filled in once the padding is known and
    // rewritten at offset 0.
    QByteArray header("ID3", 3);
    header.append(static_cast<char>(FVersion.Major));
    header.append(static_cast<char>(FVersion.Minor));
    header.append(static_cast<char>(FFlgUnsynch ? 0x80 : 0x00));
    header.append(4, '\0');
    if (tagFile.File.write(header) != header.size())
        return MP3ERR_SWrite;
    // Tag-wide unsynchronisation for 2.2 and 2.3 must cover all frames together, so the frames are
    // gathered in memory first. Version 2.4 unsynchronises each frame as it is written.
    if (FFlgUnsynch && FVersion.Major != 4) {
        QBuffer frames;
        frames.open(QIODevice::WriteOnly);
        for (const auto& frame : FFrames) {
            if (!frame->WriteToStream(&frames))
                return MP3ERR_SWrite;
        }
        QByteArray unsynced;
        ApplyUnsync(frames.data(), unsynced);
        if (tagFile.File.write(unsynced) != unsynced.size())
            return MP3ERR_SWrite;
    } else {
        for (const auto& frame : FFrames) {
            if (!(FFlgUnsynch ? frame->WriteUnsyncedToStream(&tagFile.File)
                              : frame->WriteToStream(&tagFile.File)))
                return MP3ERR_SWrite;
        }
    }
    // tagLength covers the header plus the frames, with no padding.
    const qint64 tagLength = tagFile.File.pos();

    // The old tag's size comes from the target itself. A size beyond the end of the stream means
    // the whole stream is the broken tag.
    qint64 oldSize = 0;
    {
        TID3v2Tag old;
        // A missing or invalid old tag leaves FTagSize at 0, so the whole stream counts as audio.
        old.ParseTagHeader(AStream);
        oldSize = old.FTagSize;
    }
    const qint64 streamSize = AStream->size();
    oldSize = std::min(oldSize, streamSize);
    const qint64 audioLength = streamSize - oldSize;

    // Writing in place needs more than 30 spare bytes. An old tag of 4096 with a new one of 4000
    // qualifies, since 4096 > 4030, and gets 96 bytes of padding; a new one of 4070 forces a
    // rewrite.
    const bool inPlace = FUsePadding && oldSize > tagLength + InPlaceSlack;
    TTempFile audioFile;
    qint64 reserve = 0;
    if (!inPlace) {
        // The audio is parked in B, and made durable there, before the target is touched.
        if (!audioFile.Create() || !AStream->seek(oldSize) ||
            CopyBytes(AStream, &audioFile.File, audioLength) != TCopyResult::Ok ||
            !FileSystem::SyncToDisk(audioFile.File) || audioFile.File.size() != audioLength)
            return ID3ERR_Cache;
        // Unless the stream already ends in a 128-byte block starting with "TAG", 128 extra bytes
        // are counted in the padding total. A failed seek or a short read leaves this at 0.
        if (streamSize >= 128 && AStream->seek(streamSize - 128)) {
            const QByteArray mark = AStream->read(3);
            if (mark.size() == 3)
                reserve = mark == "TAG" ? 0 : 128;
        }
    }

    qint64 dataSize = tagLength;
    qint64 paddingSize = 0;
    // Example: with data 3000, audio 1,000,000 and reserve 128, the total is 1,003,128. With a
    // cluster of 2048, the padding is 490 × 2048 − 1,003,128 = 392. Without padding the tag is
    // exactly its data.
    if (FUsePadding && !inPlace)
        paddingSize =
            ClusterPadding(FFilename, FUseClusteredPadding, std::uint64_t(dataSize + audioLength + reserve));
    else if (FUsePadding)
        paddingSize = oldSize - dataSize;
    const qint64 tagSize = dataSize + paddingSize;
    // A size the header cannot declare would leave a tag that swallows the audio behind it.
    if (tagSize - 10 > MaxTagBody) {
        Dialogs().ShowError(WriteCaption, QStringLiteral("The tag is too large: %1 bytes").arg(tagSize));
        return ID3ERR_Unclassified;
    }
    FDataSize = static_cast<std::uint32_t>(dataSize);
    FPaddingSize = static_cast<std::uint32_t>(paddingSize);
    FTagSize = static_cast<std::uint32_t>(tagSize);

    // Only the body size is declared, so FTagSize − 10 is encoded into header bytes 6 to 9.
    header.replace(6, 4, EncodeSyncSafe(FTagSize - 10));
    if (!tagFile.File.seek(0) || tagFile.File.write(header) != header.size())
        return MP3ERR_SWrite;
    // The assembled tag is copied from the start of its file, and the flush inside
    // ReopenForReading reports any late write failure first.
    if (!tagFile.ReopenForReading())
        return MP3ERR_FOpenCrt;

    // From here on the target changes; in a rewrite B holds the only complete copy of the audio.
    audioFile.Keep = !inPlace;
    // In place, the tag plus its zeros cover exactly the old tag's bytes, so the audio and the
    // stream length stay untouched.
    if (!AStream->seek(0) || CopyBytes(&tagFile.File, AStream, tagLength) != TCopyResult::Ok ||
        !WriteZeros(AStream, paddingSize))
        return MP3ERR_SWrite;
    if (!inPlace) {
        if (!audioFile.ReopenForReading() ||
            CopyBytes(&audioFile.File, AStream, audioLength) != TCopyResult::Ok)
            return MP3ERR_FOpenR;
        // The size check that follows requires the stream to end right after the copied audio.
        CutStreamAtPosition(AStream);
    }
    // The copy of the audio is deleted only once the moved audio is on the disk. An update in
    // place touched no audio and leaves no copy behind, so it need not wait for the disk.
    if (!Flush(AStream, !inPlace) || (!inPlace && AStream->size() != tagSize + audioLength))
        return MP3ERR_SWrite;
    // Only after the verified, durable write can the parked audio copy be deleted by the
    // destructor.
    audioFile.Keep = false;
    return MP3ERR_None;
}

TMP3Error TID3v2Tag::RemoveFromStream(QIODevice* AStream)
{
    return Guarded(ReadCaption, "removing", [&] { return DoRemove(AStream); });
}

TMP3Error TID3v2Tag::DoRemove(QIODevice* AStream)
{
    // Only the old header is parsed. A stream with no tag, or one whose header is invalid, answers
    // ID3ERR_NoTag and is left unchanged.
    qint64 tagSize = 0;
    {
        TID3v2Tag old;
        old.ParseTagHeader(AStream);
        if (!old.FExists)
            return ID3ERR_NoTag;
        tagSize = old.FTagSize;
    }
    const qint64 streamSize = AStream->size();
    // A declared size beyond the stream's end removes everything, leaving an audio length of 0.
    tagSize = std::min(tagSize, streamSize);
    const qint64 audioLength = streamSize - tagSize;

    TTempFile audioFile;
    if (!audioFile.Create())
        return MP3ERR_FOpenCrt;
    // The audio must sit synced on disk, at its full length, before the target is changed.
    if (!AStream->seek(tagSize) || CopyBytes(AStream, &audioFile.File, audioLength) != TCopyResult::Ok ||
        !FileSystem::SyncToDisk(audioFile.File) || audioFile.File.size() != audioLength)
        return ID3ERR_Cache;
    if (!audioFile.ReopenForReading())
        return ID3ERR_Cache;

    // From here on the stream is modified, so a failure leaves the temporary copy on disk as the
    // only complete audio.
    audioFile.Keep = true;
    // The stream is shortened to its final length before the audio is copied to offset 0, so the
    // copy then overwrites the old tag region and beyond.
    if (!AStream->seek(audioLength))
        return MP3ERR_SWrite;
    CutStreamAtPosition(AStream);
    if (!AStream->seek(0))
        return MP3ERR_SWrite;
    // A short read from the copy answers ID3ERR_Cache, while a failing target answers
    // MP3ERR_SWrite.
    switch (CopyBytes(&audioFile.File, AStream, audioLength)) {
    case TCopyResult::ReadShort:
        return ID3ERR_Cache;
    case TCopyResult::WriteFailed:
        return MP3ERR_SWrite;
    case TCopyResult::Ok:
        break;
    }
    // The removal counts as done only when the data is durable and the stream is exactly the audio
    // length.
    if (!Flush(AStream, true) || AStream->size() != audioLength)
        return MP3ERR_SWrite;
    audioFile.Keep = false;
    return MP3ERR_None;
}

TMP3Error TID3v2Tag::ReadFromFile(const QString& AFileName)
{
    // FFilename changes only for an existing file. Reading uses a read-only open.
    if (!QFileInfo::exists(AFileName))
        return MP3ERR_NoFile;
    FFilename = AFileName;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return MP3ERR_FOpenR;
    return ReadFromStream(&file);
}

TMP3Error TID3v2Tag::WriteToFile(const QString& AFileName)
{
    return UpdateFile(AFileName, &TID3v2Tag::WriteToStream);
}

TMP3Error TID3v2Tag::RemoveFromFile(const QString& AFileName)
{
    return UpdateFile(AFileName, &TID3v2Tag::RemoveFromStream);
}

TMP3Error TID3v2Tag::UpdateFile(const QString& AFileName, TMP3Error (TID3v2Tag::*AOperation)(QIODevice*))
{
    if (!QFileInfo::exists(AFileName))
        return MP3ERR_NoFile;
    FFilename = AFileName;
    QFile file(AFileName);
    // ExistingOnly keeps a file that vanished after the existence check from being created empty.
    // FFilename is already set, so ClusterPadding looks up the block size of this file's
    // directory.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return MP3ERR_FOpenRW;
    // Writing through WriteToStream directly uses whatever FFilename holds; if it is empty, the
    // default 2048-byte cluster applies.
    return (this->*AOperation)(&file);
}

QByteArray TID3v2Tag::FrameIDText(TFrameIDs AID) const
{
    return FrameIDForVersion(AID, FVersion.Major);
}

TID3v2Tag::TFrameList::iterator TID3v2Tag::FindFrame(const QByteArray& AIdentifier)
{
    // This is a linear scan by exact identifier bytes, and only the first match is returned.
    return std::find_if(FFrames.begin(), FFrames.end(),
                        [&](const auto& AFrame) { return AFrame->FrameIDString() == AIdentifier; });
}

TID3v2Tag::TFrameList::const_iterator TID3v2Tag::FindFrame(const QByteArray& AIdentifier) const
{
    return std::find_if(FFrames.cbegin(), FFrames.cend(),
                        [&](const auto& AFrame) { return AFrame->FrameIDString() == AIdentifier; });
}

TID3v2Frame* TID3v2Tag::AppendFrame(const QByteArray& AIdentifier)
{
    // The frame is built for the tag's current major version, with the tag's code-page settings.
    auto frame = std::make_unique<TID3v2Frame>(AIdentifier, FVersion.Major);
    frame->SetAlwaysWriteUnicode(FAlwaysWriteUnicode);
    frame->SetCharCode(FCharCode);
    frame->SetAutoCorrectCodepage(FAutoCorrectCodepage);
    FFrames.push_back(std::move(frame));
    return FFrames.back().get();
}

QString TID3v2Tag::GetText(TFrameIDs AID) const
{
    const auto found = FindFrame(FrameIDText(AID));
    // A missing frame gives a null QString.
    return found == FFrames.cend() ? QString() : (*found)->GetText();
}

void TID3v2Tag::SetText(TFrameIDs AID, const QString& AValue)
{
    const QByteArray id = FrameIDText(AID);
    // An unsupported version yields an empty identifier, and non-text kinds do not start with 'T';
    // both are ignored silently.
    if (id.size() < 3 || !id.startsWith('T'))
        return;
    const auto found = FindFrame(id);
    if (found != FFrames.end()) {
        // An empty value deletes only the first matching frame; any later duplicates stay.
        if (AValue.isEmpty())
            FFrames.erase(found);
        else
            (*found)->SetText(AValue);
    } else if (!AValue.isEmpty()) {
        AppendFrame(id)->SetText(AValue);
    }
}

QString TID3v2Tag::Genre() const
{
    const QString text = GetText(IDv2_GENRE);
    // Positions count from 1, a missing "(" as 0, so "12)" is a reference as well.
    const qsizetype close = text.indexOf(QLatin1Char(')')) + 1;
    const qsizetype open = text.indexOf(QLatin1Char('(')) + 1;
    if (close <= open)
        return text;
    // "(12)Other" gives open 1 and close 4, so "12" resolves to "Other". Text that is not a number
    // gives 255, past the list's end, so the raw text is returned; "(-1)" masks to 255 in the same
    // way.
    const int number = StrToIntDef(text.mid(open, close - open - 1), 255) & 0xFF;
    return number < GenreNames().size() ? GenreNames().at(number) : text;
}

void TID3v2Tag::SetGenre(const QString& AValue)
{
    const int index = GenreIndex(AValue);
    // The caller's spelling is kept after the number: "rock" is stored as "(17)rock".
    SetText(IDv2_GENRE, index >= 0 ? QStringLiteral("(%1)").arg(index) + AValue : AValue);
}

void TID3v2Tag::SetYear(const QString& AValue)
{
    const QString year = TrimControls(AValue);
    const int number = StrToIntDef(year, 0);
    // " 85 " becomes "0085". Text that is not a number, a value of 0 or below, or 10000 and above
    // deletes the year frame.
    SetText(IDv2_YEAR, number <= 0 || number >= 10000 ? QString() : year.rightJustified(4, QLatin1Char('0')));
}

void TID3v2Tag::SetCharCode(const TCodePage& AValue)
{
    FCharCode = AValue;
    // Frames that already exist are updated as well, so they match the frames AppendFrame and
    // ParseFrameList create from now on.
    for (const auto& frame : FFrames)
        frame->SetCharCode(AValue);
}

void TID3v2Tag::SetAutoCorrectCodepage(bool AValue)
{
    FAutoCorrectCodepage = AValue;
    for (const auto& frame : FFrames)
        frame->SetAutoCorrectCodepage(AValue);
}
