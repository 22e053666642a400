// The tag's accessor families: lookups with and without "*", setting, replacing and deleting by an
// empty value, new frames and their code-page settings, frame lists and checks, language lists.
#include "audio/ID3v2Tags.h"

#include "id3_test_helpers.h"

#include <QBuffer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Frame bodies in 8-bit encoding (encoding byte 0).
QByteArray Text(int AVersion, const QByteArray& AID, const QByteArray& AText)
{
    // Every body built here begins with encoding byte 0, the 8-bit encoding that Describe decodes
    // back.
    return FrameBytes(AVersion, AID, QByteArray(1, '\0') + AText);
}
// TXX is the 2.2 identifier and TXXX the one for later versions. The description ends with a zero
// and the value runs to the end of the body.
QByteArray UserText(int AVersion, const QByteArray& ADescription, const QByteArray& AValue)
{
    return FrameBytes(AVersion, AVersion == 2 ? "TXX" : "TXXX",
                      QByteArray(1, '\0') + ADescription + '\0' + AValue);
}
// ALanguage is written without a separator, so callers pass exactly three letters. The description
// ends with a zero and the text fills the rest.
QByteArray Comm(int AVersion, const QByteArray& AID, const QByteArray& ALanguage,
                const QByteArray& ADescription, const QByteArray& AText)
{
    return FrameBytes(AVersion, AID, QByteArray(1, '\0') + ALanguage + ADescription + '\0' + AText);
}
QByteArray UserURL(int AVersion, const QByteArray& ADescription, const QByteArray& AURL)
{
    return FrameBytes(AVersion, AVersion == 2 ? "WXX" : "WXXX",
                      QByteArray(1, '\0') + ADescription + '\0' + AURL);
}
// 2.3 layout only: encoding byte, zero-terminated MIME type, one picture-type byte,
// zero-terminated description, then the image bytes.
QByteArray Pic(const QByteArray& AMime, char AType, const QByteArray& ADescription, const QByteArray& AData)
{
    return FrameBytes(3, "APIC", QByteArray(1, '\0') + AMime + '\0' + AType + ADescription + '\0' + AData);
}
// A popularimeter body has no encoding byte: a zero-terminated rater, one rating byte, then the
// counter bytes if any are given. Without a counter the body is the rater length + 2 bytes.
QByteArray Popm(const QByteArray& ARater, char ARating, const QByteArray& ACounter = {})
{
    return FrameBytes(3, "POPM", ARater + '\0' + ARating + ACounter);
}
QByteArray Priv(const QByteArray& AOwner, const QByteArray& AData)
{
    return FrameBytes(3, "PRIV", AOwner + '\0' + AData);
}

// The tag gets 16 zero bytes of padding and one 417-byte audio frame behind it. ASSERT_EQ inside a
// void helper leaves only this helper on failure, so the calling test goes on and fails at its own
// later checks.
void ReadInto(TID3v2Tag& ATag, int AVersion, const QByteArray& AFrames)
{
    QByteArray bytes = TagBytes(AVersion, 0, AFrames, 16) + AudioBytes(1);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ASSERT_EQ(ATag.ReadFromStream(&buffer), MP3ERR_None);
}

// One line per frame with its decoded fields, so a table row states the whole tag after an
// operation.
QString Describe(TID3v2Frame& AFrame)
{
    // Each frame becomes "ID:" plus its decoded fields. Texts show the text; user texts and user
    // URLs show description=value; comments and lyrics show language/description=text. Pictures
    // show MIME/type/description=data, popularimeters rater/rating/counter/body size, PRIV
    // owner=data, and any other frame the hex of its raw data.
    const QString id = QString::fromLatin1(AFrame.FrameIDString());
    QString description;
    QByteArray bytes;
    switch (AFrame.FrameType()) {
    case FT_TextFrame:
        return id + ':' + AFrame.GetText();
    case FT_UserTextFrame: {
        const QString value = AFrame.GetUserText(description);
        return id + ':' + description + '=' + value;
    }
    case FT_CommentFrame:
    case FT_LyricFrame: {
        const QString value = AFrame.GetCommentsLyrics(bytes, description);
        return id + ':' + QString::fromLatin1(bytes) + '/' + description + '=' + value;
    }
    case FT_URLFrame:
        return id + ':' + QString::fromLatin1(AFrame.GetURL());
    case FT_UserDefinedURLFrame: {
        const QByteArray url = AFrame.GetUserdefinedURL(description);
        return id + ':' + description + '=' + QString::fromLatin1(url);
    }
    case FT_PictureFrame: {
        QBuffer data;
        data.open(QIODevice::WriteOnly);
        std::uint8_t type = 0;
        // The image bytes go into the local buffer, so the line shows them as text.
        AFrame.GetPicture(bytes, type, description, &data);
        return id + ':' + QString::fromLatin1(bytes) + '/' + QString::number(type) + '/' + description + '=' +
               QString::fromLatin1(data.data());
    }
    case FT_PopularimeterFrame: {
        // The body size is appended so that a row can tell whether counter bytes are stored. "a@b"
        // with a counter is 3 + 1 + 1 + 4 = 9 bytes; "x" without one is 3.
        const int rating = AFrame.GetRating(bytes);
        return id + ':' + QString::fromLatin1(bytes) + '/' + QString::number(rating) + '/' +
               QString::number(AFrame.GetPersonalPlayCounter(bytes)) + '/' +
               QString::number(AFrame.DataSize());
    }
    default:
        if (id == QLatin1String("PRIV")) {
            QBuffer data;
            data.open(QIODevice::WriteOnly);
            AFrame.GetPrivateFrame(bytes, &data);
            return id + ':' + QString::fromLatin1(bytes) + '=' + QString::fromLatin1(data.data());
        }
        return id + ':' + QString::fromLatin1(AFrame.Data().toHex());
    }
}

