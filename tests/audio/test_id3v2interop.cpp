// Interoperability of the tag container with TagLib and mutagen: each reads what the other wrote.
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
#include <textidentificationframe.h>

namespace {

// Both values hold characters outside Latin-1 (Polish letters, and an en dash in the album), so
// they come back intact only if each writer and reader agrees on a Unicode encoding.
const QString PolishTitle = QStringLiteral("Zażółć gęślą jaźń");
const QString Album = QStringLiteral("Angielski – poziom A1");

// What mutagen makes of a file: {"version": [2, 3, 0], "frames": {hash key: {field: value}}}.
const char MutagenReader[] = R"(
import sys, json
from mutagen.id3 import ID3
def conv(v):
    if isinstance(v, bytes): return v.hex()
    if isinstance(v, (list, tuple)): return [conv(x) for x in v]
    if isinstance(v, bool) or v is None: return v
    if isinstance(v, int): return int(v)
    return str(v)
t = ID3(sys.argv[1], translate=False)
frames = {k: {name: conv(value) for name, value in vars(f).items()} for k, f in t.items()}
print(json.dumps({"version": list(t.version), "size": t.size, "frames": frames}))
)";

// Tags of many kinds as mutagen writes them, in the version given.
const char MutagenWriter[] = R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, COMM, TXXX, APIC, USLT, WXXX, WOAR, POPM, PRIV
t = ID3()
t.add(TIT2(encoding=3, text="Zażółć gęślą jaźń"))
t.add(TPE1(encoding=2 if sys.argv[2] == "4" else 1, text="Wykonawca ż"))
t.add(TALB(encoding=0, text="Café"))
t.add(TRCK(encoding=0, text="7/12"))
t.add(COMM(encoding=1, lang="pol", desc="opis", text="komentarz ż"))
t.add(TXXX(encoding=0, desc="klucz", text="Gérard"))
t.add(APIC(encoding=1, mime="image/png", type=3, desc="okładka", data=bytes(range(256)) * 4))
t.add(USLT(encoding=1, lang="eng", desc="", text="line one\nline two"))
t.add(WXXX(encoding=0, desc="strona", url="http://example.org/a"))
t.add(WOAR(url="http://example.org/artist"))
t.add(POPM(email="learner@example.org", rating=196, count=12))
t.add(PRIV(owner="org.example", data=b"\x00\xff\xe0\x01"))
t.save(sys.argv[1], v2_version=int(sys.argv[2]))
)";

// Hands the reader script and the file to RunMutagenScript; the object holds "version", "size" and
// "frames" as the script prints them.
QJsonObject MutagenRead(const QString& AFile)
{
    return RunMutagenScript(MutagenReader, AFile);
}

// Follows "frames", then the frame key, then its "text" list, and returns the first entry; a
// missing frame or field gives undefined JSON values along the way, so the result is then an empty
// string.
QString MutagenText(const QJsonObject& ARead, const QString& AKey)
{
    return ARead[QStringLiteral("frames")]
        .toObject()[AKey]
        .toObject()[QStringLiteral("text")]
        .toArray()
        .at(0)
        .toString();
}

// toCString(true) asks TagLib for UTF-8, which fromUtf8 decodes, so non-Latin-1 titles compare
// equal to the QString constants.
QString FromTagLib(const TagLib::String& AText)
{
    return QString::fromUtf8(AText.toCString(true));
}

// Naming the UTF-8 type keeps TagLib from taking the bytes as Latin-1, which would garble the
// Polish letters.
TagLib::String ToTagLib(const QString& AText)
{
    return TagLib::String(AText.toUtf8().constData(), TagLib::String::UTF8);
}

// The first frame of AID as TagLib reads it.
QString TagLibFrameText(TagLib::ID3v2::Tag& ATag, const char* AID)
{
    const auto& frames = ATag.frameListMap()[AID];
    return frames.isEmpty() ? QStringLiteral("<none>") : FromTagLib(frames.front()->toString());
}

// Each test gets a fresh temporary directory and the path interop.mp3 inside it; WriteFive must
// run before either Expect...ReadsFive check, because it records the tag size those checks use to
// find the audio.
class ID3v2Interop : public ::testing::Test {
protected:
    void SetUp() override { FFile = FDir.File(QStringLiteral("interop.mp3")); }

