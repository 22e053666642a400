// The accessor families against TagLib and mutagen: what the families write, both read with the
// same values, and the families read and change what mutagen wrote.
#include "audio/ID3v2Tags.h"

#include "id3_test_helpers.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <attachedpictureframe.h>
#include <commentsframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <popularimeterframe.h>
#include <privateframe.h>
#include <textidentificationframe.h>
#include <unsynchronizedlyricsframe.h>
#include <urllinkframe.h>

namespace {

// mutagen's reading of the frames the families handle, one object per frame in its order.
const char MutagenReader[] = R"(
import sys, json
from mutagen.id3 import ID3
t = ID3(sys.argv[1])
out = []
for f in t.values():
    o = {"id": f.FrameID}
    for name in ("lang", "desc", "mime", "email", "owner", "url"):
        if hasattr(f, name): o[name] = str(getattr(f, name))
    for name in ("type", "rating", "count"):
        if hasattr(f, name): o[name] = int(getattr(f, name))
    if f.FrameID in ("COMM", "USLT", "TXXX"): o["text"] = str(f)
    if hasattr(f, "data"): o["data"] = f.data.hex()
    out.append(o)
print(json.dumps({"version": t.version[1], "frames": out}))
)";

// Builds a tag with one frame of each family and saves it as ID3v2 of the major given as the
// second argument. Two COMM frames differ in language and description. The APIC data is bytes 0 to
// 255 repeated four times, 1024 bytes, which the last test rebuilds with i & 0xFF.
const char MutagenWriter[] = R"(
import sys
from mutagen.id3 import ID3, COMM, USLT, APIC, POPM, PRIV, TXXX, WXXX
t = ID3()
t.add(COMM(encoding=1, lang="pol", desc="opis", text="komentarz ż"))
t.add(COMM(encoding=0, lang="deu", desc="", text="Kommentar"))
t.add(USLT(encoding=3, lang="eng", desc="", text="line one\nline two"))
t.add(APIC(encoding=1, mime="image/png", type=3, desc="okładka", data=bytes(range(256)) * 4))
t.add(POPM(email="learner@example.org", rating=196, count=12))
t.add(PRIV(owner="org.example", data=b"\x00\xff\xe0\x01"))
t.add(TXXX(encoding=1, desc="klucz", text="wartość"))
t.add(WXXX(encoding=0, desc="strona", url="http://example.org/a"))
t.save(sys.argv[1], v2_version=int(sys.argv[2]))
)";

// Runs the reader script on AFile and returns the parsed JSON it prints: "version" is the second
// element of mutagen's version tuple, which the tests compare with 3 or 4, and "frames" holds one
// object per frame.
QJsonObject MutagenRead(const QString& AFile)
{
    return RunMutagenScript(MutagenReader, AFile);
}

// The first frame mutagen read with that identifier and field value.
QJsonObject MutagenFrame(const QJsonObject& ARead, const QString& AID, const QString& AField = {},
                         const QString& AValue = {})
{
    // The frames are scanned in mutagen's order, so with duplicates the first match wins.
    for (const QJsonValue& value : ARead[QStringLiteral("frames")].toArray()) {
        const QJsonObject frame = value.toObject();
        // With AField empty only the identifier counts. With AField set and AValue empty, a frame
        // whose field is empty or missing matches, because a missing key converts to an empty
        // string.
        if (frame[QStringLiteral("id")].toString() == AID &&
            (AField.isEmpty() || frame[AField].toString() == AValue))
            return frame;
    }
    // No match gives an empty object, so later field lookups yield empty strings or 0 and fail the
    // EXPECT instead of crashing. The last test relies on isEmpty() here to show a frame was
    // removed.
    return {};
}

QString FromTagLib(const TagLib::String& AText)
{
    // toCString(true) asks TagLib for UTF-8, so the Polish letters decode correctly on the Qt
    // side.
    return QString::fromUtf8(AText.toCString(true));
}

