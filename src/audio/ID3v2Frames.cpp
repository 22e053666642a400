/*
 * Reads, holds, edits and writes one ID3v2 frame for tag versions 2, 3 and 4. The constructor
 * places the identifier in a zeroed header image, and ReadFromStream reads the rest of that header
 * from the stream. It then decodes the size, undoes per-frame unsynchronisation, splits off the
 * group byte and data-length indicator, and keeps the payload in FData. Typed getters parse FData
 * by frame layout, and setters build a new payload and pass it through SetContent, which clears
 * flags and stores the size. WriteToStream and WriteUnsyncedToStream emit the header, an optional
 * group byte and the payload. Frames with unsupported flags stay raw and are passed through
 * unchanged.
 */
#include "audio/ID3v2Frames.h"

#include "platform/CodePageConverter.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <algorithm>

// Rows are indexed by TFrameIDs. The columns hold the identifier for versions 2, 3 and 4 and then
// a description. "---" or "----" marks an identifier absent in that version and can never match,
// because such strings fail IsValidFrameIDForVersion. "TDRC" appears in both the Year row and the
// Recording time row, so a version 4 lookup always resolves to the earlier Year row.
const std::array<TID3v2FrameDescriptionData, FrameIDCount> ID3v2KnownFrames{{
    {"XXX", "XXXX", "XXXX", "Unknown/experimental Frame"},
    {"XMP", "XMP3", "XMP3", "Own experimental Frame"},
    {"TP1", "TPE1", "TPE1", "Lead artist(s)/Lead performer(s)/Soloist(s)/Performing group"},
    {"TT2", "TIT2", "TIT2", "Title/Songname/Content description"},
    {"TAL", "TALB", "TALB", "Album/Movie/Show title"},
    {"TYE", "TYER", "TDRC", "Year"},
    {"TCO", "TCON", "TCON", "Content type"},
    {"TRK", "TRCK", "TRCK", "Track number/Position in set"},
    {"TCM", "TCOM", "TCOM", "Composer"},
    {"TOA", "TOPE", "TOPE", "Original artist(s)/performer(s)"},
    {"TCR", "TCOP", "TCOP", "Copyright message"},
    {"TEN", "TENC", "TENC", "Encoded by"},
    {"TLA", "TLAN", "TLAN", "Language(s)"},
    {"TSS", "TSSE", "TSSE", "Software/hardware and settings used for encoding"},
    {"TMT", "TMED", "TMED", "Media type"},
    {"TLE", "TLEN", "TLEN", "Length"},
    {"TPB", "TPUB", "TPUB", "Publisher"},
    {"TOF", "TOFN", "TOFN", "Original filename"},
    {"TOL", "TOLY", "TOLY", "Original Lyricist(s)/text writer(s)"},
    {"TOR", "TORY", "TDOR", "Original release year"},
    {"TOT", "TOAL", "TOAL", "Original album/Movie/Show title"},
    {"TBP", "TBPM", "TBPM", "BPM (Beats Per Minute)"},
    {"TDY", "TDLY", "TDLY", "Playlist delay"},
    {"TFT", "TFLT", "TFLT", "File type"},
    {"TKE", "TKEY", "TKEY", "Initial key"},
    {"TP2", "TPE2", "TPE2", "Band/Orchestra/Accompaniment"},
    {"TP3", "TPE3", "TPE3", "Conductor/Performer refinement"},
    {"TP4", "TPE4", "TPE4", "Interpreted, remixed, or otherwise modified by"},
    {"TPA", "TPOS", "TPOS", "Part of a set"},
    {"TRC", "TSRC", "TSRC", "ISRC (International Standard Recording Code)"},
    {"TT1", "TIT1", "TIT1", "Content group description"},
    {"TT3", "TIT3", "TIT3", "Subtitle/Description refinement"},
    {"TXT", "TEXT", "TEXT", "Lyricist/text writer"},
    {"---", "TOWN", "TOWN", "File owner/licensee"},
    {"---", "TRSN", "TRSN", "Internet radio station name"},
    {"---", "TRSO", "TRSO", "Internet radio station owner"},
    {"---", "----", "TDEN", "Encoding time"},
    {"---", "----", "TDRC", "Recording time"},
    {"---", "----", "TDRL", "Release time"},
    {"---", "----", "TDTG", "Tagging time"},
    {"---", "----", "TMCL", "Musician credits list"},
    {"---", "----", "TMOO", "Mood"},
    {"---", "----", "TPRO", "Produced notice"},
    {"---", "----", "TSOA", "Album sort order"},
    {"---", "----", "TSOP", "Performer sort order"},
    {"---", "----", "TSOT", "Title sort order"},
    {"---", "----", "TSST", "Set subtitle"},
    {"TXX", "TXXX", "TXXX", "User defined text information frame"},
    {"WAF", "WOAF", "WOAF", "Official audio file webpage"},
    {"WAR", "WOAR", "WOAR", "Official artist/performer webpage"},
    {"WAS", "WOAS", "WOAS", "Official audio source webpage"},
    {"WCM", "WCOM", "WCOM", "Commercial information"},
    {"WCP", "WCOP", "WCOP", "Copyright/Legal information"},
    {"WPB", "WPUB", "WPUB", "Publishers official webpage"},
    {"---", "WORS", "WORS", "Official internet radio station homepage"},
    {"---", "WPAY", "WPAY", "Payment"},
    {"PIC", "APIC", "APIC", "Attached picture"},
    {"ULT", "USLT", "USLT", "Unsychronized lyric/text transcription"},
    {"COM", "COMM", "COMM", "Comments"},
    {"POP", "POPM", "POPM", "Popularimeter"},
    {"WXX", "WXXX", "WXXX", "User defined URL link frame"},
    {"BUF", "RBUF", "RBUF", "Recommended buffer size"},
    {"CNT", "PCNT", "PCNT", "Play counter"},
    {"CRA", "AENC", "AENC", "Audio encryption"},
    {"ETC", "ETCO", "ETCO", "Event timing codes"},
    {"EQU", "EQUA", "EQU2", "Equalization"},
    {"GEO", "GEOB", "GEOB", "General encapsulated object"},
    {"LNK", "LINK", "LINK", "Linked information"},
    {"MCI", "MCDI", "MCDI", "Music CD Identifier"},
    {"MLL", "MLLT", "MLLT", "MPEG location lookup table"},
    {"REV", "RVRB", "RVRB", "Reverb"},
    {"RVA", "RVAD", "RVA2", "Relative volume adjustment"},
    {"SLT", "SYLT", "SYLT", "Synchronized lyric/text"},
    {"STC", "SYTC", "SYTC", "Synced tempo codes"},
    {"UFI", "UFID", "UFID", "Unique file identifier"},
    {"---", "COMR", "COMR", "Commercial frame"},
    {"---", "ENCR", "ENCR", "Encryption method registration"},
    {"---", "GRID", "GRID", "Group identification registration"},
    {"---", "OWNE", "OWNE", "Ownership frame"},
    {"PRV", "PRIV", "PRIV", "Private frame"},
    {"---", "POSS", "POSS", "Position synchronisation frame"},
    {"---", "USER", "USER", "Terms of use"},
    {"---", "----", "ASPI", "Audio seek point index"},
    {"---", "----", "SEEK", "Seek frame"},
    {"---", "----", "SIGN", "Signature frame"},
    {"IPL", "IPLS", "TIPL", "Involved people list"},
    {"CRM", "----", "----", "Encrypted meta frame"},
    {"TRD", "TRDA", "----", "Recording dates"},
    {"TDA", "TDAT", "----", "Date"},
    {"TIM", "TIME", "----", "Time"},
    {"TSI", "TSIZ", "----", "Size"},
}};

