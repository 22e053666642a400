// The tag's accessors for user texts, URLs, comments, lyrics, pictures, popularimeters, private
// frames, frame lists and frame checks.
#include "audio/ID3v2Tags.h"

#include <QBuffer>
#include <algorithm>
#include <functional>
#include <limits>

namespace {

// The wildcard shared by the lookups and setters below. It means "any" for comment and lyric
// languages, raters and picture MIME types. Owner IDs and user URL descriptions compare it as a
// plain value.
const QByteArray AnyValue("*");

using TMatch = std::function<bool(TID3v2Frame&)>;

// Walks the list in order and returns the oldest matching frame, or nullptr when none matches. The
// list keeps ownership, so the pointer is valid only until that frame is deleted.
TID3v2Frame* FindFirst(const TID3v2Tag::TFrameList& AFrames, const TMatch& AMatch)
{
    for (const auto& frame : AFrames) {
        if (AMatch(*frame))
            return frame.get();
    }
    return nullptr;
}

// Collects raw pointers in list order. They stay owned by the tag and dangle once DeleteFrame
// erases their frame.
TID3v2Tag::TFrameRefs Filter(const TID3v2Tag::TFrameList& AFrames, const TMatch& AMatch)
{
    TID3v2Tag::TFrameRefs list;
    for (const auto& frame : AFrames) {
        if (AMatch(*frame))
            list.push_back(frame.get());
    }
    return list;
}

// With AWildcard, a key of "*" accepts every value; otherwise the strings must be equal. Example:
// ("*", "Cover", true) is true, while ("*", "Cover", false) is false.
bool Matches(const QString& AKey, const QString& AValue, bool AWildcard)
{
    return (AWildcard && AKey == QLatin1String("*")) || AKey == AValue;
}

// All of a stream from its start; nothing for no stream.
QByteArray StreamBytes(QIODevice* AStream)
{
    // A null stream and an empty one both give empty bytes. The setters treat either as "delete",
    // except SetPicture, which tells them apart.
    if (!AStream)
        return {};
    // Rewinds random-access streams so that bytes before the current position are included too. A
    // sequential stream is read only from where it stands.
    if (!AStream->isSequential())
        AStream->seek(0);
    return AStream->readAll();
}

// A read-only stream over bytes, for handing them to a frame setter.
class TByteStream {
public:
    // FBytes is declared before FBuffer, so the buffer wraps the object's own copy. The bytes live
    // exactly as long as this object, which must outlast the setter call that reads Device().
    explicit TByteStream(const QByteArray& ABytes) : FBytes(ABytes), FBuffer(&FBytes)
    {
        FBuffer.open(QIODevice::ReadOnly);
    }
    QIODevice* Device() { return &FBuffer; }

private:
    QByteArray FBytes;
    QBuffer FBuffer;
};

// The comment or lyrics language a setter looks up and writes: "*" stays a wildcard, anything
// but three characters becomes "eng" as the frame would write it.
QByteArray SetterLanguage(const QByteArray& ALanguage)
{
    // The comparisons bind tighter than ?:, so the test is "wildcard or three bytes long".
    // Examples: "deu" stays, "*" stays, "de" and "" both become "eng".
    return ALanguage == AnyValue || ALanguage.size() == 3 ? ALanguage : QByteArray("eng");
}

// The frames of one kind whose content fields match; shared by the getters, the setters and the
// ValidNew checks.
TMatch IdentifierIs(const QByteArray& AID)
{
    // An empty identifier matches no frame, so a kind without text for the version finds nothing.
    return [AID](TID3v2Frame& AFrame) { return !AID.isEmpty() && AFrame.FrameIDString() == AID; };
}

TMatch CommentOrLyricMatch(const QByteArray& AID, const QByteArray& ALanguage, const QString& ADescription)
{
    return [=](TID3v2Frame& AFrame) {
        // Unparsable frames are skipped before their content is read. After that, an empty or "*"
        // language accepts any language and a "*" description accepts any description. Example:
        // ("", "*") takes the first frame with the identifier.
        if (AID.isEmpty() || AFrame.FrameIDString() != AID || !AFrame.Parsable())
            return false;
        QByteArray language;
        QString description;
        AFrame.GetCommentsLyrics(language, description);
        const bool anyLanguage = ALanguage.isEmpty() || ALanguage == AnyValue;
        return (anyLanguage || language == ALanguage) && Matches(ADescription, description, true);
    };
}

TMatch PictureMatch(const QByteArray& AID, const QString& ADescription)
{
    return [=](TID3v2Frame& AFrame) {
        if (AID.isEmpty() || AFrame.FrameIDString() != AID || !AFrame.Parsable())
            return false;
        QByteArray mime;
        std::uint8_t type = 0;
        QString description;
        // Only the description decides the match; the MIME type and picture type are read but
        // ignored.
        AFrame.GetPicture(mime, type, description, nullptr);
        return Matches(ADescription, description, true);
    };
}

TMatch UserURLMatch(const QByteArray& AID, const QString& ADescription)
{
    return [=](TID3v2Frame& AFrame) {
        if (AID.isEmpty() || AFrame.FrameIDString() != AID || !AFrame.Parsable())
            return false;
        QString description;
        AFrame.GetUserdefinedURL(description);
        // The description must match exactly; "*" gets no wildcard meaning here, unlike comments
        // and pictures.
        return description == ADescription;
    };
}

TMatch RaterMatch(const QByteArray& AID, const QByteArray& AEMail)
{
    return [=](TID3v2Frame& AFrame) {
        if (AID.isEmpty() || AFrame.FrameIDString() != AID || !AFrame.Parsable())
            return false;
        QByteArray rater;
        AFrame.GetRating(rater);
        // "*" accepts every rater; otherwise the e-mail bytes must match exactly.
        return AEMail == AnyValue || rater == AEMail;
    };
}

TMatch OwnerMatch(const QByteArray& AID, const QByteArray& AOwnerID)
{
    return [=](TID3v2Frame& AFrame) {
        if (AID.isEmpty() || AFrame.FrameIDString() != AID || !AFrame.Parsable())
            return false;
        QByteArray owner;
        AFrame.GetPrivateFrame(owner, nullptr);
        // The owner must match exactly; "*" is an ordinary owner value here.
        return owner == AOwnerID;
    };
}

TMatch UserTextMatch(const QString& ADescription)
{
    return [=](TID3v2Frame& AFrame) {
        // Matches on frame type, not on one identifier, so every identifier typed FT_UserTextFrame
        // for the version qualifies. The description must then match exactly.
        if (AFrame.FrameType() != FT_UserTextFrame || !AFrame.Parsable())
            return false;
        QString description;
        AFrame.GetUserText(description);
        return description == ADescription;
    };
}

} // namespace

