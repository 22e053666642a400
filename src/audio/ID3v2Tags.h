#pragma once

#include "audio/CodePages.h"
#include "audio/ID3v2Frames.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

// The result of every tag and frame read, write and remove operation.
enum TMP3Error : std::uint8_t {
    MP3ERR_None,
    MP3ERR_NoFile,
    MP3ERR_FOpenCrt,
    MP3ERR_FOpenR,
    MP3ERR_FOpenRW,
    MP3ERR_FOpenW,
    MP3ERR_SRead,
    MP3ERR_SWrite,
    ID3ERR_Cache,
    ID3ERR_NoTag,
    ID3ERR_Invalid_Header,
    ID3ERR_Compression,
    ID3ERR_Unclassified,
    MPEGERR_NoFrame,
};
// The value's name, "MP3ERR_None" and so on.
QString MP3ErrorName(TMP3Error AError);

struct TID3Version {
    std::uint8_t Major = 3;
    std::uint8_t Minor = 0;
    friend bool operator==(const TID3Version&, const TID3Version&) = default;
};

// The four size bytes of a tag header from AOffset on, combined without masking them to 7 bits.
std::uint32_t DecodeSyncSafe(const QByteArray& ABytes, qsizetype AOffset = 0);
// Four 7-bit groups, most significant first; values of 2^28 and more lose their high bits.
QByteArray EncodeSyncSafe(std::uint32_t AValue);

// The genre names; a name's position is its genre number.
const QStringList& GenreNames();
// The number of a genre name, compared without regard to case; -1 when it is none.
int GenreIndex(const QString& AName);

// The tag writer's next free temporary file name: "TagTemp.t" and a hexadecimal counter in the
// temporary directory.
QString MakeTempFileName();
// Padding that makes ATotal a multiple of the cluster size: the block size of the file system
// that holds AFileName when AClustered, else (or when unknown) 2048 bytes. Between 1 and a whole
// cluster.
std::uint32_t ClusterPadding(const QString& AFileName, bool AClustered, std::uint64_t ATotal);

// One ID3v2 tag of an MP3 file: its header and its frames in file order. Reads the tag from the
// start of a stream and writes it back, in place when the old tag has room, otherwise by moving
// the audio behind a new padded tag. Never throws: every operation answers a TMP3Error.
class TID3v2Tag {
public:
    using TFrameList = std::vector<std::unique_ptr<TID3v2Frame>>;

    TID3v2Tag();
    ~TID3v2Tag();
    TID3v2Tag(const TID3v2Tag&) = delete;
    TID3v2Tag& operator=(const TID3v2Tag&) = delete;

    void Clear();
    TMP3Error ReadFromStream(QIODevice* AStream);
    // AStream holds the whole file, its old tag (if any) at offset 0.
    TMP3Error WriteToStream(QIODevice* AStream);
    TMP3Error RemoveFromStream(QIODevice* AStream);
    TMP3Error ReadFromFile(const QString& AFileName);
    TMP3Error WriteToFile(const QString& AFileName);
    TMP3Error RemoveFromFile(const QString& AFileName);

    // The frames in file order, frames added later at the end.
    const TFrameList& Frames() const { return FFrames; }
    // The kind's identifier in the tag's version; empty for a version other than 2, 3 and 4.
    QByteArray FrameIDText(TFrameIDs AID) const;
    QString GetText(TFrameIDs AID) const;
    // Replaces the text of the first frame of the kind, adds a frame, or deletes the first one
    // for an empty value. Kinds that are not text frames in the tag's version are ignored.
    void SetText(TFrameIDs AID, const QString& AValue);

