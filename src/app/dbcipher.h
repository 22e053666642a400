#pragma once

#include <QString>
#include <cstdint>

// The byte-wise stream cipher of the course database.
struct TCryptKey {
    uint16_t Multiplier;
    uint16_t Increment;
    uint16_t Seed;
};

// The key of db.dat. As stored, read as two little-endian 32-bit words it is
// 0x41A1158C:0x91744840; the high half of the second word plays no part.
constexpr TCryptKey DatabaseKey{0x158C, 0x41A1, 0x4840};

// Both answer false and write nothing when the lengths differ; otherwise they transform exactly
// ASourceLength bytes (also none) and answer true. Decrypting with a key inverts encrypting.
bool EncryptBuffer(const void* ASource, uint32_t ASourceLength, void* ADest, TCryptKey AKey,
                   uint32_t ADestLength);
bool DecryptBuffer(const void* ASource, uint32_t ASourceLength, void* ADest, TCryptKey AKey,
                   uint32_t ADestLength);

// Transforms a whole file into another. Throws ELernadoError when a file cannot be read or
// written; answers the buffer routine's result.
bool CryptFile(const QString& ASourceFile, const QString& ADestFile, TCryptKey AKey, bool AEncrypt);
bool DecryptFile(const QString& ASourceFile, const QString& ADestFile, TCryptKey AKey);