// Walks the frames the tag owns in their stored order; the overload below does the same for a
// TFrameRefs list of frame pointers.
QStringList Describe(const TID3v2Tag& ATag)
{
    QStringList lines;
    for (const auto& frame : ATag.Frames())
        lines << Describe(*frame);
    return lines;
}

QStringList Describe(const TID3v2Tag::TFrameRefs& AFrames)
{
    QStringList lines;
    for (TID3v2Frame* frame : AFrames)
        lines << Describe(*frame);
    return lines;
}

// A row of a family table: the tag's frames before, an operation answering what a getter
// returned (empty for setters), and the frames after.
struct TFamilyRow {
    const char* Name;
    int Version;
    QByteArray Start;
    // Getters return their answer as text; setters are wrapped by Do and return an empty string.
    std::function<QString(TID3v2Tag&)> Act;
    QString Result;
    // The Describe lines for the whole tag after Act, in frame order, so a row checks both the
    // change and every frame left untouched.
    QStringList After;
};

// Each row starts from a fresh tag, so no row sees the changes made by another.
void RunRows(const std::vector<TFamilyRow>& ARows)
{
    for (const TFamilyRow& row : ARows) {
        SCOPED_TRACE(row.Name);
        TID3v2Tag tag;
        ReadInto(tag, row.Version, row.Start);
        EXPECT_EQ(row.Act(tag), row.Result);
        EXPECT_EQ(Describe(tag), row.After);
    }
}

// Wraps a setter so it fits a row.
std::function<QString(TID3v2Tag&)> Do(std::function<void(TID3v2Tag&)> ASetter)
{
    // The setter is captured by value, so the callable stays valid after Do returns.
    return [ASetter](TID3v2Tag& ATag) {
        ASetter(ATag);
        return QString();
    };
}

// Description matching is exact and case-sensitive, and "*" is taken literally. A new value
// replaces the old one in place, keeping frame order. An empty value deletes just that frame, or
// does nothing when it is absent. A new description is appended after the existing frames, and a
// 2.2 tag gets a TXX frame.
TEST(ID3v2Families, UserTexts)
{
    const QByteArray two = UserText(3, "klucz", "a") + UserText(3, "inny", "b");
    const QStringList twoAfter = {"TXXX:klucz=a", "TXXX:inny=b"};
    RunRows({
        {"exact description", 3, two, [](TID3v2Tag& T) { return T.GetUserText("inny"); }, "b", twoAfter},
        {"case matters", 3, two, [](TID3v2Tag& T) { return T.GetUserText("Klucz"); }, "", twoAfter},
        {"no wildcard", 3, two, [](TID3v2Tag& T) { return T.GetUserText("*"); }, "", twoAfter},
        {"replace",
         3,
         two,
         Do([](TID3v2Tag& T) { T.SetUserText("inny", "c"); }),
         "",
         {"TXXX:klucz=a", "TXXX:inny=c"}},
        {"empty deletes that one",
         3,
         two,
         Do([](TID3v2Tag& T) { T.SetUserText("klucz", ""); }),
         "",
         {"TXXX:inny=b"}},
        {"new at the end",
         3,
         Text(3, "TIT2", "t"),
         Do([](TID3v2Tag& T) { T.SetUserText("nowy", "ż"); }),
         "",
         {"TIT2:t", "TXXX:nowy=ż"}},
        {"empty and absent: nothing", 3, two, Do([](TID3v2Tag& T) { T.SetUserText("brak", ""); }), "",
         twoAfter},
        {"version 2.2",
         2,
         UserText(2, "k", "v"),
         Do([](TID3v2Tag& T) { T.SetUserText("n", "w"); }),
         "",
         {"TXX:k=v", "TXX:n=w"}},
    });
}

