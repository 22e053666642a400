// lernado-tool id3: the program's own ID3v2 tag container on a file - show, set texts, remove.
#include "tools/Commands.h"

#include "audio/ID3v2Tags.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <optional>

namespace {

// Shared by all three actions: --help prints it to standard output, UsageError to standard error.
const QString Usage =
    QStringLiteral("Usage: lernado-tool id3 show [--json] FILE\n"
                   "       lernado-tool id3 set FILE [--title T] [--artist A] [--album B] "
                   "[--genre G] [--year Y]\n"
                   "           [--comment LANG:DESC:TEXT] [--lyrics LANG:DESC:TEXT] "
                   "[--user-text DESC=VALUE] [--user-url DESC=URL]\n"
                   "           [--picture FILE[:TYPE[:DESC]]] [--rating N] [--play-counter N] "
                   "[--private OWNER=FILE]\n"
                   "           An empty TEXT, VALUE, URL, FILE or N deletes; \"*\" as LANG or DESC "
                   "stands for any.\n"
                   "       lernado-tool id3 remove FILE\n");

// One place that turns result codes into the names that show, set and remove print.
QString ErrorName(TMP3Error AError)
{
    return MP3ErrorName(AError);
}

// Exit 2 marks a malformed command line throughout these actions, while 1 marks a file that could
// not be read or written.
int UsageError()
{
    PrintErr(Usage);
    return 2;
}

// Every per-frame flag as a boolean, under the keys TagToText reads back; keys ending in
// "preservation" are treated specially there.
QJsonObject FrameFlags(const TID3v2Frame& AFrame)
{
    return QJsonObject{
        {"tag_alter_preservation", AFrame.FlagTagAlterPreservation()},
        {"file_alter_preservation", AFrame.FlagFileAlterPreservation()},
        {"read_only", AFrame.FlagReadOnly()},
        {"unknown_status", AFrame.FlagUnknownStatus()},
        {"compression", AFrame.FlagCompression()},
        {"encryption", AFrame.FlagEncryption()},
        {"grouping", AFrame.FlagGroupingIndentity()},
        {"unsynchronisation", AFrame.FlagUnsynchronisation()},
        {"data_length_indicator", AFrame.FlagDataLengthIndicator()},
        {"unknown_encoding", AFrame.FlagUnknownEncoding()},
    };
}

// The frame's content in the fields of its kind; nothing for kinds without a text, or for frames
// kept as raw bytes.
void AddContent(const TID3v2Frame& AFrame, QJsonObject& AObject)
{
    // Frames the library could not parse keep only the common fields that TagToJson sets.
    if (!AFrame.Parsable())
        return;
    // Out-parameters reused by the cases: bytes holds the language, MIME type, email or owner,
    // depending on the kind.
    QString description;
    QByteArray bytes;
    switch (AFrame.FrameType()) {
    case FT_TextFrame:
        AObject["text"] = AFrame.GetText();
        break;
    case FT_UserTextFrame:
        AObject["text"] = AFrame.GetUserText(description);
        AObject["content_description"] = description;
        break;
    case FT_CommentFrame:
    case FT_LyricFrame:
        AObject["text"] = AFrame.GetCommentsLyrics(bytes, description);
        AObject["language"] = QString::fromLatin1(bytes);
        AObject["content_description"] = description;
        break;
    case FT_URLFrame:
        AObject["url"] = QString::fromLatin1(AFrame.GetURL());
        break;
    case FT_UserDefinedURLFrame:
        AObject["url"] = QString::fromLatin1(AFrame.GetUserdefinedURL(description));
        AObject["content_description"] = description;
        break;
    case FT_PictureFrame: {
        // The picture data is written into an in-memory buffer only so that its size can be
        // reported.
        QBuffer picture;
        picture.open(QIODevice::WriteOnly);
        std::uint8_t type = 0;
        AFrame.GetPicture(bytes, type, description, &picture);
        AObject["mime"] = QString::fromLatin1(bytes);
        AObject["picture_type"] = type;
        AObject["content_description"] = description;
        AObject["picture_size"] = picture.size();
        break;
    }
    case FT_PopularimeterFrame:
        AObject["rating"] = AFrame.GetRating(bytes);
        AObject["email"] = QString::fromLatin1(bytes);
        AObject["rater"] = QString::fromLatin1(bytes);
        AObject["counter"] = static_cast<qint64>(AFrame.GetPersonalPlayCounter(bytes));
        break;
    default:
        // Private frames are recognised by both the short and the long frame id, and their data is
        // shown as hex, two characters per byte.
        if (AFrame.FrameIDString() == "PRIV" || AFrame.FrameIDString() == "PRV") {
            QBuffer data;
            data.open(QIODevice::WriteOnly);
            AFrame.GetPrivateFrame(bytes, &data);
            AObject["owner"] = QString::fromLatin1(bytes);
            AObject["data_size"] = data.size();
            AObject["data_hex"] = QString::fromLatin1(data.data().toHex());
        }
        break;
    }
}

// The tag properties that go through the accessor families.
QJsonObject FamilyProperties(const TID3v2Tag& ATag)
{
    return QJsonObject{
        {"comment", ATag.Comment()},
        {"lyrics", ATag.Lyrics()},
        {"url", QString::fromLatin1(ATag.URL())},
        {"rating", ATag.Rating()},
        {"play_counter", static_cast<qint64>(ATag.PlayCounter())},
    };
}

QJsonObject TagToJson(const QString& AFileName, TID3v2Tag& ATag, TMP3Error AResult)
{
    QJsonArray frames;
    // One object per frame, in tag order: the common fields first, then the kind-specific ones
    // from AddContent.
    for (const auto& frame : ATag.Frames()) {
        QJsonObject object{
            {"id", QString::fromLatin1(frame->FrameIDString())},
            {"kind", QString::fromLatin1(FrameIDName(frame->FrameID()))},
            {"type", QString::fromLatin1(FrameTypeName(frame->FrameType()))},
            {"description", frame->FrameTypeDescription()},
            {"size", static_cast<qint64>(frame->DataSize())},
            {"parsable", frame->Parsable()},
            {"flags", FrameFlags(*frame)},
        };
        // group_id appears only when the grouping flag is set.
        if (frame->FlagGroupingIndentity())
            object["group_id"] = frame->GroupID();
        AddContent(*frame, object);
        frames.append(object);
    }
    // The read result is kept even when it reports an error, since Show stops only on a missing or
    // unopenable file.
    return QJsonObject{
        {"file", AFileName},
        {"result", ErrorName(AResult)},
        {"exists", ATag.Exists()},
        {"version", QJsonObject{{"major", ATag.Version().Major}, {"minor", ATag.Version().Minor}}},
        {"size", static_cast<qint64>(ATag.Size())},
        {"padding", static_cast<qint64>(ATag.PaddingSize())},
        {"use_padding", ATag.UsePadding()},
        {"flags", QJsonObject{{"unsynchronisation", ATag.FlgUnsynch()},
                              {"compression", ATag.FlgCompression()},
                              {"extended", ATag.FlgExtended()},
                              {"experimental", ATag.FlgExperimental()},
                              {"footer", ATag.FlgFooterPresent()},
                              {"unknown", ATag.FlgUnknown()}}},
        {"texts", QJsonObject{{"title", ATag.Title()},
                              {"artist", ATag.Artist()},
                              {"album", ATag.Album()},
                              {"genre", ATag.Genre()},
                              {"year", ATag.Year()}}},
        {"frames", frames},
        {"properties", FamilyProperties(ATag)},
    };
}

QString Yes(bool AValue)
{
    return AValue ? QStringLiteral("yes") : QStringLiteral("no");
}

QString TagToText(const QJsonObject& AJson)
{
    // The text output is built from the same JSON report as --json, so the two forms cannot show
    // different values.
    const QJsonObject version = AJson["version"].toObject();
    const QJsonObject flags = AJson["flags"].toObject();
    QString out;
    out += QStringLiteral("File: %1\n").arg(AJson["file"].toString());
    out += QStringLiteral("Result: %1\n").arg(AJson["result"].toString());
    out += QStringLiteral("Tag: %1, version 2.%2.%3, size %4, padding %5\n")
               .arg(Yes(AJson["exists"].toBool()))
               .arg(version["major"].toInt())
               .arg(version["minor"].toInt())
               .arg(AJson["size"].toInteger())
               .arg(AJson["padding"].toInteger());
    QStringList set;
    // QJsonObject keeps its keys sorted, so the set flags are listed alphabetically, e.g.
    // "extended, footer".
    for (auto it = flags.begin(); it != flags.end(); ++it) {
        if (it.value().toBool())
            set << it.key();
    }
    out += QStringLiteral("Flags: %1\n")
               .arg(set.isEmpty() ? QStringLiteral("none") : set.join(QStringLiteral(", ")));
    const QJsonArray frames = AJson["frames"].toArray();
    out += QStringLiteral("Frames (%1):\n").arg(frames.size());
    for (const QJsonValue& value : frames) {
        const QJsonObject frame = value.toObject();
        QStringList frameFlags;
        const QJsonObject flagObject = frame["flags"].toObject();
        for (auto it = flagObject.begin(); it != flagObject.end(); ++it) {
            // The preservation flags are news only when clear.
            const bool notable =
                it.key().endsWith(QLatin1String("preservation")) ? !it.value().toBool() : it.value().toBool();
            // A clear tag_alter_preservation is listed as "no_tag_alter_preservation"; every other
            // flag is listed by its own name only when set.
            if (notable)
                frameFlags << (it.key().endsWith(QLatin1String("preservation")) ? QStringLiteral("no_")
                                                                                : QString()) +
                                  it.key();
        }
        // The id and type fill %1 and %2 in one multi-argument arg() call, so a percent sign in
        // the id cannot be taken for the next placeholder.
        out +=
            QStringLiteral("  %1  %2  %3 bytes  %4%5\n")
                .arg(frame["id"].toString(), frame["type"].toString())
                .arg(frame["size"].toInteger())
                .arg(frame["description"].toString())
                .arg(frameFlags.isEmpty() ? QString() : QStringLiteral("  [%1]").arg(frameFlags.join(' ')));
        // Fixed key order for the kind-specific lines; keys a frame lacks are skipped, and email
        // and data_hex stay in the JSON only.
        for (const char* key : {"language", "content_description", "text", "url", "mime", "picture_type",
                                "picture_size", "rater", "rating", "counter", "owner", "data_size"}) {
            if (frame.contains(QLatin1String(key)))
                out += QStringLiteral("      %1: %2\n")
                           .arg(QLatin1String(key), frame[QLatin1String(key)].toVariant().toString());
        }
    }
    return out;
}

int Show(const QStringList& AArguments)
{
    bool json = false;
    QString file;
    // --json may come anywhere, but exactly one file is allowed; a second file or any other "--"
    // option is a usage error.
    for (const QString& argument : AArguments) {
        if (argument == QLatin1String("--json"))
            json = true;
        else if (argument.startsWith(QLatin1String("--")) || !file.isEmpty())
            return UsageError();
        else
            file = argument;
    }
    if (file.isEmpty())
        return UsageError();
    TID3v2Tag tag;
    const TMP3Error result = tag.ReadFromFile(file);
    // Only a missing or unopenable file stops here with exit 1; other results, such as a file
    // without a tag, still give a report that carries that result.
    if (result == MP3ERR_NoFile || result == MP3ERR_FOpenR) {
        PrintErr(QStringLiteral("%1: %2\n").arg(file, ErrorName(result)));
        return 1;
    }
    const QJsonObject report = TagToJson(file, tag, result);
    // Indented JSON for --json, otherwise the text rendering of the same report.
    PrintOut(json ? QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Indented))
                  : TagToText(report));
    return 0;
}

