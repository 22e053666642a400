#pragma once

// Builders of ID3v2 bytes and MPEG audio for the tag tests.

#include "audio/ID3v2Tags.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <stdexcept>

// A result code's name, printable by the test framework.
inline std::string ErrorName(TMP3Error AError)
{
    return MP3ErrorName(AError).toStdString();
}

// "FF 00 E0" as bytes; text in quotes inside the string is taken literally: "00 'Title'".
inline QByteArray HexBytes(const char* AHex)
{
    QByteArray result;
    const QByteArray text(AHex);
    for (qsizetype i = 0; i < text.size();) {
        const char ch = text.at(i);
        if (ch == ' ') {
            ++i;
        } else if (ch == '\'') {
            const qsizetype end = text.indexOf('\'', i + 1);
            result += text.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            result += static_cast<char>(text.mid(i, 2).toUInt(nullptr, 16));
            i += 2;
        }
    }
    return result;
}

// A frame as stored: identifier, size field of the version, flags, then ABody as it is.
inline QByteArray FrameBytes(int AVersion, const QByteArray& AID, const QByteArray& ABody,
                             std::uint8_t AStatus = 0, std::uint8_t AFormat = 0)
{
    QByteArray frame = AID;
    const auto size = static_cast<std::uint32_t>(ABody.size());
    if (AVersion == 2) {
        frame += static_cast<char>(size >> 16);
        frame += static_cast<char>(size >> 8);
        frame += static_cast<char>(size);
    } else {
        for (int shift : {24, 16, 8, 0}) {
            const std::uint32_t part =
                AVersion == 4 ? (size >> (shift / 8 * 7)) & 0x7F : (size >> shift) & 0xFF;
            frame += static_cast<char>(part);
        }
        frame += static_cast<char>(AStatus);
        frame += static_cast<char>(AFormat);
    }
    return frame + ABody;
}

// A tag header declaring ABody plus APadding zero bytes, followed by them.
inline QByteArray TagBytes(int AVersion, std::uint8_t AFlags, const QByteArray& ABody, int APadding = 0)
{
    const auto size = static_cast<std::uint32_t>(ABody.size() + APadding);
    QByteArray tag("ID3", 3);
    tag += static_cast<char>(AVersion);
    tag += '\0';
    tag += static_cast<char>(AFlags);
    for (int shift : {21, 14, 7, 0})
        tag += static_cast<char>((size >> shift) & 0x7F);
    return tag + ABody + QByteArray(APadding, '\0');
}

// MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, 417 bytes each) with a pseudo-random payload,
// so a moved or cut byte shows.
inline QByteArray AudioBytes(int AFrames, std::uint32_t ASeed = 1)
{
    QByteArray audio;
    std::uint32_t state = ASeed;
    for (int f = 0; f < AFrames; ++f) {
        audio += QByteArray::fromHex("FFFB9000");
        for (int i = 4; i < 417; ++i) {
            state = state * 1103515245u + 12345u;
            audio += static_cast<char>((state >> 16) & 0xFF);
        }
    }
    return audio;
}

// Reads one frame of AVersion from the start of ABytes; AConsumed receives the bytes used.
inline std::unique_ptr<TID3v2Frame> ReadFrame(int AVersion, const QByteArray& ABytes, bool* AOk = nullptr,
                                              qint64* AConsumed = nullptr)
{
    QByteArray data = ABytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray id = buffer.read(AVersion == 2 ? 3 : 4);
    auto frame = std::make_unique<TID3v2Frame>(id, static_cast<std::uint8_t>(AVersion));
    const bool ok = frame->ReadFromStream(&buffer);
    if (AOk)
        *AOk = ok;
    if (AConsumed)
        *AConsumed = buffer.pos();
    return frame;
}

inline QByteArray WrittenFrame(TID3v2Frame& AFrame, bool AUnsynced = false)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const bool ok = AUnsynced ? AFrame.WriteUnsyncedToStream(&buffer) : AFrame.WriteToStream(&buffer);
    if (!ok)
        throw std::runtime_error("frame write failed");
    return buffer.data();
}

// A private temporary directory that also serves as the tag writer's temporary directory
// (TMPDIR) while the object lives; files of the test go into Files.
class TTagTempDir {
public:
    TTagTempDir()
    {
        if (!FDir.isValid())
            throw std::runtime_error("no temporary directory");
        FOldTmp = qgetenv("TMPDIR");
        FHadTmp = qEnvironmentVariableIsSet("TMPDIR");
        QDir(FDir.path()).mkpath(QStringLiteral("tmp"));
        QDir(FDir.path()).mkpath(QStringLiteral("files"));
        qputenv("TMPDIR", QFile::encodeName(TempPath()));
    }
    ~TTagTempDir()
    {
        if (FHadTmp)
            qputenv("TMPDIR", FOldTmp);
        else
            qunsetenv("TMPDIR");
    }
    QString TempPath() const { return FDir.path() + QStringLiteral("/tmp"); }
    QString File(const QString& AName) const { return FDir.path() + QStringLiteral("/files/") + AName; }
    // The names in the writer's temporary directory.
    QStringList TempEntries() const
    {
        return QDir(TempPath())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QTemporaryDir FDir;
    QByteArray FOldTmp;
    bool FHadTmp = false;
};