QByteArray FromTagLib(const TagLib::ByteVector& ABytes)
{
    // The size is passed explicitly, so zero bytes inside the vector are copied rather than ending
    // the copy.
    return QByteArray(ABytes.data(), static_cast<qsizetype>(ABytes.size()));
}

// The non-ASCII letters must come back unchanged from TagLib and mutagen, in both tag versions.
const QString CommentText = QStringLiteral("Słówka z lekcji 3");
// The embedded newline must survive in the lyrics text.
const QString LyricsText = QStringLiteral("pierwsza linia\nzażółć");

QByteArray PictureBytes()
{
    // Eight fixed header bytes start the picture data.
    QByteArray picture = QByteArray::fromHex("89504E470D0A1A0A");
    // Adds 2000 patterned bytes, 2008 bytes in all; e.g. i = 20 gives 260 & 0xFF = 4. Values wrap,
    // so every byte value can appear.
    for (int i = 0; i < 2000; ++i)
        picture += static_cast<char>((i * 13) & 0xFF);
    return picture;
}

// Shares one temporary file between the write step and the checks. WriteFamilies overwrites it on
// each pass of a test's version loop.
class FamiliesInterop : public ::testing::Test {
protected:
    // FDir lives as long as the fixture, so the path stays valid for the whole test.
    void SetUp() override { FFile = FDir.File(QStringLiteral("families.mp3")); }

    // Every family of frame, written through the accessors into a tag of AMajor.
    void WriteFamilies(int AMajor)
    {
        // For major 3 the file starts with no tag, and the assert below shows a fresh tag then
        // reports major 3. For 4, a tag of that version with one TRCK frame is written first, so
        // the tag takes its version from the file. The frame body is encoding byte 0 and the text
        // "1"; the explicit length 2 keeps the leading zero byte.
        const QByteArray start = AMajor == 3 ? QByteArray()
                                             : TagBytes(AMajor, 0,
                                                        FrameBytes(AMajor, "TRCK",
                                                                   QByteArray("\0"
                                                                              "1",
                                                                              2)));
        // The audio after any tag is 20 units from AudioBytes, checked again after the write.
        WriteFileBytes(FFile, start + AudioBytes(20));
        TID3v2Tag tag;
        // Reading is done only to pick up the version. For major 3 there is no tag to find, so the
        // result is not asserted.
        tag.ReadFromFile(FFile);
        ASSERT_EQ(tag.Version().Major, AMajor);
        tag.SetExtendedComment("pol", QStringLiteral("opis"), CommentText);
        // TagLib sees this plain comment with language "eng" and an empty description, beside the
        // extended one set above.
        tag.SetComment(QStringLiteral("plain"));
        tag.SetLyrics("eng", QStringLiteral("zwrotka"), LyricsText);
        QByteArray picture = PictureBytes();
        QBuffer pictureStream(&picture);
        pictureStream.open(QIODevice::ReadOnly);
        // Picture type 4 is what TagLib names BackCover and what mutagen reports as the integer 4.
        tag.SetPicture("image/png", 4, QStringLiteral("okładka tył"), &pictureStream);
        tag.SetRatingAndCounter("learner@example.org", 196, 70000);
        // The explicit length 12 (4 bytes plus " private") is needed because the leading zero byte
        // would otherwise end the literal.
        QByteArray data("\x00\xff\xe0\x01 private", 12);
        QBuffer dataStream(&data);
        dataStream.open(QIODevice::ReadOnly);
        tag.SetPrivateFrame("org.example.lernado", &dataStream);
        tag.SetUserText(QStringLiteral("poziom"), QStringLiteral("A1 – początkujący"));
        tag.SetUserDefinedURL(QStringLiteral("strona"), "http://example.org/kurs");
        tag.SetURL(IDv2_ARTISTURL, "http://example.org/artist");
        ASSERT_EQ(tag.WriteToFile(FFile), MP3ERR_None);
        // Recorded after writing; it is the offset where the audio must start in the written file.
        FTagSize = tag.Size();
        // The audio bytes after the tag must be identical to the original ones, so the rewrite
        // moved but did not alter them.
        EXPECT_EQ(ReadFileBytes(FFile).mid(FTagSize), AudioBytes(20));
    }

