#include "platform/CodePageConverter.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace CodePageConverter {

namespace {

const char SystemCodePage[] = "ISO-8859-1";

// One conversion descriptor for the length of one call.
class TIconv {
public:
    TIconv(const char* ATo, const char* AFrom) : FHandle(iconv_open(ATo, AFrom)) {}
    ~TIconv()
    {
        if (Valid())
            iconv_close(FHandle);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }

    // Converts all of AIn; AOnInvalid is called with the unconvertible input position and answers
    // how many input bytes to skip (at least 1) after appending its replacement to AOut.
    template <typename TOnInvalid>
    void Convert(const QByteArray& AIn, QByteArray& AOut, TOnInvalid AOnInvalid)
    {
        char* in = const_cast<char*>(AIn.constData());
        size_t inLeft = static_cast<size_t>(AIn.size());
        QByteArray buffer(static_cast<qsizetype>(inLeft * 4 + 16), Qt::Uninitialized);
        while (inLeft > 0) {
            char* out = buffer.data();
            size_t outLeft = static_cast<size_t>(buffer.size());
            const size_t result = iconv(FHandle, &in, &inLeft, &out, &outLeft);
            AOut.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(outLeft));
            if (result != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG)
                continue;
            // EILSEQ (not convertible) or EINVAL (a sequence cut short by the end of the input).
            const size_t skip = std::min(inLeft, AOnInvalid(in, inLeft, AOut));
            in += skip;
            inLeft -= skip;
            iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        }
        char* out = buffer.data();
        size_t outLeft = static_cast<size_t>(buffer.size());
        iconv(FHandle, nullptr, nullptr, &out, &outLeft);
        AOut.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(outLeft));
    }

private:
    iconv_t FHandle;
};

// Length of the UTF-8 sequence that starts with ALead, so an unconvertible character is skipped
// whole.
size_t Utf8Length(unsigned char ALead)
{
    if (ALead >= 0xF0)
        return 4;
    if (ALead >= 0xE0)
        return 3;
    if (ALead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

QByteArray IconvName(std::uint32_t ACodePage)
{
    if (ACodePage == 0)
        return SystemCodePage;
    if (ACodePage >= 28591 && ACodePage <= 28599)
        return "ISO-8859-" + QByteArray::number(ACodePage - 28590);
    if (ACodePage == 28603)
        return "ISO-8859-13";
    if (ACodePage == 28605)
        return "ISO-8859-15";
    if (ACodePage == 65001)
        return "UTF-8";
    if (ACodePage == 20127)
        return "ASCII";
    return "CP" + QByteArray::number(ACodePage);
}

bool Decode(std::uint32_t ACodePage, const QByteArray& ABytes, QString& AText)
{
    AText.clear();
    if (ACodePage == 0) {
        AText = DecodeSystem(ABytes);
        return true;
    }
    TIconv converter("UTF-8", IconvName(ACodePage).constData());
    if (!converter.Valid())
        return false;
    QByteArray utf8;
    converter.Convert(ABytes, utf8, [](const char*, size_t, QByteArray& AOut) -> size_t {
        AOut.append("\xEF\xBF\xBD");
        return 1;
    });
    AText = QString::fromUtf8(utf8);
    return true;
}

bool Encode(std::uint32_t ACodePage, const QString& AText, QByteArray& ABytes)
{
    ABytes.clear();
    if (ACodePage == 0) {
        ABytes = EncodeSystem(AText);
        return true;
    }
    TIconv converter(IconvName(ACodePage).constData(), "UTF-8");
    if (!converter.Valid())
        return false;
    converter.Convert(AText.toUtf8(), ABytes, [](const char* AIn, size_t, QByteArray& AOut) -> size_t {
        AOut.append('?');
        return Utf8Length(static_cast<unsigned char>(*AIn));
    });
    return true;
}

// ISO-8859-1 gives every byte the code point of the same value, so the system's code page needs
// no converter and cannot fail.
QString DecodeSystem(const QByteArray& ABytes)
{
    return QString::fromLatin1(ABytes);
}

QByteArray EncodeSystem(const QString& AText)
{
    QByteArray bytes(AText.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const char16_t unit = AText.at(i).unicode();
        bytes[i] = unit <= 0xFF ? static_cast<char>(unit) : '?';
    }
    return bytes;
}

} // namespace CodePageConverter