TEST(ID3v2Families, URLs)
{
    const QByteArray start = Text(3, "TIT2", "t") + FrameBytes(3, "WOAR", "http://a") +
                             UserURL(3, "", "http://u") + UserURL(3, "strona", "http://s");
    const QStringList same = {"TIT2:t", "WOAR:http://a", "WXXX:=http://u", "WXXX:strona=http://s"};
    RunRows({
        {"by kind", 3, start, [](TID3v2Tag& T) { return QString::fromLatin1(T.GetURL(IDv2_ARTISTURL)); },
         "http://a", same},
        {"absent kind", 3, start, [](TID3v2Tag& T) { return QString::fromLatin1(T.GetURL(IDv2_PAYMENTURL)); },
         "", same},
        {"replace",
         3,
         start,
         Do([](TID3v2Tag& T) { T.SetURL(IDv2_ARTISTURL, "http://b"); }),
         "",
         {"TIT2:t", "WOAR:http://b", "WXXX:=http://u", "WXXX:strona=http://s"}},
        {"new", 3, start, Do([](TID3v2Tag& T) { T.SetURL(IDv2_PAYMENTURL, "http://p"); }), "",
         same + QStringList{"WPAY:http://p"}},
        {"empty deletes",
         3,
         start,
         Do([](TID3v2Tag& T) { T.SetURL(IDv2_ARTISTURL, ""); }),
         "",
         {"TIT2:t", "WXXX:=http://u", "WXXX:strona=http://s"}},
        {"a text kind is left alone", 3, start, Do([](TID3v2Tag& T) { T.SetURL(IDv2_TITEL, "http://x"); }),
         "", same},
        {"no identifier in 2.2",
         2,
         {},
         Do([](TID3v2Tag& T) { T.SetURL(IDv2_PAYMENTURL, "http://p"); }),
         "",
         {}},
        {"user URL by description", 3, start,
         [](TID3v2Tag& T) { return QString::fromLatin1(T.GetUserDefinedURL("strona")); }, "http://s", same},
        {"user URL, no wildcard", 3, start,
         [](TID3v2Tag& T) { return QString::fromLatin1(T.GetUserDefinedURL("*")); }, "", same},
        {"property URL is the empty description", 3, start,
         [](TID3v2Tag& T) { return QString::fromLatin1(T.URL()); }, "http://u", same},
        {"property URL replaced",
         3,
         start,
         Do([](TID3v2Tag& T) { T.SetURL(QByteArray("http://v")); }),
         "",
         {"TIT2:t", "WOAR:http://a", "WXXX:=http://v", "WXXX:strona=http://s"}},
        {"user URL deleted",
         3,
         start,
         Do([](TID3v2Tag& T) { T.SetUserDefinedURL("strona", ""); }),
         "",
         {"TIT2:t", "WOAR:http://a", "WXXX:=http://u"}},
        {"user URL new",
         4,
         {},
         Do([](TID3v2Tag& T) { T.SetUserDefinedURL("ż", "http://n"); }),
         "",
         {"WXXX:ż=http://n"}},
    });
}

// Getters treat "*" or an empty language as any language, and "*" as any description. Otherwise
// both must match exactly, case included. The first match in frame order wins, which is why
// Comment() gives the deu text. Comments and lyrics are kept apart: a lyric lookup never returns a
// COMM frame.
TEST(ID3v2Families, CommentsAndLyrics)
{
    const QByteArray start = Comm(3, "COMM", "deu", "", "Hallo") + Comm(3, "COMM", "eng", "opis", "opisowy") +
                             Comm(3, "USLT", "pol", "", "tekst");
    const QStringList same = {"COMM:deu/=Hallo", "COMM:eng/opis=opisowy", "USLT:pol/=tekst"};
    // A two-letter language is replaced by "eng", so "de" with "opis" rewrites the eng comment and
    // "de" with an empty description adds a new eng comment. Wildcards keep the matched frame's
    // language and description. An empty text deletes only the frame with the empty description.
    // With no match, wildcards create an eng frame with an empty description, and an empty text
    // creates nothing.
    RunRows({
        {"any language", 3, start, [](TID3v2Tag& T) { return T.GetExtendedComment("*", ""); }, "Hallo", same},
        {"empty language is any", 3, start, [](TID3v2Tag& T) { return T.GetExtendedComment("", ""); },
         "Hallo", same},
        {"exact language", 3, start, [](TID3v2Tag& T) { return T.GetExtendedComment("eng", ""); }, "", same},
        {"any description", 3, start, [](TID3v2Tag& T) { return T.GetExtendedComment("eng", "*"); },
         "opisowy", same},
        {"case matters", 3, start, [](TID3v2Tag& T) { return T.GetExtendedComment("ENG", "opis"); }, "",
         same},
        {"property Comment", 3, start, [](TID3v2Tag& T) { return T.Comment(); }, "Hallo", same},
        {"property Lyrics", 3, start, [](TID3v2Tag& T) { return T.Lyrics(); }, "tekst", same},
        {"lyrics by language", 3, start, [](TID3v2Tag& T) { return T.GetLyrics("deu", "*"); }, "", same},
        {"two letters mean eng",
         3,
         start,
         Do([](TID3v2Tag& T) { T.SetExtendedComment("de", "opis", "neu"); }),
         "",
         {"COMM:deu/=Hallo", "COMM:eng/opis=neu", "USLT:pol/=tekst"}},
        {"two letters, new eng comment", 3, start,
         Do([](TID3v2Tag& T) { T.SetExtendedComment("de", "", "neu"); }), "",
         same + QStringList{"COMM:eng/=neu"}},
        {"property Comment keeps the language",
         3,
         start,
         Do([](TID3v2Tag& T) { T.SetComment("nowy"); }),
         "",
         {"COMM:deu/=nowy", "COMM:eng/opis=opisowy", "USLT:pol/=tekst"}},
        {"wildcards keep language and description",
         3,
         start,
         Do([](TID3v2Tag& T) { T.SetExtendedComment("*", "*", "x"); }),
         "",
         {"COMM:deu/=x", "COMM:eng/opis=opisowy", "USLT:pol/=tekst"}},
        {"empty Comment deletes the empty description only",
         3,
         start,
         Do([](TID3v2Tag& T) { T.SetComment(""); }),
         "",
         {"COMM:eng/opis=opisowy", "USLT:pol/=tekst"}},
        {"new from wildcards",
         3,
         {},
         Do([](TID3v2Tag& T) { T.SetExtendedComment("*", "*", "x"); }),
         "",
         {"COMM:eng/=x"}},
        {"empty and absent: nothing", 3, start, Do([](TID3v2Tag& T) { T.SetExtendedComment("fra", "", ""); }),
         "", same},
        {"new lyrics", 3, start, Do([](TID3v2Tag& T) { T.SetLyrics("eng", "zwrotka", "la la"); }), "",
         same + QStringList{"USLT:eng/zwrotka=la la"}},
        {"lyrics deleted",
         3,
         start,
         Do([](TID3v2Tag& T) { T.SetLyrics(""); }),
         "",
         {"COMM:deu/=Hallo", "COMM:eng/opis=opisowy"}},
        {"version 2.2",
         2,
         Comm(2, "COM", "pol", "", "a"),
         Do([](TID3v2Tag& T) { T.SetComment("b"); }),
         "",
         {"COM:pol/=b"}},
    });
}