    TTagTempDir FDir;
    QString FFile;
    std::uint32_t FTagSize = 0;
};

TEST_F(FamiliesInterop, TagLibReadsWhatTheFamiliesWrite)
{
    for (int major : {3, 4}) {
        SCOPED_TRACE(major);
        WriteFamilies(major);
        // The second argument false tells TagLib not to read audio properties; only the tag is
        // inspected.
        TagLib::MPEG::File file(QFile::encodeName(FFile).constData(), false);
        ASSERT_TRUE(file.hasID3v2Tag());
        TagLib::ID3v2::Tag& tag = *file.ID3v2Tag();
        EXPECT_EQ(tag.header()->majorVersion(), static_cast<unsigned>(major));
        const auto& map = tag.frameListMap();

        // Exactly two COMM frames are expected, in write order: the extended comment first, then
        // the plain one.
        ASSERT_EQ(map["COMM"].size(), 2u);
        auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(map["COMM"][0]);
        ASSERT_NE(comment, nullptr);
        EXPECT_EQ(FromTagLib(comment->language()), QByteArray("pol"));
        EXPECT_EQ(FromTagLib(comment->description()), QStringLiteral("opis"));
        EXPECT_EQ(FromTagLib(comment->text()), CommentText);
        auto* plain = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(map["COMM"][1]);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(FromTagLib(plain->language()), QByteArray("eng"));
        EXPECT_EQ(FromTagLib(plain->description()), QString());
        // TagLib's comment() must pick the plain comment, not the one with description "opis".
        EXPECT_EQ(FromTagLib(tag.comment()), QStringLiteral("plain"));

        ASSERT_EQ(map["USLT"].size(), 1u);
        auto* lyrics = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame*>(map["USLT"][0]);
        ASSERT_NE(lyrics, nullptr);
        EXPECT_EQ(FromTagLib(lyrics->language()), QByteArray("eng"));
        EXPECT_EQ(FromTagLib(lyrics->description()), QStringLiteral("zwrotka"));
        EXPECT_EQ(FromTagLib(lyrics->text()), LyricsText);

        ASSERT_EQ(map["APIC"].size(), 1u);
        auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(map["APIC"][0]);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(FromTagLib(picture->mimeType()), QStringLiteral("image/png"));
        EXPECT_EQ(picture->type(), TagLib::ID3v2::AttachedPictureFrame::BackCover);
        EXPECT_EQ(FromTagLib(picture->description()), QStringLiteral("okładka tył"));
        EXPECT_EQ(FromTagLib(picture->picture()), PictureBytes());

        ASSERT_EQ(map["POPM"].size(), 1u);
        auto* popm = dynamic_cast<TagLib::ID3v2::PopularimeterFrame*>(map["POPM"][0]);
        ASSERT_NE(popm, nullptr);
        EXPECT_EQ(FromTagLib(popm->email()), QStringLiteral("learner@example.org"));
        EXPECT_EQ(popm->rating(), 196);
        EXPECT_EQ(popm->counter(), 70000u);

        ASSERT_EQ(map["PRIV"].size(), 1u);
        auto* priv = dynamic_cast<TagLib::ID3v2::PrivateFrame*>(map["PRIV"][0]);
        ASSERT_NE(priv, nullptr);
        EXPECT_EQ(FromTagLib(priv->owner()), QStringLiteral("org.example.lernado"));
        EXPECT_EQ(FromTagLib(priv->data()), QByteArray("\x00\xff\xe0\x01 private", 12));

        // The frame is found by its description. Its field list begins with the description, so
        // back() is the value.
        auto* user = TagLib::ID3v2::UserTextIdentificationFrame::find(&tag, "poziom");
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(FromTagLib(user->fieldList().back()), QStringLiteral("A1 – początkujący"));
        ASSERT_EQ(map["WXXX"].size(), 1u);
        auto* url = dynamic_cast<TagLib::ID3v2::UserUrlLinkFrame*>(map["WXXX"][0]);
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(FromTagLib(url->description()), QStringLiteral("strona"));
        EXPECT_EQ(FromTagLib(url->url()), QStringLiteral("http://example.org/kurs"));
        ASSERT_EQ(map["WOAR"].size(), 1u);
        // For a W-frame other than WXXX, toString() returns the URL alone.
        EXPECT_EQ(FromTagLib(map["WOAR"][0]->toString()), QStringLiteral("http://example.org/artist"));
    }
}