// ---- Options of "set" for the frames beyond plain texts ----
using TFamilyAction = std::function<void(TID3v2Tag&)>;

// Options whose values ParseFamilyOption turns into deferred tag changes; each one takes exactly
// one value.
const QStringList FamilyOptions = {QStringLiteral("--comment"),      QStringLiteral("--lyrics"),
                                   QStringLiteral("--user-text"),    QStringLiteral("--user-url"),
                                   QStringLiteral("--picture"),      QStringLiteral("--rating"),
                                   QStringLiteral("--play-counter"), QStringLiteral("--private")};

// The MIME type of a picture from its first bytes.
QByteArray PictureMimeType(const QByteArray& AData)
{
    // Known image signatures are checked in turn; anything else is stored as
    // application/octet-stream.
    if (AData.startsWith(QByteArray::fromHex("89504E470D0A1A0A")))
        return "image/png";
    if (AData.startsWith(QByteArray::fromHex("FFD8FF")))
        return "image/jpeg";
    if (AData.startsWith("GIF87a") || AData.startsWith("GIF89a"))
        return "image/gif";
    return "application/octet-stream";
}

// AText up to the first ASeparator and the rest behind it; false when there is none.
bool SplitOnce(const QString& AText, QChar ASeparator, QString& AHead, QString& ATail)
{
    // Splits on the first separator only, so ATail keeps any later ones; AHead and ATail are
    // written only when a separator is found.
    const qsizetype at = AText.indexOf(ASeparator);
    if (at < 0)
        return false;
    AHead = AText.left(at);
    ATail = AText.mid(at + 1);
    return true;
}

