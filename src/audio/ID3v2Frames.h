#pragma once

#include "audio/CodePages.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class QIODevice;

// The known frame kinds, in the order of the frame-ID table.
enum TFrameIDs : std::uint8_t {
    IDv2_UNKNOWN,
    IDv2_OwnExperimental,
    IDv2_ARTIST,
    IDv2_TITEL,
    IDv2_ALBUM,
    IDv2_YEAR,
    IDv2_GENRE,
    IDv2_TRACK,
    IDv2_COMPOSER,
    IDv2_ORIGINALARTIST,
    IDv2_COPYRIGHT,
    IDv2_ENCODEDBY,
    IDv2_LANGUAGES,
    IDv2_SOFTWARESETTINGS,
    IDv2_MEDIATYPE,
    IDv2_LENGTH,
    IDv2_PUBLISHER,
    IDv2_ORIGINALFILENAME,
    IDv2_ORIGINALLYRICIST,
    IDv2_ORIGINALRELEASEYEAR,
    IDv2_ORIGINALALBUMTITEL,
    IDv2_BPM,
    IDv2_PLAYLISTDELAY,
    IDv2_FILETYPE,
    IDv2_INITIALKEY,
    IDv2_BANDACCOMPANIMENT,
    IDv2_CONDUCTORREFINEMENT,
    IDv2_INTERPRETEDBY,
    IDv2_PARTOFASET,
    IDv2_ISRC,
    IDv2_CONTENTGROUPDESCRIPTION,
    IDv2_SUBTITLEREFINEMENT,
    IDv2_LYRICIST,
    IDv2_FILEOWNER,
    IDv2_INTERNETRADIONAME,
    IDv2_INTERNETRADIOOWNER,
    IDv2_ENCODINGTIME,
    IDv2_RECORDINGTIME,
    IDv2_RELEASETIME,
    IDv2_TAGGINGTIME,
    IDv2_MUSICIANCREDITLIST,
    IDv2_MOOD,
    IDv2_PRODUCEDNOTICE,
    IDv2_ALBUMSORTORDER,
    IDv2_PERFORMERSORTORDER,
    IDv2_TITLESORTORDER,
    IDv2_SETSUBTITLE,
    IDv2_USERDEFINEDTEXT,
    IDv2_AUDIOFILEURL,
    IDv2_ARTISTURL,
    IDv2_AUDIOSOURCEURL,
    IDv2_COMMERCIALURL,
    IDv2_COPYRIGHTURL,
    IDv2_PUBLISHERSURL,
    IDv2_RADIOSTATIONURL,
    IDv2_PAYMENTURL,
    IDv2_PICTURE,
    IDv2_LYRICS,
    IDv2_COMMENT,
    IDv2_RATING,
    IDv2_USERDEFINEDURL,
    IDv2_RECOMMENDEDBUFFERSIZE,
    IDv2_PLAYCOUNTER,
    IDv2_AUDIOENCRYPTION,
    IDv2_EVENTTIMINGCODES,
    IDv2_EQUALIZATION,
    IDv2_GENERALOBJECT,
    IDv2_LINKEDINFORMATION,
    IDv2_MUSICCDID,
    IDv2_MPEGLOOKUPTABLE,
    IDv2_REVERB,
    IDv2_VOLUMEADJUSTMENT,
    IDv2_SYNCHRONIZEDLYRICS,
    IDv2_SYNCEDTEMPOCODES,
    IDv2_UNIQUEFILEID,
    IDv2_COMMERCIALFRAME,
    IDv2_ENCRYPTIONMETHODREGISTRATION,
    IDv2_GROUPIDREGISTRATION,
    IDv2_OWNERSHIP,
    IDv2_PRIVATE,
    IDv2_POSITIONSYNCHRONISATION,
    IDv2_TERMSOFUSE,
    IDv2_SEEKPOINTINDEX,
    IDv2_SEEKFRAME,
    IDv2_SIGNATURE,
    IDv2_INVOLVEDPEOPLE,
    IDv2_ENCRYPTEDMETAFRAME,
    IDv2_RECORDINGDATES,
    IDv2_DATE,
    IDv2_TIME,
    IDv2_SIZE,
};
inline constexpr int FrameIDCount = IDv2_SIZE + 1;