QString TID3v2Tag::GetUserText(const QString& ADescription) const
{
    TID3v2Frame* frame = FindFirst(FFrames, UserTextMatch(ADescription));
    QString description;
    // Returns an empty string when no frame has this exact description.
    return frame ? frame->GetUserText(description) : QString();
}

void TID3v2Tag::SetUserText(const QString& ADescription, const QString& AValue)
{
    // An existing frame is rewritten, or deleted when the value is empty. A missing frame is
    // appended only for a non-empty value. Only the append path checks the identifier against the
    // tag's version.
    TID3v2Frame* frame = FindFirst(FFrames, UserTextMatch(ADescription));
    if (frame) {
        if (AValue.isEmpty())
            DeleteFrame(frame);
        else
            frame->SetUserText(ADescription, AValue);
        return;
    }
    const QByteArray id = FrameIDText(IDv2_USERDEFINEDTEXT);
    // A kind with no valid identifier in the tag's major version adds nothing, so no placeholder
    // identifier enters the frame list.
    if (!AValue.isEmpty() && IsValidFrameIDForVersion(id, Version().Major))
        AppendFrame(id)->SetUserText(ADescription, AValue);
}

QByteArray TID3v2Tag::GetURL(TFrameIDs AFrameID) const
{
    // Looks up by identifier only and does not check the frame type.
    TID3v2Frame* frame = FindFirst(FFrames, IdentifierIs(FrameIDText(AFrameID)));
    return frame ? frame->GetURL() : QByteArray();
}

void TID3v2Tag::SetURL(TFrameIDs AFrameID, const QByteArray& AValue)
{
    // URL content written into any other kind of frame would destroy it.
    const QByteArray id = FrameIDText(AFrameID);
    // An identifier that is invalid in this version yields FT_INVALID and also stops here.
    if (FrameTypeForID(id, Version().Major) != FT_URLFrame)
        return;
    TID3v2Frame* frame = FindFirst(FFrames, IdentifierIs(id));
    if (frame) {
        if (AValue.isEmpty())
            DeleteFrame(frame);
        else
            frame->SetURL(AValue);
    } else if (!AValue.isEmpty()) {
        AppendFrame(id)->SetURL(AValue);
    }
}