// The frames keep languages, owners and URLs as 8-bit text.
bool IsLatin1(const QString& AText)
{
    // A string survives the round trip through Latin-1 only when every character fits; any other
    // character is replaced, and the comparison then fails.
    return QString::fromLatin1(AText.toLatin1()) == AText;
}

// A whole number from 0 to AMax; empty counts as 0, since an empty value deletes.
bool ParseNumber(const QString& AText, qint64 AMax, qint64& AValue)
{
    // toLongLong would reject an empty string, so that case is answered before it.
    if (AText.isEmpty()) {
        AValue = 0;
        return true;
    }
    bool ok = false;
    AValue = AText.toLongLong(&ok);
    // Negative and too-large values fail, e.g. "256" for a rating with AMax 255; on failure AValue
    // may still hold the parsed number, but the callers discard it.
    return ok && AValue >= 0 && AValue <= AMax;
}

// Turns one option into the accessor call it stands for. Answers 0, or the exit status after
// printing why: 2 for a malformed value, 1 for a file that cannot be read.
int ParseFamilyOption(const QString& AOption, const QString& AValue, TFamilyAction& AAction)
{
    // Both helpers print their own message, so the branches below only return the status.
    auto malformed = [&] {
        PrintErr(QStringLiteral("id3 set: bad value for %1: \"%2\"\n").arg(AOption, AValue));
        return 2;
    };
    auto readFile = [&](const QString& AFileName, QByteArray& AData) {
        QFile file(AFileName);
        if (!file.open(QIODevice::ReadOnly)) {
            PrintErr(QStringLiteral("%1: %2\n").arg(AFileName, file.errorString()));
            return false;
        }
        AData = file.readAll();
        return true;
    };
    // Values are parsed and input files read here, before the MP3 is opened, so a bad value or an
    // unreadable file ends the command before anything is written.
    QString head;
    QString tail;
    if (AOption == QLatin1String("--comment") || AOption == QLatin1String("--lyrics")) {
        QString description;
        QString text;
        // LANG:DESC:TEXT splits on the first two colons, so "eng:note:a:b" gives language "eng",
        // description "note" and text "a:b"; only the language must be Latin-1.
        if (!SplitOnce(AValue, ':', head, tail) || !SplitOnce(tail, ':', description, text) ||
            !IsLatin1(head))
            return malformed();
        const QByteArray language = head.toLatin1();
        // The lambdas capture copies, so they stay valid after this function returns.
        if (AOption == QLatin1String("--comment"))
            AAction = [=](TID3v2Tag& ATag) { ATag.SetExtendedComment(language, description, text); };
        else
            AAction = [=](TID3v2Tag& ATag) { ATag.SetLyrics(language, description, text); };
    } else if (AOption == QLatin1String("--user-text")) {
        if (!SplitOnce(AValue, '=', head, tail))
            return malformed();
        AAction = [=](TID3v2Tag& ATag) { ATag.SetUserText(head, tail); };
    } else if (AOption == QLatin1String("--user-url")) {
        // Only the URL must be Latin-1; the description is stored as given.
        if (!SplitOnce(AValue, '=', head, tail) || !IsLatin1(tail))
            return malformed();
        AAction = [=](TID3v2Tag& ATag) { ATag.SetUserDefinedURL(head, tail.toLatin1()); };
    } else if (AOption == QLatin1String("--picture")) {
        // FILE[:TYPE[:DESC]]; the description may hold colons of its own.
        QString fileName = AValue;
        QString type;
        QString description;
        // SplitOnce writes nothing on failure, so with no colon fileName keeps the whole value;
        // "a.jpg:4" gives type 4 and no description, and "a.jpg:4:Front: big" gives the
        // description "Front: big".
        if (SplitOnce(AValue, ':', fileName, tail) && !SplitOnce(tail, ':', type, description))
            type = tail;
        // Picture type 3 applies unless a type is given, and a given type must be from 0 to 255.
        qint64 typeNumber = 3;
        if (!type.isEmpty() && !ParseNumber(type, 255, typeNumber))
            return malformed();
        const auto picType = static_cast<std::uint8_t>(typeNumber);
        // An empty file name deletes, with "*" as the MIME type and a null stream.
        if (fileName.isEmpty()) {
            AAction = [=](TID3v2Tag& ATag) { ATag.SetPicture("*", picType, description, nullptr); };
        } else {
            QByteArray data;
            if (!readFile(fileName, data))
                return 1;
            AAction = [=](TID3v2Tag& ATag) {
                // The bytes are copied because captured values are const in this lambda, while
                // QBuffer needs an array it may modify.
                QByteArray bytes = data;
                QBuffer stream(&bytes);
                stream.open(QIODevice::ReadOnly);
                // The MIME type comes from the picture's bytes, not from the file name.
                ATag.SetPicture(PictureMimeType(data), picType, description, &stream);
            };
        }
    } else if (AOption == QLatin1String("--rating")) {
        qint64 rating = 0;
        if (!ParseNumber(AValue, 255, rating))
            return malformed();
        AAction = [=](TID3v2Tag& ATag) { ATag.SetRating(static_cast<std::uint8_t>(rating)); };
    } else if (AOption == QLatin1String("--play-counter")) {
        qint64 counter = 0;
        // The counter is limited to the 32-bit unsigned range before the cast.
        if (!ParseNumber(AValue, 0xFFFFFFFFLL, counter))
            return malformed();
        AAction = [=](TID3v2Tag& ATag) { ATag.SetPlayCounter(static_cast<std::uint32_t>(counter)); };
    } else if (AOption == QLatin1String("--private")) {
        if (!SplitOnce(AValue, '=', head, tail) || !IsLatin1(head))
            return malformed();
        const QByteArray owner = head.toLatin1();
        QByteArray data;
        // An empty FILE leaves data empty, which the usage text describes as deleting the frame.
        if (!tail.isEmpty() && !readFile(tail, data))
            return 1;
        AAction = [=](TID3v2Tag& ATag) {
            QByteArray bytes = data;
            QBuffer stream(&bytes);
            stream.open(QIODevice::ReadOnly);
            ATag.SetPrivateFrame(owner, &stream);
        };
    }
    // Set passes only options from FamilyOptions, and each of them is handled above.
    return 0;
}
// ---- End of the options for the frames beyond plain texts ----