    // Reads FFile, sets the five texts of a generated recording and writes it back.
    void WriteFive(TMP3Error AExpectedRead, const std::function<void(TID3v2Tag&)>& ABefore = {})
    {
        TID3v2Tag tag;
        // Errors are compared by name, so a mismatch prints readable enumerator names instead of
        // numbers.
        ASSERT_EQ(ErrorName(tag.ReadFromFile(FFile)), ErrorName(AExpectedRead));
        // The hook runs before the five setters, so flags and extra frames it sets are in place
        // when the tag is written.
        if (ABefore)
            ABefore(tag);
        tag.SetTitle(PolishTitle);
        tag.SetArtist(QStringLiteral("Lernado"));
        tag.SetAlbum(Album);
        tag.SetGenre(QStringLiteral("Speech"));
        tag.SetYear(QStringLiteral("2012"));
        ASSERT_EQ(ErrorName(tag.WriteToFile(FFile)), "MP3ERR_None");
        // Size() after the write covers header, frames and padding; the audio starts at this
        // offset.
        FTagSize = tag.Size();
    }

    void ExpectTagLibReadsFive(int AMajor)
    {
        // The false argument skips reading audio properties, which these checks do not need.
        TagLib::MPEG::File file(QFile::encodeName(FFile).constData(), false);
        ASSERT_TRUE(file.hasID3v2Tag());
        TagLib::ID3v2::Tag& tag = *file.ID3v2Tag();
        // The written tag must carry the version the caller expects: the one it was read with, or
        // 2.3 for a new tag.
        EXPECT_EQ(tag.header()->majorVersion(), static_cast<unsigned>(AMajor));
        EXPECT_EQ(FromTagLib(tag.title()), PolishTitle);
        EXPECT_EQ(FromTagLib(tag.artist()), QStringLiteral("Lernado"));
        EXPECT_EQ(FromTagLib(tag.album()), Album);
        EXPECT_EQ(FromTagLib(tag.genre()), QStringLiteral("Speech"));
        EXPECT_EQ(tag.year(), 2012u);
        // TagLib finds the first audio frame right behind our tag.
        EXPECT_EQ(file.firstFrameOffset(), static_cast<long>(FTagSize));
    }

    void ExpectMutagenReadsFive(int AMajor)
    {
        const QJsonObject read = MutagenRead(FFile);
        // mutagen reports the version as [2, major, minor], so index 1 is the major version.
        EXPECT_EQ(read[QStringLiteral("version")].toArray().at(1).toInt(), AMajor);
        // The size mutagen reports must equal Size(), so both readers place the end of the tag at
        // the same byte.
        EXPECT_EQ(read[QStringLiteral("size")].toInt(), static_cast<int>(FTagSize));
        EXPECT_EQ(MutagenText(read, QStringLiteral("TIT2")), PolishTitle);
        EXPECT_EQ(MutagenText(read, QStringLiteral("TPE1")), QStringLiteral("Lernado"));
        EXPECT_EQ(MutagenText(read, QStringLiteral("TALB")), Album);
        // The reader script passes translate=False, so mutagen returns the stored genre reference
        // "(101)Speech" instead of resolving it to a name.
        EXPECT_EQ(MutagenText(read, QStringLiteral("TCON")), QStringLiteral("(101)Speech"));
        // The year lives in TDRC in 2.4 and in TYER in 2.3, and SetYear is expected to choose the
        // frame that matches the version.
        EXPECT_EQ(MutagenText(read, AMajor == 4 ? QStringLiteral("TDRC") : QStringLiteral("TYER")),
                  QStringLiteral("2012"));
    }

    // Owns the scratch directory that holds the test's files.
    TTagTempDir FDir;
    QString FFile;
    // Set only by WriteFive; zero until then.
    std::uint32_t FTagSize = 0;
};