QByteArray TID3v2Tag::GetUserDefinedURL(const QString& ADescription) const
{
    TID3v2Frame* frame = FindFirst(FFrames, UserURLMatch(FrameIDText(IDv2_USERDEFINEDURL), ADescription));
    QString description;
    return frame ? frame->GetUserdefinedURL(description) : QByteArray();
}

void TID3v2Tag::SetUserDefinedURL(const QString& ADescription, const QByteArray& AValue)
{
    const QByteArray id = FrameIDText(IDv2_USERDEFINEDURL);
    // This check comes before the lookup, so in a version without the kind even a delete request
    // leaves the tag unchanged.
    if (!IsValidFrameIDForVersion(id, Version().Major))
        return;
    TID3v2Frame* frame = FindFirst(FFrames, UserURLMatch(id, ADescription));
    if (frame) {
        if (AValue.isEmpty())
            DeleteFrame(frame);
        else
            frame->SetUserdefinedURL(ADescription, AValue);
    } else if (!AValue.isEmpty()) {
        AppendFrame(id)->SetUserdefinedURL(ADescription, AValue);
    }
}

QString TID3v2Tag::GetExtendedComment(const QByteArray& ALanguage, const QString& ADescription) const
{
    // An empty or "*" language and a "*" description each act as wildcards.
    return GetCommentOrLyric(IDv2_COMMENT, ALanguage, ADescription);
}

void TID3v2Tag::SetExtendedComment(const QByteArray& ALanguage, const QString& ADescription,
                                   const QString& AValue)
{
    SetCommentOrLyric(IDv2_COMMENT, ALanguage, ADescription, AValue);
}

QString TID3v2Tag::GetLyrics(const QByteArray& ALanguage, const QString& ADescription) const
{
    return GetCommentOrLyric(IDv2_LYRICS, ALanguage, ADescription);
}

void TID3v2Tag::SetLyrics(const QByteArray& ALanguage, const QString& ADescription, const QString& AValue)
{
    SetCommentOrLyric(IDv2_LYRICS, ALanguage, ADescription, AValue);
}

QString TID3v2Tag::GetCommentOrLyric(TFrameIDs AKind, const QByteArray& ALanguage,
                                     const QString& ADescription) const
{
    const QByteArray id = FrameIDText(AKind);
    if (!IsValidFrameIDForVersion(id, Version().Major))
        return {};
    // The language is passed unnormalised, unlike in the setter, so a two-letter language compares
    // as given.
    TID3v2Frame* frame = FindFirst(FFrames, CommentOrLyricMatch(id, ALanguage, ADescription));
    QByteArray language;
    QString description;
    return frame ? frame->GetCommentsLyrics(language, description) : QString();
}

void TID3v2Tag::SetCommentOrLyric(TFrameIDs AKind, const QByteArray& ALanguage, const QString& ADescription,
                                  const QString& AValue)
{
    const QByteArray id = FrameIDText(AKind);
    if (!IsValidFrameIDForVersion(id, Version().Major))
        return;
    // The language is normalised before the lookup. Example: setting with "de" looks up and
    // rewrites a frame whose language is "eng".
    QByteArray language = SetterLanguage(ALanguage);
    QString description = ADescription;
    // With description "*", the first frame of the language is updated whatever its description
    // is.
    TID3v2Frame* frame = FindFirst(FFrames, CommentOrLyricMatch(id, language, description));
    if (frame) {
        if (AValue.isEmpty()) {
            DeleteFrame(frame);
            return;
        }
        // "*" names whatever the frame has; it is not a value to store.
        QByteArray oldLanguage;
        QString oldDescription;
        frame->GetCommentsLyrics(oldLanguage, oldDescription);
        if (language == AnyValue)
            language = oldLanguage;
        if (description == QLatin1String("*"))
            description = oldDescription;
        frame->SetCommentsLyrics(language, description, AValue);
    } else if (!AValue.isEmpty()) {
        // A new frame gets an empty description in place of the wildcard.
        if (description == QLatin1String("*"))
            description.clear();
        // The frame writes "eng" for the wildcard language, as for any other that is not 3 long.
        AppendFrame(id)->SetCommentsLyrics(language, description, AValue);
    }
}