TEST_F(FamiliesInterop, MutagenReadsWhatTheFamiliesWrite)
{
    // The test is skipped when no Python with mutagen is found, rather than failed.
    if (MutagenPython().isEmpty())
        GTEST_SKIP() << "no Python with mutagen";
    for (int major : {3, 4}) {
        SCOPED_TRACE(major);
        WriteFamilies(major);
        const QJsonObject read = MutagenRead(FFile);
        EXPECT_EQ(read["version"].toInt(), major);

        // The two comments are told apart by description. The empty value matches the plain
        // comment's empty description.
        const QJsonObject comment = MutagenFrame(read, "COMM", "desc", "opis");
        EXPECT_EQ(comment["lang"].toString(), QStringLiteral("pol"));
        EXPECT_EQ(comment["text"].toString(), CommentText);
        const QJsonObject plain = MutagenFrame(read, "COMM", "desc", "");
        EXPECT_EQ(plain["lang"].toString(), QStringLiteral("eng"));
        EXPECT_EQ(plain["text"].toString(), QStringLiteral("plain"));

        const QJsonObject lyrics = MutagenFrame(read, "USLT");
        EXPECT_EQ(lyrics["lang"].toString(), QStringLiteral("eng"));
        EXPECT_EQ(lyrics["desc"].toString(), QStringLiteral("zwrotka"));
        EXPECT_EQ(lyrics["text"].toString(), LyricsText);

        const QJsonObject picture = MutagenFrame(read, "APIC");
        EXPECT_EQ(picture["mime"].toString(), QStringLiteral("image/png"));
        EXPECT_EQ(picture["type"].toInt(), 4);
        EXPECT_EQ(picture["desc"].toString(), QStringLiteral("okładka tył"));
        // mutagen reports binary data as hex, so it is decoded before comparing with the written
        // bytes.
        EXPECT_EQ(QByteArray::fromHex(picture["data"].toString().toLatin1()), PictureBytes());

        const QJsonObject popm = MutagenFrame(read, "POPM");
        EXPECT_EQ(popm["email"].toString(), QStringLiteral("learner@example.org"));
        EXPECT_EQ(popm["rating"].toInt(), 196);
        EXPECT_EQ(popm["count"].toInt(), 70000);

        const QJsonObject priv = MutagenFrame(read, "PRIV");
        EXPECT_EQ(priv["owner"].toString(), QStringLiteral("org.example.lernado"));
        // This is the hex form of the same 12 bytes written with SetPrivateFrame, including the
        // leading zero byte.
        EXPECT_EQ(priv["data"].toString(), QStringLiteral("00ffe0012070726976617465"));

        const QJsonObject user = MutagenFrame(read, "TXXX", "desc", "poziom");
        EXPECT_EQ(user["text"].toString(), QStringLiteral("A1 – początkujący"));
        const QJsonObject url = MutagenFrame(read, "WXXX");
        EXPECT_EQ(url["desc"].toString(), QStringLiteral("strona"));
        EXPECT_EQ(url["url"].toString(), QStringLiteral("http://example.org/kurs"));
        EXPECT_EQ(MutagenFrame(read, "WOAR")["url"].toString(), QStringLiteral("http://example.org/artist"));
    }
}