// As in the other families, "*" matches the first picture, while any other description must match
// exactly. An absent description gives an empty MIME type and writes nothing to the stream.
TEST(ID3v2Families, Pictures)
{
    const QByteArray start = Pic("image/png", 3, "cover", "PNG1") + Pic("image/gif", 4, "back", "GIF2");
    const QStringList same = {"APIC:image/png/3/cover=PNG1", "APIC:image/gif/4/back=GIF2"};
    // The rows capture newBytes by reference and run inside RunRows while it is still alive. Each
    // QBuffer opens it read-only, so every row reads the same three bytes.
    QByteArray newBytes("NEW");
    // A null stream deletes the matching picture. A stream with bytes replaces MIME type, picture
    // type, description and data; "*" keeps the old MIME type and description. An empty read-write
    // stream keeps the stored image and writes it into the stream, while MIME and type still
    // change. With no match, wildcards create a frame with "image/jpeg" and an empty description,
    // and an empty or null stream adds nothing.
    RunRows({
        {"by description", 3, start,
         [](TID3v2Tag& T) {
             QBuffer data;
             data.open(QIODevice::WriteOnly);
             const QByteArray mime = T.GetPicture(&data, "back");
             return QString::fromLatin1(mime + ' ' + data.data());
         },
         "image/gif GIF2", same},
        {"any description", 3, start,
         [](TID3v2Tag& T) {
             QBuffer data;
             data.open(QIODevice::WriteOnly);
             const QByteArray mime = T.GetPicture(&data, "*");
             return QString::fromLatin1(mime + ' ' + data.data());
         },
         "image/png PNG1", same},
        {"absent: empty MIME type, stream untouched", 3, start,
         [](TID3v2Tag& T) {
             QBuffer data;
             data.open(QIODevice::WriteOnly);
             const QByteArray mime = T.GetPicture(&data, "inna");
             return QString::fromLatin1(mime + data.data());
         },
         "", same},
        {"no stream deletes",
         3,
         start,
         Do([](TID3v2Tag& T) { T.SetPicture("*", 0, "back", nullptr); }),
         "",
         {"APIC:image/png/3/cover=PNG1"}},
        {"full replace",
         3,
         start,
         Do([&](TID3v2Tag& T) {
             QBuffer data(&newBytes);
             data.open(QIODevice::ReadOnly);
             T.SetPicture("image/jpeg", 5, "cover", &data);
         }),
         "",
         {"APIC:image/jpeg/5/cover=NEW", "APIC:image/gif/4/back=GIF2"}},
        {"wildcards keep MIME type and description",
         3,
         start,
         Do([&](TID3v2Tag& T) {
             QBuffer data(&newBytes);
             data.open(QIODevice::ReadOnly);
             T.SetPicture("*", 6, "*", &data);
         }),
         "",
         {"APIC:image/png/6/cover=NEW", "APIC:image/gif/4/back=GIF2"}},
        {"empty stream keeps the bytes and receives them",
         3,
         start,
         [](TID3v2Tag& T) {
             QBuffer data;
             data.open(QIODevice::ReadWrite);
             T.SetPicture("image/x-gif", 7, "back", &data);
             return QString::fromLatin1(data.data());
         },
         "GIF2",
         {"APIC:image/png/3/cover=PNG1", "APIC:image/x-gif/7/back=GIF2"}},
        {"new from wildcards",
         3,
         {},
         Do([&](TID3v2Tag& T) {
             QBuffer data(&newBytes);
             data.open(QIODevice::ReadOnly);
             T.SetPicture("*", 3, "*", &data);
         }),
         "",
         {"APIC:image/jpeg/3/=NEW"}},
        {"absent and empty stream: nothing", 3, start, Do([](TID3v2Tag& T) {
             QBuffer data;
             data.open(QIODevice::ReadOnly);
             T.SetPicture("image/png", 3, "inna", &data);
         }),
         "", same},
        {"absent and no stream: nothing", 3, start,
         Do([](TID3v2Tag& T) { T.SetPicture("image/png", 3, "inna", nullptr); }), "", same},
    });
}

TEST(ID3v2Families, PictureBytesRoundTrip)
{
    // The values (i * 7) & 0xFF run through every byte value, 0xFF and 0x00 included, across 3000
    // bytes.
    QByteArray picture;
    for (int i = 0; i < 3000; ++i)
        picture += static_cast<char>((i * 7) & 0xFF);
    for (int version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        TID3v2Tag tag;
        ReadInto(tag, version, {});
        // Unsynchronisation is switched on for 2.2 and 2.4 and left off for 2.3, so both write
        // paths must return the picture byte for byte.
        tag.SetFlgUnsynch(version != 3);
        QBuffer in(&picture);
        in.open(QIODevice::ReadOnly);
        // The non-ASCII description has to survive as well, because the read-back looks the
        // picture up by it.
        tag.SetPicture("image/png", 3, QStringLiteral("okładka"), &in);
        // The tag is written into a stream that already holds two 417-byte audio frames (834
        // bytes).
        QByteArray file = AudioBytes(2);
        QBuffer stream(&file);
        stream.open(QIODevice::ReadWrite);
        ASSERT_EQ(tag.WriteToStream(&stream), MP3ERR_None);

        TID3v2Tag again;
        // Reading starts again at offset 0, whatever position the write left behind.
        stream.seek(0);
        ASSERT_EQ(again.ReadFromStream(&stream), MP3ERR_None);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // A 2.2 tag reports the image format "PNG" rather than the MIME type.
        EXPECT_EQ(again.GetPicture(&out, QStringLiteral("okładka")),
                  version == 2 ? QByteArray("PNG") : QByteArray("image/png"));
        EXPECT_EQ(out.data(), picture);
    }
}