QByteArray TID3v2Tag::GetPicture(QIODevice* AStream, const QString& ADescription) const
{
    // Returns the MIME type of the first matching picture, or empty when none. The picture bytes
    // go to AStream at its current position.
    TID3v2Frame* frame = FindFirst(FFrames, PictureMatch(FrameIDText(IDv2_PICTURE), ADescription));
    if (!frame)
        return {};
    QByteArray mime;
    std::uint8_t type = 0;
    QString description;
    frame->GetPicture(mime, type, description, AStream);
    return mime;
}

void TID3v2Tag::SetPicture(const QByteArray& AMimeTyp, std::uint8_t APicType, const QString& ADescription,
                           QIODevice* AStream)
{
    const QByteArray id = FrameIDText(IDv2_PICTURE);
    if (!IsValidFrameIDForVersion(id, Version().Major))
        return;
    const QString anyDescription = QStringLiteral("*");
    // Read before the lookup. A null stream and an empty stream both give empty bytes here, but
    // they are told apart below.
    QByteArray picture = StreamBytes(AStream);
    TID3v2Frame* frame = FindFirst(FFrames, PictureMatch(id, ADescription));
    // With no match, a frame is appended only for non-empty bytes. Its "*" MIME type becomes
    // "image/jpeg" and its "*" description becomes empty.
    if (!frame) {
        if (picture.isEmpty())
            return;
        TByteStream data(picture);
        AppendFrame(id)->SetPicture(AMimeTyp == AnyValue ? QByteArray("image/jpeg") : AMimeTyp, APicType,
                                    ADescription == anyDescription ? QString() : ADescription, data.Device());
        return;
    }
    // Only a null stream deletes the frame. An empty non-null stream instead keeps the old picture
    // bytes.
    if (!AStream) {
        DeleteFrame(frame);
        return;
    }
    QByteArray mime = AMimeTyp;
    QString description = ADescription;
    // The old frame is read into a memory buffer only when a wildcard or a missing picture needs
    // its values to fill the gap.
    if (mime == AnyValue || description == anyDescription || picture.isEmpty()) {
        QByteArray oldMime;
        std::uint8_t oldType = 0;
        QString oldDescription;
        QBuffer oldPicture;
        oldPicture.open(QIODevice::WriteOnly);
        frame->GetPicture(oldMime, oldType, oldDescription, &oldPicture);
        if (mime == AnyValue)
            mime = oldMime;
        if (description == anyDescription)
            description = oldDescription;
        if (picture.isEmpty()) {
            picture = oldPicture.data();
            // The kept picture is also handed back through the caller's stream when it is
            // writable. It is written at the stream's current position, which readAll left at the
            // end.
            if (AStream->isWritable())
                AStream->write(picture);
        }
    }
    TByteStream data(picture);
    // APicType always replaces the old type; no value of it means "keep".
    frame->SetPicture(mime, APicType, description, data.Device());
}

std::uint8_t TID3v2Tag::GetRating(const QByteArray& AEMail) const
{
    TID3v2Frame* frame = FindFirst(FFrames, RaterMatch(FrameIDText(IDv2_RATING), AEMail));
    QByteArray rater;
    // Returns 0 when no popularimeter matches the rater, so it looks the same as a stored zero
    // rating.
    return frame ? frame->GetRating(rater) : 0;
}

std::uint32_t TID3v2Tag::GetPersonalPlayCounter(const QByteArray& AEMail) const
{
    TID3v2Frame* frame = FindFirst(FFrames, RaterMatch(FrameIDText(IDv2_RATING), AEMail));
    QByteArray rater;
    return frame ? frame->GetPersonalPlayCounter(rater) : 0;
}