// The content kind of a frame.
enum TID3v2FrameTypes : std::uint8_t {
    FT_INVALID,
    FT_UNKNOWN,
    FT_TextFrame,
    FT_CommentFrame,
    FT_LyricFrame,
    FT_UserDefinedURLFrame,
    FT_PictureFrame,
    FT_PopularimeterFrame,
    FT_URLFrame,
    FT_UserTextFrame,
};

// One row of the frame-ID table: the identifier in versions 2.2, 2.3 and 2.4 ("---" and "----"
// where a version has none) and the frame's description.
struct TID3v2FrameDescriptionData {
    const char* IDv2;
    const char* IDv3;
    const char* IDv4;
    const char* Description;
};
extern const std::array<TID3v2FrameDescriptionData, FrameIDCount> ID3v2KnownFrames;

// The identifier of a kind in a major version; "---"/"----" where the version has none, empty for
// a version other than 2, 3 and 4.
QByteArray FrameIDForVersion(TFrameIDs AID, std::uint8_t AVersion);
// The enumeration value's name ("IDv2_TITEL"), and the frame type's ("FT_TextFrame").
const char* FrameIDName(TFrameIDs AID);
const char* FrameTypeName(TID3v2FrameTypes AType);

// True when AID has the length of the version's identifiers and only digits and upper-case
// letters.
bool IsValidFrameIDForVersion(const QByteArray& AID, std::uint8_t AVersion);

// Copies all of ASource from its current position to ADest with ID3v2 unsynchronisation: 0x00
// after every 0xFF that is followed by 0x00 or a byte of 0xE0 or more, and after a final 0xFF.
// True when a byte was inserted.
bool ApplyUnsync(QIODevice* ASource, QIODevice* ADest);
// The same on bytes in memory.
bool ApplyUnsync(const QByteArray& ASource, QByteArray& ADest);
// Drops every 0x00 that directly follows a 0xFF.
QByteArray UndoUnsync(const QByteArray& ASource);

// Ends a file or memory stream at its current position; other streams are left alone.
void CutStreamAtPosition(QIODevice* AStream);

// Reads exactly ACount bytes, refusing counts beyond what a random-access stream still holds
// before allocating anything.
bool ReadExactly(QIODevice* AStream, qint64 ACount, QByteArray& AData);

// The content kind of identifier AID in a major version; FT_INVALID for an identifier that is not
// valid there.
TID3v2FrameTypes FrameTypeForID(const QByteArray& AID, std::uint8_t AVersion);

// One frame of an ID3v2 tag of major version 2, 3 or 4: its header image and its content.
class TID3v2Frame {
public:
    TID3v2Frame(const QByteArray& AIdentifier, std::uint8_t AVersion);

    // Reads the rest of the frame from a stream that stands just behind the identifier. False
    // when the stream ends first or the size is smaller than the bytes the flags announce.
    bool ReadFromStream(QIODevice* AStream);
    // Write header and bytes, plainly or unsynchronised. False when the stream refuses the bytes
    // or the content is too large for the version's size field.
    bool WriteToStream(QIODevice* AStream);
    bool WriteUnsyncedToStream(QIODevice* AStream);

    std::uint8_t Version() const { return FVersion; }
    QByteArray FrameIDString() const { return FIDString; }
    TFrameIDs FrameID();
    TID3v2FrameTypes FrameType() const;
    QString FrameTypeDescription() const;
    const QByteArray& Header() const { return FHeader; }
    bool Parsable() const { return FParsable; }