namespace {

// Must list names in exactly the order of ID3v2KnownFrames and TFrameIDs, because FrameIDName
// indexes this array directly with the enum value.
const char* const FrameIDNames[FrameIDCount] = {
    "IDv2_UNKNOWN",
    "IDv2_OwnExperimental",
    "IDv2_ARTIST",
    "IDv2_TITEL",
    "IDv2_ALBUM",
    "IDv2_YEAR",
    "IDv2_GENRE",
    "IDv2_TRACK",
    "IDv2_COMPOSER",
    "IDv2_ORIGINALARTIST",
    "IDv2_COPYRIGHT",
    "IDv2_ENCODEDBY",
    "IDv2_LANGUAGES",
    "IDv2_SOFTWARESETTINGS",
    "IDv2_MEDIATYPE",
    "IDv2_LENGTH",
    "IDv2_PUBLISHER",
    "IDv2_ORIGINALFILENAME",
    "IDv2_ORIGINALLYRICIST",
    "IDv2_ORIGINALRELEASEYEAR",
    "IDv2_ORIGINALALBUMTITEL",
    "IDv2_BPM",
    "IDv2_PLAYLISTDELAY",
    "IDv2_FILETYPE",
    "IDv2_INITIALKEY",
    "IDv2_BANDACCOMPANIMENT",
    "IDv2_CONDUCTORREFINEMENT",
    "IDv2_INTERPRETEDBY",
    "IDv2_PARTOFASET",
    "IDv2_ISRC",
    "IDv2_CONTENTGROUPDESCRIPTION",
    "IDv2_SUBTITLEREFINEMENT",
    "IDv2_LYRICIST",
    "IDv2_FILEOWNER",
    "IDv2_INTERNETRADIONAME",
    "IDv2_INTERNETRADIOOWNER",
    "IDv2_ENCODINGTIME",
    "IDv2_RECORDINGTIME",
    "IDv2_RELEASETIME",
    "IDv2_TAGGINGTIME",
    "IDv2_MUSICIANCREDITLIST",
    "IDv2_MOOD",
    "IDv2_PRODUCEDNOTICE",
    "IDv2_ALBUMSORTORDER",
    "IDv2_PERFORMERSORTORDER",
    "IDv2_TITLESORTORDER",
    "IDv2_SETSUBTITLE",
    "IDv2_USERDEFINEDTEXT",
    "IDv2_AUDIOFILEURL",
    "IDv2_ARTISTURL",
    "IDv2_AUDIOSOURCEURL",
    "IDv2_COMMERCIALURL",
    "IDv2_COPYRIGHTURL",
    "IDv2_PUBLISHERSURL",
    "IDv2_RADIOSTATIONURL",
    "IDv2_PAYMENTURL",
    "IDv2_PICTURE",
    "IDv2_LYRICS",
    "IDv2_COMMENT",
    "IDv2_RATING",
    "IDv2_USERDEFINEDURL",
    "IDv2_RECOMMENDEDBUFFERSIZE",
    "IDv2_PLAYCOUNTER",
    "IDv2_AUDIOENCRYPTION",
    "IDv2_EVENTTIMINGCODES",
    "IDv2_EQUALIZATION",
    "IDv2_GENERALOBJECT",
    "IDv2_LINKEDINFORMATION",
    "IDv2_MUSICCDID",
    "IDv2_MPEGLOOKUPTABLE",
    "IDv2_REVERB",
    "IDv2_VOLUMEADJUSTMENT",
    "IDv2_SYNCHRONIZEDLYRICS",
    "IDv2_SYNCEDTEMPOCODES",
    "IDv2_UNIQUEFILEID",
    "IDv2_COMMERCIALFRAME",
    "IDv2_ENCRYPTIONMETHODREGISTRATION",
    "IDv2_GROUPIDREGISTRATION",
    "IDv2_OWNERSHIP",
    "IDv2_PRIVATE",
    "IDv2_POSITIONSYNCHRONISATION",
    "IDv2_TERMSOFUSE",
    "IDv2_SEEKPOINTINDEX",
    "IDv2_SEEKFRAME",
    "IDv2_SIGNATURE",
    "IDv2_INVOLVEDPEOPLE",
    "IDv2_ENCRYPTEDMETAFRAME",
    "IDv2_RECORDINGDATES",
    "IDv2_DATE",
    "IDv2_TIME",
    "IDv2_SIZE",
};

// The order must follow TID3v2FrameTypes from FT_INVALID to FT_UserTextFrame, because
// FrameTypeName indexes this array directly.
const char* const FrameTypeNames[] = {
    "FT_INVALID",      "FT_UNKNOWN",
    "FT_TextFrame",    "FT_CommentFrame",
    "FT_LyricFrame",   "FT_UserDefinedURLFrame",
    "FT_PictureFrame", "FT_PopularimeterFrame",
    "FT_URLFrame",     "FT_UserTextFrame",
};

// Offsets of the flag bytes in the header image of versions 3 and 4.
constexpr int StatusFlags = 8;
constexpr int FormatFlags = 9;

// Frame sizes that the header's size field can hold, by version.
constexpr qint64 MaxSizeV2 = (qint64(1) << 24) - 1;
// Version 3 stores the size as a plain 32-bit big-endian number.
constexpr qint64 MaxSizeV3 = (qint64(1) << 32) - 1;
// Version 4 writes the size as four bytes of 7 bits each, which gives 28 usable bits. Version 2
// has three full bytes, which gives 24 bits.
constexpr qint64 MaxSizeV4 = (qint64(1) << 28) - 1;

// QByteArray::at returns a char that may be signed, so without this cast 0xFF would compare as -1
// rather than 255.
std::uint8_t Byte(const QByteArray& AData, qsizetype AIndex)
{
    return static_cast<std::uint8_t>(AData.at(AIndex));
}

// Any character above the Latin-1 range forces UTF-16 output. "é" (0xE9) stays on the 8-bit path,
// while "€" does not.
bool NeedsUnicode(const QString& AText)
{
    return std::any_of(AText.cbegin(), AText.cend(), [](QChar AChar) { return AChar.unicode() > 0xFF; });
}

// The text with its byte-order mark as UTF-16 little-endian, or in the system's code page.
QByteArray EncodeText(const QString& AText, bool AUnicode)
{
    // The 8-bit path goes through the system code page, matching encoding byte 0 written by the
    // callers.
    if (!AUnicode)
        return CodePageConverter::EncodeSystem(AText);
    // The output starts with the little-endian byte-order mark, then each character with its low
    // byte first. For example, "AB" becomes FF FE 41 00 42 00. No terminator is appended; callers
    // add one where the layout needs it.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + AText.size() * 2);
    for (QChar ch : AText) {
        bytes.append(static_cast<char>(ch.unicode() & 0xFF));
        bytes.append(static_cast<char>(ch.unicode() >> 8));
    }
    return bytes;
}

// Encodes the value most significant byte first; 258 becomes 00 00 01 02.
QByteArray BigEndian32(std::uint32_t AValue)
{
    QByteArray bytes(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((AValue >> (8 * (3 - i))) & 0xFF);
    return bytes;
}

// Seekable devices are rewound, so the whole content is taken whatever their current position.
// Sequential devices yield only what remains, and a null device gives an empty result.
QByteArray ReadAllFromStart(QIODevice* AData)
{
    if (!AData)
        return {};
    if (!AData->isSequential())
        AData->seek(0);
    return AData->readAll();
}

bool WriteAll(QIODevice* AStream, const QByteArray& AData)
{
    // Empty data counts as success without touching the stream. A short write counts as failure.
    return AData.isEmpty() || AStream->write(AData) == AData.size();
}

// The bytes up to the first 0x00 (or the end); ANext is the position behind that 0x00, or the
// content length when there is none.
QByteArray UpToZero(const QByteArray& AData, qsizetype AStart, qsizetype& ANext)
{
    // Example: for "ab\0c" with AStart 0, the result is "ab" and ANext is 3. Without any 0x00, the
    // rest is returned and ANext equals the size.
    const qsizetype zero = AData.indexOf('\0', AStart);
    if (zero < 0) {
        ANext = AData.size();
        return AData.mid(AStart);
    }
    ANext = zero + 1;
    return AData.mid(AStart, zero - AStart);
}

// Strips bytes up to 0x20 (spaces and control bytes) from both ends. An all-blank input leaves
// last at first - 1, so mid returns an empty array.
QByteArray TrimBytes(const QByteArray& AData)
{
    qsizetype first = 0;
    qsizetype last = AData.size() - 1;
    while (first <= last && Byte(AData, first) <= 0x20)
        ++first;
    while (last >= first && Byte(AData, last) <= 0x20)
        --last;
    return AData.mid(first, last - first + 1);
}

} // namespace

// AID must be below FrameIDCount, because the row is read without a check. Identifiers absent in
// the version come back as the placeholder dashes, and an unsupported version gives an empty
// array.
QByteArray FrameIDForVersion(TFrameIDs AID, std::uint8_t AVersion)
{
    const TID3v2FrameDescriptionData& row = ID3v2KnownFrames[AID];
    switch (AVersion) {
    case 2:
        return row.IDv2;
    case 3:
        return row.IDv3;
    case 4:
        return row.IDv4;
    default:
        return {};
    }
}

const char* FrameIDName(TFrameIDs AID)
{
    // Out-of-range ids map to the unknown name instead of reading past the array.
    return AID < FrameIDCount ? FrameIDNames[AID] : "IDv2_UNKNOWN";
}

const char* FrameTypeName(TID3v2FrameTypes AType)
{
    // Values past the last listed type fall back to "FT_INVALID" instead of indexing past the
    // array.
    return AType <= FT_UserTextFrame ? FrameTypeNames[AType] : "FT_INVALID";
}

bool IsValidFrameIDForVersion(const QByteArray& AID, std::uint8_t AVersion)
{
    // Version 2 identifiers have three characters, and later versions have four. Every character
    // must be an ASCII digit or an uppercase letter, so "TIT2" passes while "tit2" or "TI-2" fail.
    if (AID.size() != (AVersion == 2 ? 3 : 4))
        return false;
    return std::all_of(AID.cbegin(), AID.cend(), [](char AChar) {
        return (AChar >= '0' && AChar <= '9') || (AChar >= 'A' && AChar <= 'Z');
    });
}

// Inserts a 0x00 after each 0xFF that is followed by 0x00, by a byte of 0xE0 or more, or by the
// end. For example, FF E0 becomes FF 00 E0, and a trailing FF becomes FF 00. Returns whether any
// byte was inserted, which the version 4 writer uses to set the frame's unsynchronisation bit.
bool ApplyUnsync(const QByteArray& ASource, QByteArray& ADest)
{
    bool inserted = false;
    ADest.clear();
    ADest.reserve(ASource.size() + ASource.size() / 64 + 1);
    const qsizetype size = ASource.size();
    for (qsizetype i = 0; i < size; ++i) {
        const std::uint8_t byte = Byte(ASource, i);
        ADest.append(static_cast<char>(byte));
        if (byte == 0xFF && (i + 1 == size || Byte(ASource, i + 1) == 0x00 || Byte(ASource, i + 1) >= 0xE0)) {
            ADest.append('\0');
            inserted = true;
        }
    }
    return inserted;
}

bool ApplyUnsync(QIODevice* ASource, QIODevice* ADest)
{
    QByteArray unsynced;
    // Reads only from the source's current position onward. The result of the write to ADest is
    // not checked.
    const bool inserted = ApplyUnsync(ASource->readAll(), unsynced);
    WriteAll(ADest, unsynced);
    return inserted;
}

// Drops the 0x00 that follows each 0xFF by skipping it with the extra ++i. FF 00 E0 becomes FF E0,
// and FF 00 00 becomes FF 00 because only the first zero is removed. This exactly reverses
// ApplyUnsync.
QByteArray UndoUnsync(const QByteArray& ASource)
{
    QByteArray result;
    result.reserve(ASource.size());
    const qsizetype size = ASource.size();
    for (qsizetype i = 0; i < size; ++i) {
        const std::uint8_t byte = Byte(ASource, i);
        result.append(static_cast<char>(byte));
        if (byte == 0xFF && i + 1 < size && Byte(ASource, i + 1) == 0x00)
            ++i;
    }
    return result;
}

void CutStreamAtPosition(QIODevice* AStream)
{
    // The flush must come before the resize, so that buffered writes land before the file is cut
    // at the current position. Devices that are neither files nor buffers are left unchanged.
    if (auto* file = qobject_cast<QFileDevice*>(AStream)) {
        file->flush();
        file->resize(file->pos());
    } else if (auto* buffer = qobject_cast<QBuffer*>(AStream)) {
        buffer->buffer().truncate(buffer->pos());
    }
}

// A negative count fails and a zero count succeeds with empty data. On seekable streams, a count
// larger than the bytes left fails before any allocation, so a damaged size field cannot cause a
// huge read. On the sequential path, a failure leaves the bytes already read in AData.
bool ReadExactly(QIODevice* AStream, qint64 ACount, QByteArray& AData)
{
    AData.clear();
    if (ACount < 0)
        return false;
    if (ACount == 0)
        return true;
    if (!AStream->isSequential()) {
        if (ACount > AStream->size() - AStream->pos())
            return false;
        AData = AStream->read(ACount);
        return AData.size() == ACount;
    }
    // A stream of unknown length is read in bounded pieces, so a false size costs no more memory
    // than the bytes that really arrive.
    constexpr qint64 Chunk = 1 << 20;
    while (AData.size() < ACount) {
        const QByteArray piece = AStream->read(std::min(Chunk, ACount - AData.size()));
        if (piece.isEmpty())
            return false;
        AData.append(piece);
    }
    return true;
}

TID3v2Frame::TID3v2Frame(const QByteArray& AIdentifier, std::uint8_t AVersion)
    : FVersion(AVersion), FIDString(AIdentifier), FHeader(AVersion == 2 ? 6 : 10, '\0')
{
    if (!IsValidFrameIDForVersion(FIDString, FVersion))
        FIDString = FVersion == 2 ? QByteArray("XXX") : QByteArray("XXXX");
    FHeader.replace(0, FIDString.size(), FIDString);
}

// Expects the stream to be positioned just behind the identifier the constructor received, so only
// the remaining header bytes are read here.
bool TID3v2Frame::ReadFromStream(QIODevice* AStream)
{
    // Reset on every read. Version 2 frames have no flags and always remain parsable.
    FParsable = true;
    const int idLength = FVersion == 2 ? 3 : 4;
    QByteArray rest;
    if (!ReadExactly(AStream, FHeader.size() - idLength, rest))
        return false;
    FHeader.replace(idLength, rest.size(), rest);

    qint64 size = 0;
    if (FVersion == 2) {
        // A three-byte big-endian size: 00 01 02 gives 258.
        size = (qint64(Byte(FHeader, 3)) << 16) | (qint64(Byte(FHeader, 4)) << 8) | Byte(FHeader, 5);
    } else if (FVersion == 4) {
        // Each byte is taken whole, as written by taggers that ignore the sync-safe rule.
        size = (qint64(Byte(FHeader, 4)) << 21) + (qint64(Byte(FHeader, 5)) << 14) +
               (qint64(Byte(FHeader, 6)) << 7) + Byte(FHeader, 7);
        // 0xBC combines the unknown-encoding bits 0xB0 with compression 0x08 and encryption 0x04,
        // as used by the getters below. Grouping, unsynchronisation and the data-length indicator
        // stay allowed because they are handled further down.
        FParsable = (Byte(FHeader, FormatFlags) & 0xBC) == 0;
    } else {
        // A plain 32-bit big-endian size: 00 00 01 02 gives 258.
        size = (qint64(Byte(FHeader, 4)) << 24) | (qint64(Byte(FHeader, 5)) << 16) |
               (qint64(Byte(FHeader, 6)) << 8) | Byte(FHeader, 7);
        // 0xDF combines compression 0x80, encryption 0x40 and the unknown bits 0x1F, so only the
        // grouping bit 0x20 leaves a version 3 frame parsable.
        FParsable = (Byte(FHeader, FormatFlags) & 0xDF) == 0;
    }

    QByteArray body;
    if (!ReadExactly(AStream, size, body))
        return false;
    // Only version 4 has this per-frame bit, so after undoing it the body may be shorter than the
    // size in the header.
    if (FlagUnsynchronisation())
        body = UndoUnsync(body);

    // A raw frame keeps its whole body, including any group byte or length indicator, and leaves
    // FGroupID and FDataLength untouched. Every typed getter returns nothing for it.
    if (!FParsable) {
        FData = body;
        return true;
    }
    qsizetype skip = 0;
    // The group byte comes before the 4-byte data-length indicator. A body too short for the
    // prefixes its flags announce makes the read fail; for example, a 3-byte body with both flags
    // set fails.
    if (FlagGroupingIndentity()) {
        if (body.size() < skip + 1)
            return false;
        FGroupID = Byte(body, skip);
        skip += 1;
    }
    if (FlagDataLengthIndicator()) {
        if (body.size() < skip + 4)
            return false;
        // Read as a plain 32-bit big-endian number and only stored; it is not checked against the
        // payload.
        FDataLength = (std::uint32_t(Byte(body, skip)) << 24) | (std::uint32_t(Byte(body, skip + 1)) << 16) |
                      (std::uint32_t(Byte(body, skip + 2)) << 8) | Byte(body, skip + 3);
        skip += 4;
    }
    FData = body.mid(skip);
    return true;
}

bool TID3v2Frame::SizeFits(qint64 ASize) const
{
    // Version 3 and any unlisted version use the 32-bit limit.
    switch (FVersion) {
    case 2:
        return ASize <= MaxSizeV2;
    case 4:
        return ASize <= MaxSizeV4;
    default:
        return ASize <= MaxSizeV3;
    }
}

bool TID3v2Frame::WriteToStream(QIODevice* AStream)
{
    // Only parsable frames write the group byte separately. A raw frame's FData still holds its
    // own group byte, so that byte is counted in FData instead.
    const bool grouped = FParsable && FlagGroupingIndentity();
    const qint64 size = FData.size() + (grouped ? 1 : 0);
    // A size the header cannot hold would be cut and corrupt the whole tag behind this frame.
    if (!SizeFits(size))
        return false;
    // The body is written without unsynchronisation here, so a version 4 unsynchronisation bit
    // left over from reading must be cleared.
    if (FVersion == 4)
        SetFlagBit(FormatFlags, 0x02, false);
    // Parsable frames lost their length indicator on reading, so the bit is cleared. Raw frames
    // keep it because their FData still contains the indicator.
    if (FParsable && FVersion == 4)
        SetFlagBit(FormatFlags, 0x01, false);
    // The size is stored after the flags are adjusted and before the header is written. The header
    // image itself keeps these changes after the call.
    StoreDataSize(static_cast<std::uint32_t>(size));
    if (!WriteAll(AStream, FHeader))
        return false;
    if (grouped && !WriteAll(AStream, QByteArray(1, static_cast<char>(FGroupID))))
        return false;
    return WriteAll(AStream, FData);
}

// Unsynchronises the group byte and payload together, and the header size is the length after
// insertion. For version 4 the frame's unsynchronisation bit is set only when bytes were inserted.
// Other versions keep their flags unchanged because they have no such bit.
bool TID3v2Frame::WriteUnsyncedToStream(QIODevice* AStream)
{
    QByteArray body;
    if (FParsable && FlagGroupingIndentity())
        body.append(static_cast<char>(FGroupID));
    body.append(FData);
    QByteArray unsynced;
    const bool inserted = ApplyUnsync(body, unsynced);
    if (!SizeFits(unsynced.size()))
        return false;
    if (FParsable && FVersion == 4)
        SetFlagBit(FormatFlags, 0x01, false);
    if (FVersion == 4)
        SetFlagBit(FormatFlags, 0x02, inserted);
    StoreDataSize(static_cast<std::uint32_t>(unsynced.size()));
    return WriteAll(AStream, FHeader) && WriteAll(AStream, unsynced);
}

// Caches the first matching row in FID, which is why this method is not const. Because the first
// match wins, a version 4 "TDRC" resolves to the Year row. An identifier without a match is not
// cached, so every later call scans the table again.
TFrameIDs TID3v2Frame::FrameID()
{
    if (FID != IDv2_UNKNOWN)
        return FID;
    for (int row = 0; row < FrameIDCount; ++row) {
        if (FrameIDForVersion(static_cast<TFrameIDs>(row), FVersion) == FIDString) {
            FID = static_cast<TFrameIDs>(row);
            return FID;
        }
    }
    return IDv2_UNKNOWN;
}

TID3v2FrameTypes TID3v2Frame::FrameType() const
{
    return FrameTypeForID(FIDString, FVersion);
}

// Invalid identifiers give FT_INVALID. "TXX" and "TXXX" are tested before the 'T' prefix, because
// they also start with T and would otherwise be classed as plain text frames. Any other valid id
// starting with T counts as a text frame, even one missing from the table.
TID3v2FrameTypes FrameTypeForID(const QByteArray& AID, std::uint8_t AVersion)
{
    if (!IsValidFrameIDForVersion(AID, AVersion))
        return FT_INVALID;
    const QByteArray& id = AID;
    if (AVersion == 2) {
        if (id == "TXX")
            return FT_UserTextFrame;
        if (id.startsWith('T'))
            return FT_TextFrame;
        if (id == "WXX")
            return FT_UserDefinedURLFrame;
        if (id == "COM")
            return FT_CommentFrame;
        if (id == "ULT")
            return FT_LyricFrame;
        if (id == "PIC")
            return FT_PictureFrame;
        if (id == "POP")
            return FT_PopularimeterFrame;
        if (id == "WCM" || id == "WCP" || id == "WAF" || id == "WAR" || id == "WAS" || id == "WPB")
            return FT_URLFrame;
        return FT_UNKNOWN;
    }
    if (id == "TXXX")
        return FT_UserTextFrame;
    if (id.startsWith('T'))
        return FT_TextFrame;
    if (id == "WXXX")
        return FT_UserDefinedURLFrame;
    if (id == "COMM")
        return FT_CommentFrame;
    if (id == "USLT")
        return FT_LyricFrame;
    if (id == "APIC")
        return FT_PictureFrame;
    if (id == "POPM")
        return FT_PopularimeterFrame;
    if (id == "WCOM" || id == "WCOP" || id == "WOAF" || id == "WOAR" || id == "WOAS" || id == "WORS" ||
        id == "WPAY" || id == "WPUB")
        return FT_URLFrame;
    return FT_UNKNOWN;
}

QString TID3v2Frame::FrameTypeDescription() const
{
    // Uses the same first-match search as FrameID but without caching. An unmatched id such as
    // "ABCD" gives "Unknown Frame (ABCD)".
    if (FID != IDv2_UNKNOWN)
        return QString::fromLatin1(ID3v2KnownFrames[FID].Description);
    for (int row = 0; row < FrameIDCount; ++row) {
        if (FrameIDForVersion(static_cast<TFrameIDs>(row), FVersion) == FIDString)
            return QString::fromLatin1(ID3v2KnownFrames[row].Description);
    }
    return QStringLiteral("Unknown Frame (%1)").arg(QString::fromLatin1(FIDString));
}

bool TID3v2Frame::FlagBit(int AOffset, std::uint8_t AMask) const
{
    // Version 2 headers are only 6 bytes and have no flag bytes at offsets 8 and 9, so every flag
    // reads as false there.
    return FVersion != 2 && (Byte(FHeader, AOffset) & AMask) != 0;
}

void TID3v2Frame::SetFlagBit(int AOffset, std::uint8_t AMask, bool AValue)
{
    // Version 2 headers have no flag bytes, so the setter does nothing for them, for the same
    // reason as in FlagBit.
    if (FVersion == 2)
        return;
    const std::uint8_t byte = Byte(FHeader, AOffset);
    FHeader[AOffset] = static_cast<char>(AValue ? (byte | AMask) : (byte & ~AMask));
}

bool TID3v2Frame::FlagTagAlterPreservation() const
{
    // Returns true when the bit is clear, so a version 2 frame always reports both preservation
    // flags as true. Version 4 keeps each status bit one position lower than version 3.
    return !FlagBit(StatusFlags, FVersion == 4 ? 0x40 : 0x80);
}
bool TID3v2Frame::FlagFileAlterPreservation() const
{
    return !FlagBit(StatusFlags, FVersion == 4 ? 0x20 : 0x40);
}
bool TID3v2Frame::FlagReadOnly() const
{
    return FlagBit(StatusFlags, FVersion == 4 ? 0x10 : 0x20);
}
bool TID3v2Frame::FlagUnknownStatus() const
{
    // True when any status bit other than the three above is set.
    return FlagBit(StatusFlags, FVersion == 4 ? 0x8F : 0x1F);
}
bool TID3v2Frame::FlagCompression() const
{
    return FlagBit(FormatFlags, FVersion == 4 ? 0x08 : 0x80);
}
bool TID3v2Frame::FlagEncryption() const
{
    return FlagBit(FormatFlags, FVersion == 4 ? 0x04 : 0x40);
}
bool TID3v2Frame::FlagGroupingIndentity() const
{
    return FlagBit(FormatFlags, FVersion == 4 ? 0x40 : 0x20);
}
void TID3v2Frame::SetFlagGroupingIndentity(bool AValue)
{
    SetFlagBit(FormatFlags, FVersion == 4 ? 0x40 : 0x20, AValue);
}
bool TID3v2Frame::FlagUnsynchronisation() const
{
    // Only version 4 frames carry this bit and the data-length bit below.
    return FVersion == 4 && FlagBit(FormatFlags, 0x02);
}
bool TID3v2Frame::FlagDataLengthIndicator() const
{
    return FVersion == 4 && FlagBit(FormatFlags, 0x01);
}
bool TID3v2Frame::FlagUnknownEncoding() const
{
    return FlagBit(FormatFlags, FVersion == 4 ? 0xB0 : 0x1F);
}

void TID3v2Frame::ClearContentFlags()
{
    if (FVersion == 2)
        return;
    // Only the two preservation flags and the grouping flag survive new content.
    const bool v4 = FVersion == 4;
    // The masks keep exactly the bits named in the getters: 0x60 or 0xC0 for the two preservation
    // bits, and 0x40 or 0x20 for grouping in version 4 or 3.
    FHeader[StatusFlags] = static_cast<char>(Byte(FHeader, StatusFlags) & (v4 ? 0x60 : 0xC0));
    FHeader[FormatFlags] = static_cast<char>(Byte(FHeader, FormatFlags) & (v4 ? 0x40 : 0x20));
}

// Version 4 writes 7 bits per byte, so 300 becomes 00 00 02 2C. ReadFromStream's shifts of 21, 14
// and 7 read such bytes back to the same value. Bits above the version's range are dropped, so
// callers check SizeFits before writing.
void TID3v2Frame::StoreDataSize(std::uint32_t ASize)
{
    if (FVersion == 2) {
        FHeader[3] = static_cast<char>((ASize >> 16) & 0xFF);
        FHeader[4] = static_cast<char>((ASize >> 8) & 0xFF);
        FHeader[5] = static_cast<char>(ASize & 0xFF);
    } else if (FVersion == 4) {
        FHeader[4] = static_cast<char>((ASize >> 21) & 0x7F);
        FHeader[5] = static_cast<char>((ASize >> 14) & 0x7F);
        FHeader[6] = static_cast<char>((ASize >> 7) & 0x7F);
        FHeader[7] = static_cast<char>(ASize & 0x7F);
    } else {
        FHeader.replace(4, 4, BigEndian32(ASize));
    }
}

void TID3v2Frame::SetContent(const QByteArray& AContent, bool AClearFlags)
{
    // Called with one argument by the typed setters and with false only by SetData. When false,
    // the flags and the raw state stay as they were.
    if (AClearFlags && !FParsable) {
        // New plain content with compression and encryption cleared makes a raw frame an ordinary
        // one; left raw, it would be written without the group byte its kept grouping flag
        // announces, and its getters would not see the new content. The group byte was the
        // first raw byte.
        if (FlagGroupingIndentity() && !FData.isEmpty())
            FGroupID = static_cast<std::uint8_t>(FData.at(0));
        FParsable = true;
    }
    FData = AContent;
    if (AClearFlags)
        ClearContentFlags();
    // This size ignores the group byte. WriteToStream and WriteUnsyncedToStream recompute the size
    // before writing.
    StoreDataSize(static_cast<std::uint32_t>(FData.size()));
}

// Takes the inclusive byte range clamped to FData and decodes it by ID3 encoding byte. Encoding 1
// is UTF-16 with a byte-order mark, 2 is UTF-16 big-endian without a mark, 3 is UTF-8, and any
// other value is an 8-bit code page. The result is trimmed of characters up to 0x20 at both ends.
QString TID3v2Frame::DecodeText(qsizetype AFirst, qsizetype ALast, std::uint8_t AEncoding) const
{
    const qsizetype last = std::min(ALast, FData.size() - 1);
    const qsizetype first = std::max<qsizetype>(AFirst, 0);
    if (last < first)
        return {};
    const qsizetype count = last - first + 1;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(FData.constData()) + first;
    QString text;
    switch (AEncoding) {
    case 1: {
        // The first two bytes are the byte-order mark, so a count of 6 gives 2 characters. An odd
        // trailing byte is ignored. Unless the mark is FE FF, the text is read as little-endian.
        const qsizetype chars = count / 2 - 1;
        if (chars <= 0)
            break;
        const bool bigEndian = bytes[0] == 0xFE && bytes[1] == 0xFF;
        text.resize(chars);
        for (qsizetype i = 0; i < chars; ++i) {
            const std::uint8_t a = bytes[2 + 2 * i];
            const std::uint8_t b = bytes[3 + 2 * i];
            text[i] = QChar(bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a));
        }
        break;
    }
    case 2: {
        // There is no mark here, so a count of 5 gives 2 characters and drops the last byte.
        const qsizetype chars = count / 2;
        text.resize(chars);
        for (qsizetype i = 0; i < chars; ++i)
            text[i] = QChar(char16_t((bytes[2 * i] << 8) | bytes[2 * i + 1]));
        break;
    }
    case 3:
        text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), count);
        break;
    default: {
        const QByteArray raw(reinterpret_cast<const char*>(bytes), count);
        // The chosen code page is tried only when auto-correction is on, the code page is non-zero
        // and the conversion succeeds; the result is then put into NFC form. An empty result,
        // whether from failure or from an empty decode, falls back to the system code page.
        if (FAutoCorrectCodepage && FCharCode.CodePage != 0 &&
            CodePageConverter::Decode(FCharCode.CodePage, raw, text))
            text = text.normalized(QString::NormalizationForm_C);
        if (text.isEmpty())
            text = CodePageConverter::DecodeSystem(raw);
        break;
    }
    }
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString TID3v2Frame::TerminatedText(qsizetype AStart, std::uint8_t AEncoding, qsizetype& ANext) const
{
    const qsizetype size = FData.size();
    qsizetype t = AStart;
    // For UTF-16, aligned byte pairs from AStart are searched for 00 00, and ANext skips both
    // terminator bytes. The terminator's first byte falls inside DecodeText's inclusive range, and
    // the halving there drops it. Without a terminator, ANext lands past the end, and the callers
    // clamp it.
    if (AEncoding == 1 || AEncoding == 2) {
        while (t < size - 1 && !(FData.at(t) == 0 && FData.at(t + 1) == 0))
            t += 2;
        ANext = t + 2;
    } else {
        // For 8-bit and UTF-8 text the single 0x00 ends the string. Including it in the range is
        // harmless, because trimming removes it.
        while (t < size && FData.at(t) != 0)
            ++t;
        ANext = t + 1;
    }
    return DecodeText(AStart, t, AEncoding);
}