int Set(const QStringList& AArguments)
{
    // The texts are set in the program's order whatever the order on the command line.
    const QStringList options = {QStringLiteral("--title"), QStringLiteral("--artist"),
                                 QStringLiteral("--album"), QStringLiteral("--genre"),
                                 QStringLiteral("--year")};
    // One optional per text option, in the order of options: an unset slot leaves that text alone,
    // while an empty value is still set.
    QList<std::optional<QString>> values(options.size());
    QString file;
    // The other frames follow the texts, in the order given.
    QList<QPair<QString, QString>> familyOptions;
    for (qsizetype i = 0; i < AArguments.size(); ++i) {
        // A repeated text option overwrites its slot, so the last one wins.
        const qsizetype option = options.indexOf(AArguments[i]);
        if (option >= 0) {
            if (i + 1 >= AArguments.size())
                return UsageError();
            values[option] = AArguments[++i];
        } else if (FamilyOptions.contains(AArguments[i])) {
            if (i + 1 >= AArguments.size())
                return UsageError();
            // Family options are stored raw and parsed only after the whole command line has been
            // checked.
            familyOptions.append({AArguments[i], AArguments[i + 1]});
            ++i;
        } else if (AArguments[i].startsWith(QLatin1String("--")) || !file.isEmpty()) {
            return UsageError();
        } else {
            file = AArguments[i];
        }
    }
    if (file.isEmpty())
        return UsageError();
    QList<TFamilyAction> familyActions;
    for (const auto& [option, value] : familyOptions) {
        TFamilyAction action;
        if (const int status = ParseFamilyOption(option, value, action); status != 0)
            return status == 2 ? UsageError() : status;
        familyActions.append(action);
    }

    TID3v2Tag tag;
    const TMP3Error read = tag.ReadFromFile(file);
    // Only a missing file stops; other read results, such as a file with no tag yet, go on so that
    // a new tag can be written.
    if (read == MP3ERR_NoFile) {
        PrintErr(QStringLiteral("%1: %2\n").arg(file, ErrorName(read)));
        return 1;
    }
    // The indexes follow options: title, artist, album, genre, year.
    if (values[0])
        tag.SetTitle(*values[0]);
    if (values[1])
        tag.SetArtist(*values[1]);
    if (values[2])
        tag.SetAlbum(*values[2]);
    if (values[3])
        tag.SetGenre(*values[3]);
    if (values[4])
        tag.SetYear(*values[4]);
    // The other frames change after the texts, in command-line order, so a later option for the
    // same frame acts last.
    for (const TFamilyAction& action : familyActions)
        action(tag);
    const TMP3Error written = tag.WriteToFile(file);
    // Both results go to standard output, even when the write succeeds.
    PrintOut(QStringLiteral("read: %1\nwrite: %2\n").arg(ErrorName(read), ErrorName(written)));
    if (written != MP3ERR_None) {
        PrintErr(QStringLiteral("%1: %2\n").arg(file, ErrorName(written)));
        return 1;
    }
    return 0;
}

int Remove(const QStringList& AArguments)
{
    if (AArguments.size() != 1 || AArguments[0].startsWith(QLatin1String("--")))
        return UsageError();
    TID3v2Tag tag;
    // The result name is always printed, and a failure also goes to standard error with exit 1.
    const TMP3Error result = tag.RemoveFromFile(AArguments[0]);
    PrintOut(ErrorName(result) + QLatin1Char('\n'));
    if (result != MP3ERR_None) {
        PrintErr(QStringLiteral("%1: %2\n").arg(AArguments[0], ErrorName(result)));
        return 1;
    }
    return 0;
}

} // namespace

int RunId3Command(const QStringList& AArguments)
{
    // The first argument picks the action, which receives the remaining arguments.
    if (AArguments.size() == 1 && AArguments[0] == QLatin1String("--help")) {
        PrintOut(Usage);
        return 0;
    }
    if (AArguments.isEmpty())
        return UsageError();
    const QString action = AArguments[0];
    if (action == QLatin1String("show"))
        return Show(AArguments.mid(1));
    if (action == QLatin1String("set"))
        return Set(AArguments.mid(1));
    if (action == QLatin1String("remove"))
        return Remove(AArguments.mid(1));
    return UsageError();
}