TEST(ID3v2Families, RatingAndCounter)
{
    // A 4-byte counter of 7. With rater "a@b" the body is 3 + 1 + 1 + 4 = 9 bytes, the size shown
    // last in each line.
    const QByteArray counter7 = QByteArray::fromHex("00000007");
    const QByteArray both = Popm("a@b", 5, counter7);
    // -1 leaves a field unchanged, while -5 sets the rating to 0. An existing frame whose rating
    // and counter both end at 0 is deleted, and a rated frame given counter 0 drops its counter
    // bytes (9 becomes 5). A rating of 300 keeps its low byte, 300 − 256 = 44, and 2^40 is capped
    // at 4294967295. With no frame present, even 0, 0 or -1, -1 creates a 9-byte frame for the
    // default rater. A new rater gets a frame of its own: "c" is 1 + 1 + 1 + 4 = 7 bytes.
    RunRows({
        {"rating of any rater",
         3,
         Popm("x", 1) + both,
         [](TID3v2Tag& T) { return QString::number(T.GetRating("*")); },
         "1",
         {"POPM:x/1/0/3", "POPM:a@b/5/7/9"}},
        {"counter of one rater",
         3,
         Popm("x", 1) + both,
         [](TID3v2Tag& T) { return QString::number(T.GetPersonalPlayCounter("a@b")); },
         "7",
         {"POPM:x/1/0/3", "POPM:a@b/5/7/9"}},
        {"absent rater",
         3,
         both,
         [](TID3v2Tag& T) { return QString::number(T.GetRating("c@d")); },
         "0",
         {"POPM:a@b/5/7/9"}},
        {"0, 0 without a frame makes one for the default rater",
         3,
         {},
         Do([](TID3v2Tag& T) { T.SetRatingAndCounter("*", 0, 0); }),
         "",
         {"POPM:Lernado/0/0/9"}},
        {"0, 0 deletes", 3, both, Do([](TID3v2Tag& T) { T.SetRatingAndCounter("*", 0, 0); }), "", {}},
        {"rating 0 keeps a counted frame",
         3,
         both,
         Do([](TID3v2Tag& T) { T.SetRatingAndCounter("*", 0, -1); }),
         "",
         {"POPM:a@b/0/7/9"}},
        {"rating 0 deletes an uncounted frame",
         3,
         Popm("a@b", 5),
         Do([](TID3v2Tag& T) { T.SetRatingAndCounter("a@b", 0, -1); }),
         "",
         {}},
        {"counter 0 deletes an unrated frame",
         3,
         Popm("a@b", 0, counter7),
         Do([](TID3v2Tag& T) { T.SetRatingAndCounter("*", -1, 0); }),
         "",
         {}},
        {"counter 0 keeps a rated frame",
         3,
         both,
         Do([](TID3v2Tag& T) { T.SetRatingAndCounter("*", -1, 0); }),
         "",
         {"POPM:a@b/5/0/5"}},
        {"rating keeps its low byte, rater kept",
         3,
         both,
         Do([](TID3v2Tag& T) { T.SetRatingAndCounter("*", 300, -1); }),
         "",
         {"POPM:a@b/44/7/9"}},
        {"negative rating counts as 0",
         3,
         both,
         Do([](TID3v2Tag& T) { T.SetRatingAndCounter("*", -5, 3); }),
         "",
         {"POPM:a@b/0/3/9"}},
        {"counter stops at 2^32 - 1",
         3,
         both,
         Do([](TID3v2Tag& T) { T.SetRatingAndCounter("*", -1, qint64(1) << 40); }),
         "",
         {"POPM:a@b/5/4294967295/9"}},
        {"another rater gets its own frame",
         3,
         both,
         Do([](TID3v2Tag& T) { T.SetRatingAndCounter("c", 9, 2); }),
         "",
         {"POPM:a@b/5/7/9", "POPM:c/9/2/7"}},
        {"nothing to set still makes a well-formed frame",
         3,
         {},
         Do([](TID3v2Tag& T) { T.SetRatingAndCounter("*", -1, -1); }),
         "",
         {"POPM:Lernado/0/0/9"}},
        {"property Rating", 3, both, Do([](TID3v2Tag& T) { T.SetRating(200); }), "", {"POPM:a@b/200/7/9"}},
        {"property PlayCounter",
         3,
         both,
         [](TID3v2Tag& T) {
             // 4000000000 fits in 32 bits, so it is stored unchanged and the rating of 5 is left
             // alone.
             T.SetPlayCounter(4000000000u);
             return QString::number(T.PlayCounter()) + ' ' + QString::number(T.Rating());
         },
         "4000000000 5",
         {"POPM:a@b/5/4000000000/9"}},
        {"version 2.2", 2, {}, Do([](TID3v2Tag& T) { T.SetRating(1); }), "", {"POP:Lernado/1/0/9"}},
    });
}