QString TID3v2Frame::GetText() const
{
    if (!FParsable || FData.isEmpty())
        return {};
    // Byte 0 is the encoding and everything after it is the text. Raw or empty frames give an
    // empty string.
    return DecodeText(1, FData.size() - 1, Byte(FData, 0));
}

void TID3v2Frame::SetText(const QString& AValue)
{
    // Uses encoding 1 with a little-endian mark when forced or needed, and otherwise encoding 0 in
    // the system code page. No terminator is written after the text.
    const bool unicode = FAlwaysWriteUnicode || NeedsUnicode(AValue);
    SetContent(QByteArray(1, unicode ? '\1' : '\0') + EncodeText(AValue, unicode));
}

QString TID3v2Frame::GetUserText(QString& ADescription) const
{
    ADescription.clear();
    // The layout is the encoding byte, a terminated description, then the value, which needs at
    // least 3 bytes.
    if (!FParsable || FData.size() < 3)
        return {};
    const std::uint8_t encoding = Byte(FData, 0);
    qsizetype next = 0;
    ADescription = TerminatedText(1, encoding, next);
    return DecodeText(next, FData.size() - 1, encoding);
}

void TID3v2Frame::SetUserText(const QString& ADescription, const QString& AValue)
{
    // One encoding byte covers both strings, so a description that needs UTF-16 forces the value
    // into UTF-16 as well.
    const bool unicode = FAlwaysWriteUnicode || NeedsUnicode(ADescription) || NeedsUnicode(AValue);
    QByteArray content(1, unicode ? '\1' : '\0');
    content += EncodeText(ADescription, unicode);
    // The terminator width follows the encoding: two zero bytes for UTF-16, one otherwise.
    content += QByteArray(unicode ? 2 : 1, '\0');
    content += EncodeText(AValue, unicode);
    SetContent(content);
}