void TID3v2Tag::SetRatingAndCounter(const QByteArray& AEMail, int ARating, qint64 ACounter)
{
    const QByteArray id = FrameIDText(IDv2_RATING);
    if (!IsValidFrameIDForVersion(id, Version().Major))
        return;
    // -1 means "leave unchanged" for each value on its own.
    const bool keepRating = ARating == -1;
    const bool keepCounter = ACounter == -1;
    // Negative ratings become 0 and values above 255 keep their low byte. Example: 300 & 0xFF
    // gives 44. The counter is clamped to the 32-bit unsigned range, so -5 gives 0.
    const auto rating = static_cast<std::uint8_t>(std::max(ARating, 0) & 0xFF);
    const auto counter = static_cast<std::uint32_t>(
        std::clamp<qint64>(ACounter, 0, std::numeric_limits<std::uint32_t>::max()));

    TID3v2Frame* frame = FindFirst(FFrames, RaterMatch(id, AEMail));
    QByteArray rater = AEMail;
    // A new frame is appended even when both values are -1. It then holds only the rater and a
    // zero rating.
    if (!frame) {
        frame = AppendFrame(id);
        // A wildcard rater is replaced by DefaultRaterID in a new frame.
        if (rater == AnyValue)
            rater = DefaultRaterID;
        // A frame needs at least its rater and rating byte, even when neither value is given.
        if (keepRating)
            frame->SetRating(rater, 0);
    } else {
        QByteArray ownRater;
        const std::uint8_t oldRating = frame->GetRating(ownRater);
        const std::uint32_t oldCounter = frame->GetPersonalPlayCounter(ownRater);
        const bool ratingZero = !keepRating && rating == 0;
        const bool counterZero = !keepCounter && counter == 0;
        // The frame is deleted when both values end up zero. Example: ARating 0, ACounter -1 and
        // an old counter of 0 delete it. With an old counter of 7, the frame stays with rating 0.
        if ((ratingZero && counterZero) || (ratingZero && keepCounter && oldCounter == 0) ||
            (keepRating && oldRating == 0 && counterZero)) {
            DeleteFrame(frame);
            return;
        }
        // "*" keeps the frame's own rater when rewriting it.
        if (rater == AnyValue)
            rater = ownRater;
    }
    // Each setter writes the rater again. The rating is written before the counter.
    if (!keepRating)
        frame->SetRating(rater, rating);
    if (!keepCounter)
        frame->SetPersonalPlayCounter(rater, counter);
}

bool TID3v2Tag::GetPrivateFrame(const QByteArray& AOwnerID, QIODevice* AContent) const
{
    TID3v2Frame* frame = FindFirst(FFrames, OwnerMatch(FrameIDText(IDv2_PRIVATE), AOwnerID));
    if (!frame)
        return false;
    QByteArray owner;
    // The result is true whenever the owner is found, even when its content is empty.
    frame->GetPrivateFrame(owner, AContent);
    return true;
}

void TID3v2Tag::SetPrivateFrame(const QByteArray& AOwnerID, QIODevice* AContent)
{
    const QByteArray id = FrameIDText(IDv2_PRIVATE);
    if (!IsValidFrameIDForVersion(id, Version().Major))
        return;
    // Content is taken from the stream's start. Empty or null content deletes an existing frame
    // and never creates one.
    const QByteArray content = StreamBytes(AContent);
    TID3v2Frame* frame = FindFirst(FFrames, OwnerMatch(id, AOwnerID));
    if (frame && content.isEmpty()) {
        DeleteFrame(frame);
        return;
    }
    if (content.isEmpty())
        return;
    if (!frame)
        frame = AppendFrame(id);
    TByteStream data(content);
    // Both the owner and the content are replaced.
    frame->SetPrivateFrame(AOwnerID, data.Device());
}

TID3v2Tag::TFrameRefs TID3v2Tag::GetAllFrames() const
{
    // The pointers stay owned by the tag.
    return Filter(FFrames, [](TID3v2Frame&) { return true; });
}

TID3v2Tag::TFrameRefs TID3v2Tag::GetAllTextFrames() const
{
    // Filters by type, so every text identifier counts, including unparsable frames.
    return Filter(FFrames, [](TID3v2Frame& AFrame) { return AFrame.FrameType() == FT_TextFrame; });
}

TID3v2Tag::TFrameRefs TID3v2Tag::GetAllUserTextFrames() const
{
    return Filter(FFrames, [](TID3v2Frame& AFrame) { return AFrame.FrameType() == FT_UserTextFrame; });
}

TID3v2Tag::TFrameRefs TID3v2Tag::GetAllURLFrames() const
{
    return Filter(FFrames, [](TID3v2Frame& AFrame) { return AFrame.FrameType() == FT_URLFrame; });
}

TID3v2Tag::TFrameRefs TID3v2Tag::GetAllCommentFrames() const
{
    // Filters by identifier only; unparsable frames are included, unlike in the lookups above.
    return Filter(FFrames, IdentifierIs(FrameIDText(IDv2_COMMENT)));
}

TID3v2Tag::TFrameRefs TID3v2Tag::GetAllLyricFrames() const
{
    return Filter(FFrames, IdentifierIs(FrameIDText(IDv2_LYRICS)));
}