TEST(ID3v2Families, PrivateFrames)
{
    // Owners must match exactly, so the "*" row finds nothing and passes a null stream.
    const QByteArray start = Priv("org.a", "AAA") + Priv("org.b", "B");
    const QStringList same = {"PRIV:org.a=AAA", "PRIV:org.b=B"};
    // The explicit length of 10 keeps the zero byte inside content, which shows that the data
    // after the owner is not cut at a zero.
    QByteArray content("nowe\0bajty", 10);
    // A null or empty stream deletes the owner's frame, or does nothing when the owner is absent.
    // A stream with data replaces the frame in place, or appends a new one at the end.
    RunRows({
        {"by owner", 3, start,
         [](TID3v2Tag& T) {
             QBuffer data;
             data.open(QIODevice::WriteOnly);
             const bool found = T.GetPrivateFrame("org.b", &data);
             return QString::number(found) + QString::fromLatin1(data.data());
         },
         "1B", same},
        {"absent owner", 3, start,
         [](TID3v2Tag& T) { return QString::number(T.GetPrivateFrame("*", nullptr)); }, "0", same},
        {"replace",
         3,
         start,
         Do([&](TID3v2Tag& T) {
             QBuffer data(&content);
             data.open(QIODevice::ReadOnly);
             T.SetPrivateFrame("org.a", &data);
         }),
         "",
         {QStringLiteral("PRIV:org.a=") + QString::fromLatin1(content), "PRIV:org.b=B"}},
        {"no stream deletes",
         3,
         start,
         Do([](TID3v2Tag& T) { T.SetPrivateFrame("org.a", nullptr); }),
         "",
         {"PRIV:org.b=B"}},
        {"empty stream deletes",
         3,
         start,
         Do([](TID3v2Tag& T) {
             QBuffer data;
             data.open(QIODevice::ReadOnly);
             T.SetPrivateFrame("org.b", &data);
         }),
         "",
         {"PRIV:org.a=AAA"}},
        {"new", 3, start, Do([&](TID3v2Tag& T) {
             QBuffer data(&content);
             data.open(QIODevice::ReadOnly);
             T.SetPrivateFrame("org.c", &data);
         }),
         "", same + QStringList{QStringLiteral("PRIV:org.c=") + QString::fromLatin1(content)}},
        {"absent and empty: nothing", 3, start, Do([](TID3v2Tag& T) { T.SetPrivateFrame("org.c", nullptr); }),
         "", same},
    });
}

// Setters copy the tag's Unicode, code-page and auto-correct settings into each frame they create.
// AddFrame makes a bare frame with the defaults instead.
TEST(ID3v2Families, NewFramesCarryTheCodePageSettingsButAddFrameDoesNot)
{
    TID3v2Tag tag;
    ReadInto(tag, 3, {});
    tag.SetAlwaysWriteUnicode(true);
    tag.SetCharCode(CyrillicCodePages[0]);
    tag.SetAutoCorrectCodepage(true);
    QByteArray bytes("x");
    QBuffer data(&bytes);
    data.open(QIODevice::ReadOnly);
    tag.SetUserText("d", "v");
    tag.SetExtendedComment("pol", "", "k");
    tag.SetLyrics("pol", "", "l");
    tag.SetUserDefinedURL("u", "http://u");
    tag.SetURL(IDv2_ARTISTURL, "http://a");
    tag.SetPicture("image/png", 3, "p", &data);
    tag.SetRatingAndCounter("*", 1, 1);
    tag.SetPrivateFrame("o", &data);
    // Eight setters on an empty tag give eight frames, in call order.
    ASSERT_EQ(tag.Frames().size(), 8u);
    for (const auto& frame : tag.Frames()) {
        SCOPED_TRACE(frame->FrameIDString().constData());
        EXPECT_TRUE(frame->AlwaysWriteUnicode());
        EXPECT_EQ(frame->CharCode(), CyrillicCodePages[0]);
        EXPECT_TRUE(frame->AutoCorrectCodepage());
    }
    // AlwaysWriteUnicode shows in the texts that honour it.
    EXPECT_EQ(tag.Frames()[0]->Data().at(0), '\1');
    EXPECT_EQ(tag.Frames()[1]->Data().at(0), '\1');

    TID3v2Frame* added = tag.AddFrame(IDv2_USERDEFINEDTEXT);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added, tag.Frames().back().get());
    EXPECT_EQ(added->FrameIDString(), QByteArray("TXXX"));
    EXPECT_EQ(added->DataSize(), 0u);
    EXPECT_FALSE(added->AlwaysWriteUnicode());
    EXPECT_EQ(added->CharCode(), SystemDefaultCodePage);
    EXPECT_FALSE(added->AutoCorrectCodepage());
}

TEST(ID3v2Families, AddAndDeleteFrames)
{
    TID3v2Tag tag;
    ReadInto(tag, 3, Text(3, "TIT2", "t") + Pic("image/png", 3, "cover", "P"));
    // The check refuses a description that is already in use, yet AddFrame below still adds a
    // second picture frame: AddFrame does not run the check.
    EXPECT_FALSE(tag.ValidNewPictureFrame(QStringLiteral("cover")));
    TID3v2Frame* second = tag.AddFrame(IDv2_PICTURE);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(tag.GetAllPictureFrames().size(), 2u);
    // A kind 2.3 has no identifier for would end the frame list when written.
    EXPECT_EQ(tag.AddFrame(IDv2_MOOD), nullptr);
    EXPECT_EQ(tag.Frames().size(), 3u);

    TID3v2Tag other;
    ReadInto(other, 3, Text(3, "TIT2", "o"));
    // A frame belonging to another tag is refused. The tag's own frame is deleted once, and
    // deleting the same pointer again answers false.
    EXPECT_FALSE(tag.DeleteFrame(other.Frames()[0].get()));
    EXPECT_TRUE(tag.DeleteFrame(second));
    EXPECT_FALSE(tag.DeleteFrame(second));
    EXPECT_EQ(Describe(tag), (QStringList{"TIT2:t", "APIC:image/png/3/cover=P"}));
}