QString TID3v2Frame::GetCommentsLyrics(QByteArray& ALanguage, QString& ADescription) const
{
    ALanguage.clear();
    ADescription.clear();
    // The layout is the encoding byte, a 3-byte language code, a terminated description, then the
    // text, which needs at least 5 bytes.
    if (!FParsable || FData.size() < 5)
        return {};
    const std::uint8_t encoding = Byte(FData, 0);
    ALanguage = FData.mid(1, 3);
    qsizetype next = 0;
    ADescription = TerminatedText(4, encoding, next);
    return DecodeText(next, FData.size() - 1, encoding);
}

void TID3v2Frame::SetCommentsLyrics(const QByteArray& ALanguage, const QString& ADescription,
                                    const QString& AValue)
{
    const bool unicode = FAlwaysWriteUnicode || NeedsUnicode(ADescription) || NeedsUnicode(AValue);
    QByteArray content(1, unicode ? '\1' : '\0');
    // A language of any other length is replaced by "eng", so the fixed 3-byte field always stays
    // aligned.
    content += ALanguage.size() == 3 ? ALanguage : QByteArray("eng");
    content += EncodeText(ADescription, unicode);
    content += QByteArray(unicode ? 2 : 1, '\0');
    content += EncodeText(AValue, unicode);
    SetContent(content);
}