TEST_F(FamiliesInterop, FamiliesReadAndChangeWhatMutagenWrites)
{
    if (MutagenPython().isEmpty())
        GTEST_SKIP() << "no Python with mutagen";
    for (const char* version : {"3", "4"}) {
        SCOPED_TRACE(version);
        // The file starts as plain audio; mutagen adds the tag.
        WriteFileBytes(FFile, AudioBytes(20));
        // The writer script is passed through -c, followed by the file and the major version as
        // arguments. Exit code 0 means mutagen saved the tag.
        ASSERT_EQ(RunProgram(MutagenPython(), {QStringLiteral("-c"), QString::fromUtf8(MutagenWriter), FFile,
                                               QString::fromLatin1(version)}),
                  0);
        TID3v2Tag tag;
        ASSERT_EQ(tag.ReadFromFile(FFile), MP3ERR_None);
        EXPECT_EQ(tag.GetExtendedComment("pol", QStringLiteral("opis")), QStringLiteral("komentarz ż"));
        // Comment() returns the frame with the empty description ("deu"), not the "pol" one with
        // description "opis".
        EXPECT_EQ(tag.Comment(), QStringLiteral("Kommentar"));
        EXPECT_EQ(tag.Lyrics(), QStringLiteral("line one\nline two"));
        QBuffer picture;
        picture.open(QIODevice::WriteOnly);
        // The picture is chosen by its description. The mime type is returned, and the image data
        // goes into the buffer.
        EXPECT_EQ(tag.GetPicture(&picture, QStringLiteral("okładka")), QByteArray("image/png"));
        QByteArray expected;
        for (int i = 0; i < 1024; ++i)
            expected += static_cast<char>(i & 0xFF);
        EXPECT_EQ(picture.data(), expected);
        EXPECT_EQ(tag.GetRating("learner@example.org"), 196);
        QBuffer data;
        data.open(QIODevice::WriteOnly);
        EXPECT_TRUE(tag.GetPrivateFrame("org.example", &data));
        EXPECT_EQ(data.data(), QByteArray("\x00\xff\xe0\x01", 4));
        EXPECT_EQ(tag.GetUserText(QStringLiteral("klucz")), QStringLiteral("wartość"));
        EXPECT_EQ(tag.GetUserDefinedURL(QStringLiteral("strona")), QByteArray("http://example.org/a"));

        // Changes through the families, read back by mutagen.
        tag.SetComment(QStringLiteral("Neu"));
        // Empty text removes the USLT frame, as the isEmpty check below shows.
        tag.SetLyrics(QString());
        // Wildcards with a null stream remove the APIC frame.
        tag.SetPicture("*", 0, QStringLiteral("*"), nullptr);
        // The "*" address changes the existing POPM frame in place; its email stays as mutagen
        // wrote it, and the rating and count become 10 and 5.
        tag.SetRatingAndCounter("*", 10, 5);
        // A null stream removes the PRIV frame of that owner.
        tag.SetPrivateFrame("org.example", nullptr);
        ASSERT_EQ(tag.WriteToFile(FFile), MP3ERR_None);
        const QJsonObject read = MutagenRead(FFile);
        EXPECT_EQ(MutagenFrame(read, "COMM", "lang", "deu")["text"].toString(), QStringLiteral("Neu"));
        EXPECT_EQ(MutagenFrame(read, "COMM", "lang", "pol")["text"].toString(),
                  QStringLiteral("komentarz ż"));
        EXPECT_TRUE(MutagenFrame(read, "USLT").isEmpty());
        EXPECT_TRUE(MutagenFrame(read, "APIC").isEmpty());
        EXPECT_TRUE(MutagenFrame(read, "PRIV").isEmpty());
        const QJsonObject popm = MutagenFrame(read, "POPM");
        EXPECT_EQ(popm["email"].toString(), QStringLiteral("learner@example.org"));
        EXPECT_EQ(popm["rating"].toInt(), 10);
        EXPECT_EQ(popm["count"].toInt(), 5);
    }
}

} // namespace