// Each row starts the file with different leading bytes, writes the same five texts and checks
// that the audio, TagLib and, when available, mutagen all agree with the result.
TEST_F(ID3v2Interop, TagLibAndMutagenReadWhatWeWrite)
{
    // Start is the file's bytes before the audio, empty for a file without a tag; Read is the
    // expected result of reading it, Major the version the written tag must have, and
    // Unsynchronised whether the tag flag is set before writing.
    struct TRow {
        const char* Name;
        QByteArray Start;
        TMP3Error Read;
        int Major;
        bool Unsynchronised;
    };
    // Each "\0" "3" pair is split so the compiler does not read "\03" as one octal escape, and the
    // explicit length 2 keeps the embedded zero byte; the 3000 bytes of padding in the second row
    // leave room for the new frames inside the old tag, the 10 bytes of the third do not.
    const TRow rows[] = {
        {"new 2.3 tag", {}, ID3ERR_NoTag, 3, false},
        {"2.3 tag in place",
         TagBytes(3, 0,
                  FrameBytes(3, "TRCK",
                             QByteArray("\0"
                                        "3",
                                        2)),
                  3000),
         MP3ERR_None, 3, false},
        {"2.4 tag",
         TagBytes(4, 0,
                  FrameBytes(4, "TRCK",
                             QByteArray("\0"
                                        "3",
                                        2)),
                  10),
         MP3ERR_None, 4, false},
        {"2.3 unsynchronised", {}, ID3ERR_NoTag, 3, true},
        {"2.4 unsynchronised",
         TagBytes(4, 0,
                  FrameBytes(4, "TRCK",
                             QByteArray("\0"
                                        "3",
                                        2))),
         MP3ERR_None, 4, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // The same audio is used in every row, and WriteFileBytes replaces the previous row's
        // file.
        const QByteArray audio = AudioBytes(40);
        WriteFileBytes(FFile, row.Start + audio);
        WriteFive(row.Read, [&](TID3v2Tag& T) {
            T.SetFlgUnsynch(row.Unsynchronised);
            // A text whose bytes need unsynchronisation.
            if (row.Unsynchronised)
                T.SetText(IDv2_CONTENTGROUPDESCRIPTION, QStringLiteral("\u00FF\u00E0\u00FF"));
        });
        // Whatever the row, the bytes after the new tag must be exactly the original audio.
        EXPECT_EQ(ReadFileBytes(FFile).mid(FTagSize), audio);
        ExpectTagLibReadsFive(row.Major);
        if (row.Unsynchronised) {
            TagLib::MPEG::File file(QFile::encodeName(FFile).constData(), false);
            // TagLib names the content group frame TIT1; getting the three characters back shows
            // it undid the unsynchronisation the writer applied.
            EXPECT_EQ(TagLibFrameText(*file.ID3v2Tag(), "TIT1"), QStringLiteral("\u00FF\u00E0\u00FF"));
        }
        // mutagen checks are optional; continue, not return, so the remaining rows still get their
        // TagLib checks.
        if (MutagenPython().isEmpty())
            continue;
        ExpectMutagenReadsFive(row.Major);
        if (row.Unsynchronised) {
            EXPECT_EQ(MutagenText(MutagenRead(FFile), QStringLiteral("TIT1")),
                      QStringLiteral("\u00FF\u00E0\u00FF"));
        }
    }
}

// TagLib writes a tag in 2.3 and in 2.4 in front of plain audio; the tag must read back field by
// field, and a following update by WriteFive must still be readable by TagLib with the audio
// untouched.
TEST_F(ID3v2Interop, WeReadWhatTagLibWrites)
{
    for (TagLib::ID3v2::Version version : {TagLib::ID3v2::v3, TagLib::ID3v2::v4}) {
        SCOPED_TRACE(static_cast<int>(version));
        const QByteArray audio = AudioBytes(30);
        WriteFileBytes(FFile, audio);
        {
            TagLib::MPEG::File file(QFile::encodeName(FFile).constData(), false);
            // The argument true makes TagLib create an ID3v2 tag, since the file holds only audio.
            TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
            tag->setTitle(ToTagLib(PolishTitle));
            tag->setArtist(ToTagLib(QStringLiteral("Café")));
            tag->setAlbum(ToTagLib(Album));
            tag->setComment(ToTagLib(QStringLiteral("komentarz")));
            tag->setYear(2012);
            tag->setTrack(7);
            // StripNone leaves any other tags alone, and the version argument chooses 2.3 or 2.4
            // for the save.
            ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version));
        }
        TID3v2Tag tag;
        ASSERT_EQ(tag.ReadFromFile(FFile), MP3ERR_None);
        // TagLib's v3 and v4 enumerators convert to 3 and 4, so they compare directly with the
        // major version read.
        EXPECT_EQ(tag.Version().Major, static_cast<int>(version));
        EXPECT_EQ(tag.Title(), PolishTitle);
        EXPECT_EQ(tag.Artist(), QStringLiteral("Café"));
        EXPECT_EQ(tag.Album(), Album);
        EXPECT_EQ(tag.Year(), QStringLiteral("2012"));
        EXPECT_EQ(tag.Track(), QStringLiteral("7"));
        // The comment has no plain getter here, so the COMM frame is looked up by identifier and
        // read through GetCommentsLyrics.
        const auto comment = std::find_if(tag.Frames().begin(), tag.Frames().end(),
                                          [](const auto& F) { return F->FrameIDString() == "COMM"; });
        ASSERT_NE(comment, tag.Frames().end());
        QByteArray language;
        QString description;
        EXPECT_EQ((*comment)->GetCommentsLyrics(language, description), QStringLiteral("komentarz"));
        // The tag TagLib wrote, padding included, ends at Size(); everything after it is the
        // untouched audio.
        EXPECT_EQ(ReadFileBytes(FFile).mid(tag.Size()), audio);

        // And TagLib reads our update of its tag.
        WriteFive(MP3ERR_None);
        ExpectTagLibReadsFive(static_cast<int>(version));
        EXPECT_EQ(ReadFileBytes(FFile).mid(FTagSize), audio);
    }
}