QByteArray TID3v2Frame::GetUserdefinedURL(QString& ADescription) const
{
    ADescription.clear();
    if (!FParsable || FData.size() < 2)
        return {};
    const std::uint8_t encoding = Byte(FData, 0);
    qsizetype next = 0;
    ADescription = TerminatedText(1, encoding, next);
    // The URL after the description is kept as raw bytes, not decoded. The min guards against
    // ANext lying past the end when the description has no terminator.
    return TrimBytes(FData.mid(std::min(next, FData.size())));
}

void TID3v2Frame::SetUserdefinedURL(const QString& ADescription, const QByteArray& AURL)
{
    // Only the description decides the encoding here. FAlwaysWriteUnicode is not consulted, and
    // the URL bytes go in unencoded.
    const bool unicode = NeedsUnicode(ADescription);
    QByteArray content(1, unicode ? '\1' : '\0');
    content += EncodeText(ADescription, unicode);
    content += QByteArray(unicode ? 2 : 1, '\0');
    content += AURL;
    SetContent(content);
}

QByteArray TID3v2Frame::GetURL() const
{
    // URL frames hold only the link bytes, with no encoding byte, so the whole payload is
    // returned.
    return FParsable ? FData : QByteArray();
}

void TID3v2Frame::SetURL(const QByteArray& AValue)
{
    // An empty URL is stored as a single space, so GetURL then returns " ".
    SetContent(AValue.isEmpty() ? QByteArray(" ") : AValue);
}

