#pragma once

#include "audio/CodePages.h"
#include "audio/ID3v2Frames.h"
#include "audio/LanguageCodes.h"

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

// The rater written into a new popularimeter frame made for the rater "*".
inline constexpr char DefaultRaterID[] = "Lernado";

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

    // ---- Accessor families for the frames beyond plain texts (ID3v2TagFamilies.cpp) ----
    // Setters follow SetText: the first matching frame gets the new value, an empty value (or a
    // missing or empty stream) deletes it, and a new frame with the tag's code-page settings is
    // appended only for a non-empty value. Where noted, "*" in a lookup key matches any value;
    // all other comparisons are exact. Frames kept as raw bytes (compressed, encrypted) match no
    // content lookup, since their fields cannot be read.

    // A list of the tag's frames that owns nothing: the frames stay the tag's.
    using TFrameRefs = std::vector<TID3v2Frame*>;

    // User text frames of any identifier of that type, by exact description.
    QString GetUserText(const QString& ADescription) const;
    void SetUserText(const QString& ADescription, const QString& AValue);
    // URL frames by kind; kinds that are not URL frames in the tag's version are ignored.
    QByteArray GetURL(TFrameIDs AFrameID) const;
    void SetURL(TFrameIDs AFrameID, const QByteArray& AValue);
    // User-defined URL frames by exact description.
    QByteArray GetUserDefinedURL(const QString& ADescription) const;
    void SetUserDefinedURL(const QString& ADescription, const QByteArray& AValue);
    // Comments and lyrics by language ("*" or empty: any) and description ("*": any). Setting
    // with a language other than "*" that is not three characters long uses "eng". A "*" keeps
    // the found frame's language or description; a new frame gets "eng" and an empty description.
    QString GetExtendedComment(const QByteArray& ALanguage, const QString& ADescription) const;
    void SetExtendedComment(const QByteArray& ALanguage, const QString& ADescription, const QString& AValue);
    QString GetLyrics(const QByteArray& ALanguage, const QString& ADescription) const;
    void SetLyrics(const QByteArray& ALanguage, const QString& ADescription, const QString& AValue);
    // Pictures by description ("*": any). GetPicture appends the picture bytes to AStream and
    // answers the MIME type, empty when there is no such picture.
    QByteArray GetPicture(QIODevice* AStream, const QString& ADescription) const;
    // No AStream deletes the found picture. "*" in AMimeTyp or ADescription, or an empty
    // AStream, keeps the found picture's value (an empty writable AStream receives its bytes);
    // APicType is always set. A new picture needs bytes; it gets "image/jpeg" for a "*" MIME type
    // and an empty description for "*".
    void SetPicture(const QByteArray& AMimeTyp, std::uint8_t APicType, const QString& ADescription,
                    QIODevice* AStream);
    // Popularimeter frames by rater ("*": any); 0 when there is none.
    std::uint8_t GetRating(const QByteArray& AEMail) const;
    std::uint32_t GetPersonalPlayCounter(const QByteArray& AEMail) const;
    // -1 leaves the rating or the counter as it is; other negative values count as 0, a rating
    // keeps its low 8 bits, a counter stops at 2^32 - 1. A frame left with rating and counter 0
    // is deleted.
    void SetRatingAndCounter(const QByteArray& AEMail, int ARating, qint64 ACounter);
    // Private frames by exact owner. Get appends the content to AContent and answers whether
    // the frame exists.
    bool GetPrivateFrame(const QByteArray& AOwnerID, QIODevice* AContent) const;
    void SetPrivateFrame(const QByteArray& AOwnerID, QIODevice* AContent);

    TFrameRefs GetAllFrames() const;
    TFrameRefs GetAllTextFrames() const;
    TFrameRefs GetAllUserTextFrames() const;
    TFrameRefs GetAllURLFrames() const;
    TFrameRefs GetAllCommentFrames() const;
    TFrameRefs GetAllLyricFrames() const;
    TFrameRefs GetAllUserDefinedURLFrames() const;
    TFrameRefs GetAllPictureFrames() const;
    TFrameRefs GetAllPopularimeterFrames() const;
    TFrameRefs GetAllPrivateFrames() const;

    // True when no frame of the kind matches the key (wildcards as in the lookups above).
    bool ValidNewCommentFrame(const QByteArray& ALanguage, const QString& ADescription) const;
    bool ValidNewLyricFrame(const QByteArray& ALanguage, const QString& ADescription) const;
    bool ValidNewPictureFrame(const QString& ADescription) const;
    bool ValidNewUserDefUrlFrame(const QString& ADescription) const;
    bool ValidNewPopularimeterFrame(const QByteArray& AEMail) const;

    // The text kinds (IDv2_ARTIST ... IDv2_SETSUBTITLE) and URL kinds (IDv2_AUDIOFILEURL ...
    // IDv2_PAYMENTURL) that the tag's version has and the tag holds no frame of, ascending.
    std::vector<TFrameIDs> GetAllowedTextFrames() const;
    std::vector<TFrameIDs> GetAllowedURLFrames() const;

    // Appends an empty frame of the kind even when one exists, without the tag's code-page
    // settings; nullptr for a kind the tag's version has no identifier for.
    TID3v2Frame* AddFrame(TFrameIDs AID);
    // Removes the frame from the tag and frees it; false when it is not the tag's.
    bool DeleteFrame(const TID3v2Frame* AFrame);

    // The comment, lyrics and user-defined URL with an empty description (any language), and the
    // rating and counter of the first popularimeter frame.
    QString Comment() const { return GetExtendedComment("*", QString()); }
    void SetComment(const QString& AValue) { SetExtendedComment("*", QString(), AValue); }
    QString Lyrics() const { return GetLyrics("*", QString()); }
    void SetLyrics(const QString& AValue) { SetLyrics("*", QString(), AValue); }
    QByteArray URL() const { return GetUserDefinedURL(QString()); }
    void SetURL(const QByteArray& AValue) { SetUserDefinedURL(QString(), AValue); }
    std::uint8_t Rating() const { return GetRating("*"); }
    void SetRating(std::uint8_t AValue) { SetRatingAndCounter("*", AValue, -1); }
    std::uint32_t PlayCounter() const { return GetPersonalPlayCounter("*"); }
    void SetPlayCounter(std::uint32_t AValue) { SetRatingAndCounter("*", -1, AValue); }

private:
    QString GetCommentOrLyric(TFrameIDs AKind, const QByteArray& ALanguage,
                              const QString& ADescription) const;
    void SetCommentOrLyric(TFrameIDs AKind, const QByteArray& ALanguage, const QString& ADescription,
                           const QString& AValue);
    std::vector<TFrameIDs> AllowedKinds(TFrameIDs AFirst, TFrameIDs ALast) const;
    // ---- End of the accessor families ----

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
    // Opens an existing file for reading and writing and runs AOperation on it.
    TMP3Error UpdateFile(const QString& AFileName, TMP3Error (TID3v2Tag::*AOperation)(QIODevice*));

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