// mutagen writes twelve frames of many kinds in 2.3 and 2.4 with mixed text encodings; each must
// be read with its fields intact, and after WriteFive every frame it did not touch must look
// unchanged to mutagen.
TEST_F(ID3v2Interop, WeReadWhatMutagenWritesAndKeepItsFrames)
{
    if (MutagenPython().isEmpty())
        GTEST_SKIP() << "no Python with mutagen";
    // The version is passed to the script as text and becomes its v2_version argument.
    for (const char* version : {"3", "4"}) {
        SCOPED_TRACE(version);
        const QByteArray audio = AudioBytes(30);
        WriteFileBytes(FFile, audio);
        // The script takes the file as argv[1] and the version as argv[2]; exit code 0 means
        // mutagen saved the tag.
        ASSERT_EQ(RunProgram(MutagenPython(), {QStringLiteral("-c"), QString::fromUtf8(MutagenWriter), FFile,
                                               QString::fromLatin1(version)}),
                  0);
        // Snapshot of all frames as mutagen sees them, compared with the state after our update at
        // the end.
        const QJsonObject before = MutagenRead(FFile);

        TID3v2Tag tag;
        ASSERT_EQ(tag.ReadFromFile(FFile), MP3ERR_None);
        EXPECT_EQ(tag.Version().Major, QByteArray(version).toInt());
        EXPECT_EQ(tag.Title(), PolishTitle);
        EXPECT_EQ(tag.Artist(), QStringLiteral("Wykonawca ż"));
        EXPECT_EQ(tag.Album(), QStringLiteral("Café"));
        EXPECT_EQ(tag.Track(), QStringLiteral("7/12"));
        EXPECT_EQ(ReadFileBytes(FFile).mid(tag.Size()), audio);
        // Both must agree on where the tag ends; toInteger keeps the comparison in 64 bits.
        EXPECT_EQ(qint64(tag.Size()), before[QStringLiteral("size")].toInteger());
        QString description;
        QByteArray bytes;
        // bytes and description are reused as out-parameters by every getter, so each branch
        // checks them right after its own call.
        for (const auto& frame : tag.Frames()) {
            const QByteArray id = frame->FrameIDString();
            SCOPED_TRACE(id.constData());
            if (id == "COMM") {
                // The comment's language code comes back in bytes.
                EXPECT_EQ(frame->GetCommentsLyrics(bytes, description), QStringLiteral("komentarz ż"));
                EXPECT_EQ(bytes, QByteArray("pol"));
                EXPECT_EQ(description, QStringLiteral("opis"));
            } else if (id == "TXXX") {
                EXPECT_EQ(frame->GetUserText(description), QStringLiteral("Gérard"));
                EXPECT_EQ(description, QStringLiteral("klucz"));
            } else if (id == "APIC") {
                // The picture type is an out-parameter, and the picture data is written into the
                // buffer opened for writing.
                std::uint8_t type = 0;
                QBuffer picture;
                picture.open(QIODevice::WriteOnly);
                EXPECT_TRUE(frame->GetPicture(bytes, type, description, &picture));
                EXPECT_EQ(bytes, QByteArray("image/png"));
                EXPECT_EQ(type, 3);
                EXPECT_EQ(description, QStringLiteral("okładka"));
                // The script stored bytes 0 to 255 four times, 1024 in all; i & 0xFF rebuilds that
                // sequence, e.g. i = 256 gives 0 again.
                QByteArray expected;
                for (int i = 0; i < 1024; ++i)
                    expected += static_cast<char>(i & 0xFF);
                EXPECT_EQ(picture.data(), expected);
            } else if (id == "USLT") {
                // The newline inside the lyrics must survive.
                EXPECT_EQ(frame->GetCommentsLyrics(bytes, description), QStringLiteral("line one\nline two"));
            } else if (id == "WXXX") {
                // The URL comes back as bytes, the description as text.
                EXPECT_EQ(frame->GetUserdefinedURL(description), QByteArray("http://example.org/a"));
                EXPECT_EQ(description, QStringLiteral("strona"));
            } else if (id == "WOAR") {
                EXPECT_EQ(frame->FrameType(), FT_URLFrame);
                // mutagen ends the URL with a zero byte, which the URL getter keeps.
                EXPECT_EQ(frame->GetURL(), QByteArray("http://example.org/artist\0", 26));
            } else if (id == "POPM") {
                // The rating is returned, and the owner text comes back in bytes.
                EXPECT_EQ(frame->GetRating(bytes), 196);
                EXPECT_EQ(bytes, QByteArray("learner@example.org"));
                // mutagen stores the counter in as few bytes as it needs, so only a 4-byte one counts.
                EXPECT_EQ(frame->GetPersonalPlayCounter(bytes), frame->DataSize() == 19 + 6 ? 12u : 0u);
            } else if (id == "PRIV") {
                QBuffer data;
                data.open(QIODevice::WriteOnly);
                EXPECT_TRUE(frame->GetPrivateFrame(bytes, &data));
                EXPECT_EQ(bytes, QByteArray("org.example"));
                // The private data, zero and FF bytes included, must come through unchanged.
                EXPECT_EQ(data.data(), QByteArray("\x00\xff\xe0\x01", 4));
            }
        }
        // The script adds twelve frames, and the reader must keep all of them, none dropped or
        // split.
        EXPECT_EQ(tag.Frames().size(), 12u);

        // Our update leaves every other frame as mutagen reads it.
        WriteFive(MP3ERR_None);
        EXPECT_EQ(ReadFileBytes(FFile).mid(FTagSize), audio);
        // Checks the five texts, that the version was kept, and that the sizes agree.
        ExpectMutagenReadsFive(QByteArray(version).toInt());
        // Frames that WriteFive sets are removed from both snapshots; removing a key that one
        // version lacks (TYER or TDRC) has no effect.
        QJsonObject others = before[QStringLiteral("frames")].toObject();
        QJsonObject after = MutagenRead(FFile)[QStringLiteral("frames")].toObject();
        for (const char* changed : {"TIT2", "TPE1", "TALB", "TCON", "TYER", "TDRC"}) {
            others.remove(QString::fromLatin1(changed));
            after.remove(QString::fromLatin1(changed));
        }
        // QJsonObject keeps its keys sorted, so the JSON texts match whatever order the frames
        // were written in.
        EXPECT_EQ(QJsonDocument(after).toJson(), QJsonDocument(others).toJson());
    }
}