bool TID3v2Frame::GetPicture(QByteArray& AMime, std::uint8_t& APicType, QString& ADescription,
                             QIODevice* APictureData) const
{
    AMime.clear();
    APicType = 0;
    ADescription.clear();
    // Version 2 has a fixed 3-byte image format followed by the type byte, while later versions
    // have a zero-terminated MIME type. This gives minimum sizes of 7 and 5 bytes.
    if (!FParsable || FData.size() < (FVersion == 2 ? 7 : 5))
        return false;
    const std::uint8_t encoding = Byte(FData, 0);
    qsizetype next = 0;
    bool typePresent = true;
    if (FVersion == 2) {
        AMime = FData.mid(1, 3);
        APicType = Byte(FData, 4);
        ADescription = TerminatedText(5, encoding, next);
    } else {
        qsizetype afterMime = 0;
        AMime = UpToZero(FData, 1, afterMime);
        // False when the MIME type has no terminator or the terminator is the last byte, leaving
        // no room for the type byte.
        typePresent = afterMime < FData.size();
        if (typePresent) {
            APicType = Byte(FData, afterMime);
            ADescription = TerminatedText(afterMime + 1, encoding, next);
        }
    }
    // Fails when no picture bytes follow the description. On success the picture bytes are written
    // at APictureData's current position.
    if (!typePresent || next >= FData.size())
        return false;
    if (APictureData)
        APictureData->write(FData.constData() + next, FData.size() - next);
    return true;
}