TEST(ID3v2Families, FrameListsByKind)
{
    TID3v2Tag tag;
    // Twelve frames of ten kinds. PCNT belongs to no family list and appears only in the full
    // list.
    ReadInto(tag, 3,
             Text(3, "TIT2", "t") + UserText(3, "d", "v") + FrameBytes(3, "WOAR", "http://a") +
                 Comm(3, "COMM", "pol", "", "k") + Text(3, "TALB", "a") + Comm(3, "USLT", "pol", "", "l") +
                 UserURL(3, "u", "http://u") + Pic("image/png", 3, "p", "P") + Popm("r", 1) + Priv("o", "D") +
                 Comm(3, "COMM", "eng", "x", "k2") + FrameBytes(3, "PCNT", QByteArray::fromHex("00000001")));
    struct TRow {
        const char* Name;
        TID3v2Tag::TFrameRefs List;
        QStringList Expected;
    };
    const TRow rows[] = {
        {"all", tag.GetAllFrames(), Describe(tag)},
        {"texts", tag.GetAllTextFrames(), {"TIT2:t", "TALB:a"}},
        {"user texts", tag.GetAllUserTextFrames(), {"TXXX:d=v"}},
        {"URLs", tag.GetAllURLFrames(), {"WOAR:http://a"}},
        {"comments", tag.GetAllCommentFrames(), {"COMM:pol/=k", "COMM:eng/x=k2"}},
        {"lyrics", tag.GetAllLyricFrames(), {"USLT:pol/=l"}},
        {"user URLs", tag.GetAllUserDefinedURLFrames(), {"WXXX:u=http://u"}},
        {"pictures", tag.GetAllPictureFrames(), {"APIC:image/png/3/p=P"}},
        {"popularimeters", tag.GetAllPopularimeterFrames(), {"POPM:r/1/0/3"}},
        {"private", tag.GetAllPrivateFrames(), {"PRIV:o=D"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Describe(row.List), row.Expected);
    }
    // The full list holds all 12 frames, and its entries are the tag's own frame pointers, as the
    // next check compares.
    EXPECT_EQ(rows[0].List.size(), 12u);
    // The lists point at the tag's own frames.
    EXPECT_EQ(rows[0].List[3], tag.Frames()[3].get());
}

// Each check answers false when an existing frame would match under the getter's rules, with "*"
// matching any frame. Matching is case-sensitive: "P" differs from "p", and "R@S" from "r@s".
TEST(ID3v2Families, ValidNewChecks)
{
    TID3v2Tag tag;
    ReadInto(tag, 3,
             Comm(3, "COMM", "deu", "", "k") + Comm(3, "USLT", "pol", "zwrotka", "l") +
                 UserURL(3, "u", "http://u") + Pic("image/png", 3, "p", "P") + Popm("r@s", 1));
    struct TRow {
        const char* Name;
        bool Valid;
        bool Expected;
    };
    const TRow rows[] = {
        {"comment, same key", tag.ValidNewCommentFrame("deu", ""), false},
        {"comment, any language", tag.ValidNewCommentFrame("*", ""), false},
        {"comment, other language", tag.ValidNewCommentFrame("eng", ""), true},
        // Without the setter's replacement, "de" is a language of its own.
        {"comment, short language", tag.ValidNewCommentFrame("de", ""), true},
        {"comment, other description", tag.ValidNewCommentFrame("deu", "x"), true},
        {"lyrics, any description", tag.ValidNewLyricFrame("pol", "*"), false},
        {"lyrics, other description", tag.ValidNewLyricFrame("pol", ""), true},
        {"picture, used description", tag.ValidNewPictureFrame("p"), false},
        {"picture, any", tag.ValidNewPictureFrame("*"), false},
        {"picture, new description", tag.ValidNewPictureFrame("P"), true},
        {"user URL, used", tag.ValidNewUserDefUrlFrame("u"), false},
        {"user URL, new", tag.ValidNewUserDefUrlFrame(""), true},
        {"rater, used", tag.ValidNewPopularimeterFrame("r@s"), false},
        {"rater, any", tag.ValidNewPopularimeterFrame("*"), false},
        {"rater, new", tag.ValidNewPopularimeterFrame("R@S"), true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Valid, row.Expected);
    }
}

TEST(ID3v2Families, AllowedTextAndURLKinds)
{
    struct TRow {
        const char* Name;
        int Version;
        QByteArray Frames;
        std::size_t Texts;
        std::size_t URLs;
        std::vector<TFrameIDs> Missing;
        std::vector<TFrameIDs> Present;
    };
    // Kinds already present are left out of the lists, which is why TIT2 and WOAR bring 2.3 down
    // to 33 and 7. In 2.4 a single TDRC frame removes both the year and the recording-time kinds.
    const TRow rows[] = {
        // 2.3 has no identifier for the eleven 2.4 time, mood and sort-order kinds.
        {"empty 2.3",
         3,
         {},
         34,
         8,
         {IDv2_MOOD, IDv2_SETSUBTITLE},
         {IDv2_ARTIST, IDv2_TITEL, IDv2_PAYMENTURL}},
        {"2.3 with a title and an artist URL",
         3,
         Text(3, "TIT2", "t") + FrameBytes(3, "WOAR", "http://a"),
         33,
         7,
         {IDv2_TITEL, IDv2_ARTISTURL},
         {IDv2_ARTIST, IDv2_AUDIOFILEURL}},
        {"empty 2.2", 2, {}, 31, 6, {IDv2_FILEOWNER, IDv2_RADIOSTATIONURL, IDv2_PAYMENTURL}, {IDv2_TITEL}},
        // TDRC serves both the year and the recording time in 2.4.
        {"2.4 with TDRC", 4, Text(4, "TDRC", "2012"), 43, 8, {IDv2_YEAR, IDv2_RECORDINGTIME}, {IDv2_MOOD}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TID3v2Tag tag;
        ReadInto(tag, row.Version, row.Frames);
        const std::vector<TFrameIDs> texts = tag.GetAllowedTextFrames();
        const std::vector<TFrameIDs> urls = tag.GetAllowedURLFrames();
        EXPECT_EQ(texts.size(), row.Texts);
        EXPECT_EQ(urls.size(), row.URLs);
        // Both lists come out sorted by kind. The range checks rely on text kinds lying between
        // IDv2_ARTIST and IDv2_SETSUBTITLE in the enum, and URL kinds between IDv2_AUDIOFILEURL
        // and IDv2_PAYMENTURL.
        EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
        EXPECT_TRUE(std::all_of(texts.begin(), texts.end(),
                                [](TFrameIDs K) { return K >= IDv2_ARTIST && K <= IDv2_SETSUBTITLE; }));
        EXPECT_TRUE(std::all_of(urls.begin(), urls.end(),
                                [](TFrameIDs K) { return K >= IDv2_AUDIOFILEURL && K <= IDv2_PAYMENTURL; }));
        auto listed = [&](TFrameIDs AKind) {
            return std::find(texts.begin(), texts.end(), AKind) != texts.end() ||
                   std::find(urls.begin(), urls.end(), AKind) != urls.end();
        };
        for (TFrameIDs kind : row.Missing)
            EXPECT_FALSE(listed(kind)) << FrameIDName(kind);
        for (TFrameIDs kind : row.Present)
            EXPECT_TRUE(listed(kind)) << FrameIDName(kind);
    }
}

TEST(ID3v2Families, FramesKeptAsRawBytesMatchNoContentLookup)
{
    // A compressed comment: its language and description cannot be read, so the setter must not
    // take it for the comment with an empty description.
    TID3v2Tag tag;
    // Format byte 0x80 marks the frame as compressed. The four bytes before the data state 16, the
    // length of "compressed bytes".
    ReadInto(
        tag, 3,
        FrameBytes(3, "COMM", QByteArray::fromHex("00000010") + QByteArray("compressed bytes"), 0, 0x80));
    ASSERT_FALSE(tag.Frames()[0]->Parsable());
    EXPECT_EQ(tag.Comment(), QString());
    // SetComment must add a new frame rather than overwrite the raw one, leaving two frames with
    // the raw one still first.
    tag.SetComment(QStringLiteral("nowy"));
    ASSERT_EQ(tag.Frames().size(), 2u);
    EXPECT_FALSE(tag.Frames()[0]->Parsable());
    EXPECT_EQ(tag.Comment(), QStringLiteral("nowy"));
}

TEST(LanguageLists, CodesAndNamesFromIso639Part2)
{
    const QStringList& codes = LanguageCodeList();
    const QStringList& names = LanguageNameList();
    // Codes are three lower-case letters, sorted and unique, and each has its name at the same
    // index.
    ASSERT_EQ(codes.size(), names.size());
    EXPECT_EQ(codes.first(), QStringLiteral("aar"));
    EXPECT_EQ(names.first(), QStringLiteral("Afar"));
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    QStringList unique = codes;
    EXPECT_EQ(unique.removeDuplicates(), 0);
    EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](const QString& C) {
        return C.size() == 3 &&
               std::all_of(C.begin(), C.end(), [](QChar Ch) { return Ch >= 'a' && Ch <= 'z'; });
    }));
    struct TRow {
        const char* Code;
        const char* Name;
    };
    // Both forms of a code pair carry the same name; names outside ASCII come through whole.
    const TRow rows[] = {
        {"zun", "Zuni"},    {"ger", "German"},  {"deu", "German"},
        {"POL", "Polish"},  {"eng", "English"}, {"tib", "Tibetan"},
        {"bod", "Tibetan"}, {"vol", "Volapük"}, {"und", "Undetermined"},
    };
    // Lookup by code ignores case ("POL"), and both codes of a pair map to the same name. The
    // UTF-8 row checks that a non-ASCII name comes back whole.
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Code);
        const int index = LanguageCodeIndex(QString::fromLatin1(row.Code));
        ASSERT_GE(index, 0);
        EXPECT_EQ(names.at(index), QString::fromUtf8(row.Name));
    }
    EXPECT_EQ(LanguageCodeIndex(QStringLiteral("xx")), -1);
    // Lookup by name ignores case too: "polish" finds "pol".
    EXPECT_EQ(codes.at(LanguageNameIndex(QStringLiteral("polish"))), QStringLiteral("pol"));
    EXPECT_EQ(LanguageNameIndex(QStringLiteral("Klingonish")), -1);
}

} // namespace