// A hand-made 2.2 tag with a TRK frame and 4 bytes of padding must stay 2.2 after WriteFive, and
// both libraries must read the new texts and the old track.
TEST_F(ID3v2Interop, VersionTwoPointTwo)
{
    // TagLib and mutagen read 2.2 but cannot write it; the tag is built here.
    const QByteArray audio = AudioBytes(10);
    WriteFileBytes(FFile, TagBytes(2, 0,
                                   FrameBytes(2, "TRK",
                                              QByteArray("\0"
                                                         "5",
                                                         2)),
                                   4) +
                              audio);
    // With only 4 bytes of padding the new texts cannot fit, so this is a rewrite that must keep
    // the TRK frame.
    WriteFive(MP3ERR_None);
    EXPECT_EQ(ReadFileBytes(FFile).mid(FTagSize), audio);
    TagLib::MPEG::File file(QFile::encodeName(FFile).constData(), false);
    ASSERT_TRUE(file.hasID3v2Tag());
    EXPECT_EQ(file.ID3v2Tag()->header()->majorVersion(), 2u);
    EXPECT_EQ(FromTagLib(file.ID3v2Tag()->title()), PolishTitle);
    EXPECT_EQ(FromTagLib(file.ID3v2Tag()->album()), Album);
    EXPECT_EQ(file.ID3v2Tag()->year(), 2012u);
    // Track 5 comes from the TRK frame that was in the file before the update.
    EXPECT_EQ(file.ID3v2Tag()->track(), 5u);
    if (MutagenPython().isEmpty())
        return;
    const QJsonObject read = MutagenRead(FFile);
    EXPECT_EQ(read[QStringLiteral("version")].toArray().at(1).toInt(), 2);
    // mutagen names 2.2 frames by their 2.3 identifiers.
    EXPECT_EQ(MutagenText(read, QStringLiteral("TIT2")), PolishTitle);
    // The kept 2.2 track frame shows up under its 2.3 name as well.
    EXPECT_EQ(MutagenText(read, QStringLiteral("TRCK")), QStringLiteral("5"));
    EXPECT_EQ(MutagenText(read, QStringLiteral("TYER")), QStringLiteral("2012"));
}

} // namespace