    bool FlagTagAlterPreservation() const;
    bool FlagFileAlterPreservation() const;
    bool FlagReadOnly() const;
    bool FlagUnknownStatus() const;
    bool FlagCompression() const;
    bool FlagEncryption() const;
    bool FlagGroupingIndentity() const;
    void SetFlagGroupingIndentity(bool AValue);
    bool FlagUnsynchronisation() const;
    bool FlagDataLengthIndicator() const;
    bool FlagUnknownEncoding() const;

    std::uint8_t GroupID() const { return FGroupID; }
    void SetGroupID(std::uint8_t AValue) { FGroupID = AValue; }
    std::uint32_t DataLength() const { return FDataLength; }
    std::uint32_t DataSize() const { return static_cast<std::uint32_t>(FData.size()); }

    bool AlwaysWriteUnicode() const { return FAlwaysWriteUnicode; }
    void SetAlwaysWriteUnicode(bool AValue) { FAlwaysWriteUnicode = AValue; }
    const TCodePage& CharCode() const { return FCharCode; }
    void SetCharCode(const TCodePage& AValue) { FCharCode = AValue; }
    bool AutoCorrectCodepage() const { return FAutoCorrectCodepage; }
    void SetAutoCorrectCodepage(bool AValue) { FAutoCorrectCodepage = AValue; }

    QString GetText() const;
    void SetText(const QString& AValue);
    QString GetUserText(QString& ADescription) const;
    void SetUserText(const QString& ADescription, const QString& AValue);
    QString GetCommentsLyrics(QByteArray& ALanguage, QString& ADescription) const;
    void SetCommentsLyrics(const QByteArray& ALanguage, const QString& ADescription, const QString& AValue);
    QByteArray GetUserdefinedURL(QString& ADescription) const;
    void SetUserdefinedURL(const QString& ADescription, const QByteArray& AURL);
    QByteArray GetURL() const;
    void SetURL(const QByteArray& AValue);
    // Appends the picture bytes to APictureData at its current position.
    bool GetPicture(QByteArray& AMime, std::uint8_t& APicType, QString& ADescription,
                    QIODevice* APictureData) const;
    // Takes all of APictureData from its start.
    void SetPicture(const QByteArray& AMime, std::uint8_t APicType, const QString& ADescription,
                    QIODevice* APictureData);
    std::uint8_t GetRating(QByteArray& AUserEMail) const;
    void SetRating(const QByteArray& AUserEMail, std::uint8_t AValue);
    std::uint32_t GetPersonalPlayCounter(QByteArray& AUserEMail) const;
    void SetPersonalPlayCounter(const QByteArray& AUserEMail, std::uint32_t AValue);
    bool GetPrivateFrame(QByteArray& AOwnerID, QIODevice* AData) const;
    void SetPrivateFrame(const QByteArray& AOwnerID, QIODevice* AData);
    void GetData(QIODevice* AData) const;
    void SetData(QIODevice* AData);
    // The content bytes themselves.
    const QByteArray& Data() const { return FData; }

private:
    bool FlagBit(int AOffset, std::uint8_t AMask) const;
    void SetFlagBit(int AOffset, std::uint8_t AMask, bool AValue);
    void ClearContentFlags();
    void StoreDataSize(std::uint32_t ASize);
    bool SizeFits(qint64 ASize) const;
    void SetContent(const QByteArray& AContent, bool AClearFlags = true);
    QString DecodeText(qsizetype AFirst, qsizetype ALast, std::uint8_t AEncoding) const;
    // The terminated text from AStart; AEnd receives the position of the next field.
    QString TerminatedText(qsizetype AStart, std::uint8_t AEncoding, qsizetype& ANext) const;

    std::uint8_t FVersion;
    QByteArray FIDString;
    TFrameIDs FID = IDv2_UNKNOWN;
    QByteArray FHeader;
    QByteArray FData;
    std::uint8_t FGroupID = 0;
    std::uint32_t FDataLength = 0;
    bool FAlwaysWriteUnicode = false;
    bool FAutoCorrectCodepage = false;
    TCodePage FCharCode = SystemDefaultCodePage;
    bool FParsable = true;
};