void TID3v2Frame::SetPicture(const QByteArray& AMime, std::uint8_t APicType, const QString& ADescription,
                             QIODevice* APictureData)
{
    const bool unicode = NeedsUnicode(ADescription);
    QByteArray content(1, unicode ? '\1' : '\0');
    if (FVersion == 2) {
        // Version 2 needs a 3-byte format. "image/png" maps to "PNG" and every other MIME type to
        // "JPG".
        if (AMime.size() == 3)
            content += AMime;
        else
            content += AMime == "image/png" ? QByteArray("PNG") : QByteArray("JPG");
    } else {
        content += AMime;
        content += '\0';
    }
    // Picture types above 20 are stored as 0.
    content += static_cast<char>(APicType > 20 ? 0 : APicType);
    content += EncodeText(ADescription, unicode);
    content += QByteArray(unicode ? 2 : 1, '\0');
    // The picture is read from the start of a seekable device.
    content += ReadAllFromStart(APictureData);
    SetContent(content);
}

std::uint8_t TID3v2Frame::GetRating(QByteArray& AUserEMail) const
{
    AUserEMail.clear();
    if (!FParsable)
        return 0;
    qsizetype next = 0;
    AUserEMail = UpToZero(FData, 0, next);
    // The layout is a zero-terminated e-mail, a rating byte and an optional counter. Without a
    // terminator, or with nothing behind it, the rating is 0.
    return next < FData.size() && FData.at(next - 1) == '\0' ? Byte(FData, next) : 0;
}

