/*
 * Applies the course database's byte-wise stream cipher to buffers and whole files. Encryption and
 * decryption share one template loop, and the file routines read a whole file, transform it in
 * memory and write the result.
 */
#include "app/dbcipher.h"

#include "platform/SafeFile.h"

#include <QByteArray>

namespace {

// One loop for both directions: the feedback byte is always the plain byte, which is the input
// when encrypting and the output when decrypting.
template <bool AEncrypt>
bool Transform(const void* ASource, uint32_t ASourceLength, void* ADest, TCryptKey AKey, uint32_t ADestLength)
{
    if (ASourceLength != ADestLength)
        return false;
    const auto* source = static_cast<const uint8_t*>(ASource);
    auto* dest = static_cast<uint8_t*>(ADest);
    uint16_t state = AKey.Seed;
    for (uint32_t i = 0; i < ASourceLength; ++i) {
        const uint8_t in = source[i];
        // The high byte of the 16-bit state masks each byte. E.g. with state 0x0102 and input 0x10
        // the output is 0x11; when encrypting, the next state is 0x12 (0x10 + 0x02) times
        // Multiplier plus Increment, kept to 16 bits.
        const uint8_t out = in ^ static_cast<uint8_t>(state >> 8);
        dest[i] = out;
        const uint8_t plain = AEncrypt ? in : out;
        // Adding the low byte and truncating to 8 bits keeps t within 0-255 before it is
        // multiplied.
        const uint16_t t = static_cast<uint8_t>(plain + (state & 0xFF));
        state = static_cast<uint16_t>(t * AKey.Multiplier + AKey.Increment);
    }
    return true;
}

} // namespace

bool EncryptBuffer(const void* ASource, uint32_t ASourceLength, void* ADest, TCryptKey AKey,
                   uint32_t ADestLength)
{
    return Transform<true>(ASource, ASourceLength, ADest, AKey, ADestLength);
}

bool DecryptBuffer(const void* ASource, uint32_t ASourceLength, void* ADest, TCryptKey AKey,
                   uint32_t ADestLength)
{
    return Transform<false>(ASource, ASourceLength, ADest, AKey, ADestLength);
}

bool CryptFile(const QString& ASourceFile, const QString& ADestFile, TCryptKey AKey, bool AEncrypt)
{
    const QByteArray source = SafeFile::ReadWhole(ASourceFile);
    QByteArray dest(source.size(), Qt::Uninitialized);
    const auto length = static_cast<uint32_t>(source.size());
    const bool result = AEncrypt ? EncryptBuffer(source.constData(), length, dest.data(), AKey, length)
                                 : DecryptBuffer(source.constData(), length, dest.data(), AKey, length);
    SafeFile::WriteWhole(ADestFile, dest);
    return result;
}

bool DecryptFile(const QString& ASourceFile, const QString& ADestFile, TCryptKey AKey)
{
    return CryptFile(ASourceFile, ADestFile, AKey, false);
}