    QString Title() const { return GetText(IDv2_TITEL); }
    void SetTitle(const QString& AValue) { SetText(IDv2_TITEL, AValue); }
    QString Artist() const { return GetText(IDv2_ARTIST); }
    void SetArtist(const QString& AValue) { SetText(IDv2_ARTIST, AValue); }
    QString Album() const { return GetText(IDv2_ALBUM); }
    void SetAlbum(const QString& AValue) { SetText(IDv2_ALBUM, AValue); }
    QString Track() const { return GetText(IDv2_TRACK); }
    void SetTrack(const QString& AValue) { SetText(IDv2_TRACK, AValue); }
    QString Composer() const { return GetText(IDv2_COMPOSER); }
    void SetComposer(const QString& AValue) { SetText(IDv2_COMPOSER, AValue); }
    QString OriginalArtist() const { return GetText(IDv2_ORIGINALARTIST); }
    void SetOriginalArtist(const QString& AValue) { SetText(IDv2_ORIGINALARTIST, AValue); }
    QString Copyright() const { return GetText(IDv2_COPYRIGHT); }
    void SetCopyright(const QString& AValue) { SetText(IDv2_COPYRIGHT, AValue); }
    QString EncodedBy() const { return GetText(IDv2_ENCODEDBY); }
    void SetEncodedBy(const QString& AValue) { SetText(IDv2_ENCODEDBY, AValue); }
    QString Languages() const { return GetText(IDv2_LANGUAGES); }
    void SetLanguages(const QString& AValue) { SetText(IDv2_LANGUAGES, AValue); }
    QString SoftwareSettings() const { return GetText(IDv2_SOFTWARESETTINGS); }
    void SetSoftwareSettings(const QString& AValue) { SetText(IDv2_SOFTWARESETTINGS, AValue); }
    QString Mediatype() const { return GetText(IDv2_MEDIATYPE); }
    void SetMediatype(const QString& AValue) { SetText(IDv2_MEDIATYPE, AValue); }
    QString id3Length() const { return GetText(IDv2_LENGTH); }
    void Setid3Length(const QString& AValue) { SetText(IDv2_LENGTH, AValue); }
    QString Publisher() const { return GetText(IDv2_PUBLISHER); }
    void SetPublisher(const QString& AValue) { SetText(IDv2_PUBLISHER, AValue); }
    QString OriginalFilename() const { return GetText(IDv2_ORIGINALFILENAME); }
    void SetOriginalFilename(const QString& AValue) { SetText(IDv2_ORIGINALFILENAME, AValue); }
    QString OriginalLyricist() const { return GetText(IDv2_ORIGINALLYRICIST); }
    void SetOriginalLyricist(const QString& AValue) { SetText(IDv2_ORIGINALLYRICIST, AValue); }
    QString OriginalReleaseYear() const { return GetText(IDv2_ORIGINALRELEASEYEAR); }
    void SetOriginalReleaseYear(const QString& AValue) { SetText(IDv2_ORIGINALRELEASEYEAR, AValue); }
    QString OriginalAlbumTitel() const { return GetText(IDv2_ORIGINALALBUMTITEL); }
    void SetOriginalAlbumTitel(const QString& AValue) { SetText(IDv2_ORIGINALALBUMTITEL, AValue); }
    // A genre reference such as "(12)" reads as its name; a listed name is written as "(n)name".
    QString Genre() const;
    void SetGenre(const QString& AValue);
    // A year from 1 to 9999, written with at least four digits; anything else deletes the frame.
    QString Year() const { return GetText(IDv2_YEAR); }
    void SetYear(const QString& AValue);

    bool FlgUnsynch() const { return FFlgUnsynch; }
    void SetFlgUnsynch(bool AValue) { FFlgUnsynch = AValue; }
    bool FlgCompression() const { return FFlgCompression; }
    bool FlgExtended() const { return FFlgExtended; }
    bool FlgExperimental() const { return FFlgExperimental; }
    bool FlgFooterPresent() const { return FFlgFooterPresent; }
    bool FlgUnknown() const { return FFlgUnknown; }
    std::uint32_t Size() const { return FTagSize; }
    bool Exists() const { return FExists; }
    bool TagExists() const { return FExists; }
    std::uint32_t Padding() const { return FPaddingSize; }
    std::uint32_t PaddingSize() const { return FPaddingSize; }
    std::uint32_t DataSize() const { return FDataSize; }
    TID3Version Version() const { return FVersion; }
    bool UsePadding() const { return FUsePadding; }
    void SetUsePadding(bool AValue) { FUsePadding = AValue; }
    bool UseClusteredPadding() const { return FUseClusteredPadding; }
    void SetUseClusteredPadding(bool AValue) { FUseClusteredPadding = AValue; }
    bool AlwaysWriteUnicode() const { return FAlwaysWriteUnicode; }
    void SetAlwaysWriteUnicode(bool AValue) { FAlwaysWriteUnicode = AValue; }
    const TCodePage& CharCode() const { return FCharCode; }
    void SetCharCode(const TCodePage& AValue);
    bool AutoCorrectCodepage() const { return FAutoCorrectCodepage; }
    void SetAutoCorrectCodepage(bool AValue);
    QString FileName() const { return FFilename; }

protected:
    // The first frame with that identifier, or FFrames.end().
    TFrameList::iterator FindFrame(const QByteArray& AIdentifier);
    TFrameList::const_iterator FindFrame(const QByteArray& AIdentifier) const;
    // A new frame of the tag's version with the tag's code-page settings, appended.
    TID3v2Frame* AppendFrame(const QByteArray& AIdentifier);

    TFrameList FFrames;

private:
    TMP3Error ParseTagHeader(QIODevice* AStream);
    TMP3Error ParseFrameList(const QByteArray& AFrameArea);
    TMP3Error DoWrite(QIODevice* AStream);
    TMP3Error DoRemove(QIODevice* AStream);

    bool FExists = false;
    TID3Version FVersion;
    bool FFlgUnsynch = false;
    bool FFlgCompression = false;
    bool FFlgExtended = false;
    bool FFlgExperimental = false;
    bool FFlgFooterPresent = false;
    bool FFlgUnknown = false;
    std::uint32_t FPaddingSize = 0;
    std::uint32_t FTagSize = 0;
    std::uint32_t FDataSize = 0;
    bool FUsePadding = false;
    bool FUseClusteredPadding = true;
    QString FFilename;
    bool FAlwaysWriteUnicode = false;
    bool FAutoCorrectCodepage = false;
    TCodePage FCharCode = SystemDefaultCodePage;
};