void TID3v2Frame::SetRating(const QByteArray& AUserEMail, std::uint8_t AValue)
{
    QByteArray rater;
    // The counter is read from the current content before FData is replaced, so it survives while
    // the e-mail changes. A counter of 0 is left out entirely.
    const std::uint32_t counter = GetPersonalPlayCounter(rater);
    QByteArray content = AUserEMail;
    content += '\0';
    content += static_cast<char>(AValue);
    if (counter != 0)
        content += BigEndian32(counter);
    SetContent(content);
}

std::uint32_t TID3v2Frame::GetPersonalPlayCounter(QByteArray& AUserEMail) const
{
    AUserEMail.clear();
    if (!FParsable)
        return 0;
    qsizetype next = 0;
    AUserEMail = UpToZero(FData, 0, next);
    // A counter is recognised only when exactly four bytes follow the e-mail, its zero and the
    // rating byte. Any other length gives 0.
    if (FData.size() != AUserEMail.size() + 6)
        return 0;
    const qsizetype at = AUserEMail.size() + 2;
    return (std::uint32_t(Byte(FData, at)) << 24) | (std::uint32_t(Byte(FData, at + 1)) << 16) |
           (std::uint32_t(Byte(FData, at + 2)) << 8) | Byte(FData, at + 3);
}

void TID3v2Frame::SetPersonalPlayCounter(const QByteArray& AUserEMail, std::uint32_t AValue)
{
    QByteArray rater;
    // The existing rating byte is kept, so only the counter and the e-mail change.
    const std::uint8_t rating = GetRating(rater);
    QByteArray content = AUserEMail;
    content += '\0';
    content += static_cast<char>(rating);
    if (AValue != 0)
        content += BigEndian32(AValue);
    SetContent(content);
}

bool TID3v2Frame::GetPrivateFrame(QByteArray& AOwnerID, QIODevice* AData) const
{
    AOwnerID.clear();
    if (!FParsable)
        return false;
    qsizetype next = 0;
    AOwnerID = UpToZero(FData, 0, next);
    // Fails when the owner id has no terminator or no data follows it. Otherwise the data is
    // written at AData's current position.
    if (next >= FData.size())
        return false;
    if (AData)
        AData->write(FData.constData() + next, FData.size() - next);
    return true;
}

void TID3v2Frame::SetPrivateFrame(const QByteArray& AOwnerID, QIODevice* AData)
{
    QByteArray content = AOwnerID;
    content += '\0';
    content += ReadAllFromStart(AData);
    SetContent(content);
}

void TID3v2Frame::GetData(QIODevice* AData) const
{
    // Writes FData unchanged; for a raw frame this still includes any group byte and length
    // indicator.
    if (AData)
        AData->write(FData);
}

void TID3v2Frame::SetData(QIODevice* AData)
{
    // Passing false keeps both the flags and FParsable, so a raw frame stays raw with its new
    // bytes.
    SetContent(ReadAllFromStart(AData), false);
}