TID3v2Tag::TFrameRefs TID3v2Tag::GetAllUserDefinedURLFrames() const
{
    return Filter(FFrames, IdentifierIs(FrameIDText(IDv2_USERDEFINEDURL)));
}

TID3v2Tag::TFrameRefs TID3v2Tag::GetAllPictureFrames() const
{
    return Filter(FFrames, IdentifierIs(FrameIDText(IDv2_PICTURE)));
}

TID3v2Tag::TFrameRefs TID3v2Tag::GetAllPopularimeterFrames() const
{
    return Filter(FFrames, IdentifierIs(FrameIDText(IDv2_RATING)));
}

TID3v2Tag::TFrameRefs TID3v2Tag::GetAllPrivateFrames() const
{
    return Filter(FFrames, IdentifierIs(FrameIDText(IDv2_PRIVATE)));
}

bool TID3v2Tag::ValidNewCommentFrame(const QByteArray& ALanguage, const QString& ADescription) const
{
    // True when no frame matches. The wildcard rules apply, so "*" as description tests whether
    // the language has any comment at all. Unlike the setter, the language is not normalised here.
    return !FindFirst(FFrames, CommentOrLyricMatch(FrameIDText(IDv2_COMMENT), ALanguage, ADescription));
}

bool TID3v2Tag::ValidNewLyricFrame(const QByteArray& ALanguage, const QString& ADescription) const
{
    return !FindFirst(FFrames, CommentOrLyricMatch(FrameIDText(IDv2_LYRICS), ALanguage, ADescription));
}

bool TID3v2Tag::ValidNewPictureFrame(const QString& ADescription) const
{
    return !FindFirst(FFrames, PictureMatch(FrameIDText(IDv2_PICTURE), ADescription));
}

bool TID3v2Tag::ValidNewUserDefUrlFrame(const QString& ADescription) const
{
    return !FindFirst(FFrames, UserURLMatch(FrameIDText(IDv2_USERDEFINEDURL), ADescription));
}

bool TID3v2Tag::ValidNewPopularimeterFrame(const QByteArray& AEMail) const
{
    // With "*", true only when the tag has no popularimeter at all.
    return !FindFirst(FFrames, RaterMatch(FrameIDText(IDv2_RATING), AEMail));
}

// Walks the kinds between the bounds in enumeration order. It keeps each kind that has a real
// identifier in this version and no frame in the tag yet, so a kind already present is left out.
std::vector<TFrameIDs> TID3v2Tag::AllowedKinds(TFrameIDs AFirst, TFrameIDs ALast) const
{
    std::vector<TFrameIDs> kinds;
    for (int kind = AFirst; kind <= ALast; ++kind) {
        const QByteArray id = FrameIDText(static_cast<TFrameIDs>(kind));
        if (!id.isEmpty() && !id.startsWith('-') && !FindFirst(FFrames, IdentifierIs(id)))
            kinds.push_back(static_cast<TFrameIDs>(kind));
    }
    return kinds;
}

std::vector<TFrameIDs> TID3v2Tag::GetAllowedTextFrames() const
{
    // The bounds come from the enumeration order, so inserting a kind inside these ranges changes
    // what is offered.
    return AllowedKinds(IDv2_ARTIST, IDv2_SETSUBTITLE);
}

std::vector<TFrameIDs> TID3v2Tag::GetAllowedURLFrames() const
{
    return AllowedKinds(IDv2_AUDIOFILEURL, IDv2_PAYMENTURL);
}

TID3v2Frame* TID3v2Tag::AddFrame(TFrameIDs AID)
{
    // A "---" identifier written into the tag would end its frame list for every reader.
    const QByteArray id = FrameIDText(AID);
    if (!IsValidFrameIDForVersion(id, Version().Major))
        return nullptr;
    // The new frame goes to the end, so FindFirst still prefers older frames with the same match.
    FFrames.push_back(std::make_unique<TID3v2Frame>(id, Version().Major));
    return FFrames.back().get();
}

bool TID3v2Tag::DeleteFrame(const TID3v2Frame* AFrame)
{
    // Compares addresses, so it returns false for a frame this tag does not own.
    const auto found = std::find_if(FFrames.begin(), FFrames.end(),
                                    [&](const auto& AOwned) { return AOwned.get() == AFrame; });
    if (found == FFrames.end())
        return false;
    // Erasing destroys the frame, so every pointer to it from FindFirst, Filter or AddFrame
    // dangles afterwards.
    FFrames.erase(found);
    return true;
}
