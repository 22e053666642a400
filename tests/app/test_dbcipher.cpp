/*
 * Checks the byte cipher used for the course database. Encrypt and Decrypt wrap EncryptBuffer and
 * DecryptBuffer. Those take the source, its length, the destination, the key and the destination
 * length, and return false when the two lengths differ. The tests pin the stored key, compare
 * fixed known outputs, round-trip random data under random keys, show that one changed byte
 * disturbs the bytes after it, and round-trip a whole workbook file with CryptFile and
 * DecryptFile.
 */
#include "app/dbcipher.h"
#include "platform/LernadoError.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

// The output buffer has the input's size, and that length is passed as both source and destination
// length. EXPECT_TRUE is used because GoogleTest allows fatal ASSERT macros only in functions
// returning void.
QByteArray Encrypt(const QByteArray& APlain, TCryptKey AKey = DatabaseKey)
{
    QByteArray out(APlain.size(), '\0');
    const auto n = static_cast<uint32_t>(APlain.size());
    EXPECT_TRUE(EncryptBuffer(APlain.constData(), n, out.data(), AKey, n));
    return out;
}

QByteArray Decrypt(const QByteArray& ACipher, TCryptKey AKey = DatabaseKey)
{
    QByteArray out(ACipher.size(), '\0');
    const auto n = static_cast<uint32_t>(ACipher.size());
    EXPECT_TRUE(DecryptBuffer(ACipher.constData(), n, out.data(), AKey, n));
    return out;
}

} // namespace

TEST(DbCipher, KeyIsTheStoredConstant)
{
    // Stored as three little-endian words and two more bytes: 0x41A1158C:0x91744840.
    EXPECT_EQ(DatabaseKey.Multiplier, 0x158C);
    EXPECT_EQ(DatabaseKey.Increment, 0x41A1);
    EXPECT_EQ(DatabaseKey.Seed, 0x4840);
}

TEST(DbCipher, KnownAnswers)
{
    // Worked out by hand-written reference code of the state update, independent of ours.
    struct TCase {
        QByteArray Plain;
        QByteArray Cipher;
    };
    const TCase cases[] = {
        {QByteArray("Lernado"), QByteArray::fromHex("046f93e965b3ed")},
        {QByteArray(8, '\0'), QByteArray::fromHex("48a4ced1638c8c8c")},
        // The signature of an Excel 97 compound file, the first bytes of every workbook.
        {QByteArray::fromHex("d0cf11e0a1b11ae1"), QByteArray::fromHex("98555a7f24f89c0e")},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Encrypt(c.Plain).toHex(), c.Cipher.toHex());
        EXPECT_EQ(Decrypt(c.Cipher).toHex(), c.Plain.toHex());
    }
}

TEST(DbCipher, DecryptInvertsEncryptForAnyBytesAndKeys)
{
    // A fixed seed makes every run draw the same data. Lengths from 0 to 4999 include the empty
    // buffer, and all three key fields are random.
    std::mt19937 random(12345);
    for (int round = 0; round < 50; ++round) {
        QByteArray plain(static_cast<qsizetype>(random() % 5000), '\0');
        for (char& c : plain)
            c = static_cast<char>(random());
        const TCryptKey key{static_cast<uint16_t>(random()), static_cast<uint16_t>(random()),
                            static_cast<uint16_t>(random())};
        const QByteArray cipher = Encrypt(plain, key);
        ASSERT_EQ(cipher.size(), plain.size());
        ASSERT_EQ(Decrypt(cipher, key), plain) << "round " << round;
    }
}

// Zero length against zero returns true and leaves dest alone. Length 3 against 4 or 2 returns
// false with no byte written.
TEST(DbCipher, EmptyBufferIsTrueAndDifferentLengthsAreFalse)
{
    char dest[4] = {'a', 'b', 'c', 'd'};
    EXPECT_TRUE(EncryptBuffer("", 0, dest, DatabaseKey, 0));
    EXPECT_TRUE(DecryptBuffer("", 0, dest, DatabaseKey, 0));
    EXPECT_EQ(std::string(dest, 4), "abcd");

    EXPECT_FALSE(EncryptBuffer("xyz", 3, dest, DatabaseKey, 4));
    EXPECT_FALSE(DecryptBuffer("xyz", 3, dest, DatabaseKey, 2));
    EXPECT_EQ(std::string(dest, 4), "abcd") << "nothing is written when the lengths differ";
}

TEST(DbCipher, DamagedByteDisturbsTheFollowingBytes)
{
    QByteArray plain(4000, '\0');
    for (int i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>((i * 7919) >> 3);
    QByteArray cipher = Encrypt(plain);
    const int at = 1000;
    // Flipping cipher byte 1000 must leave bytes 0 to 999 intact, change byte 1000, and change
    // more than 5 of the 19 bytes from 1001 to 1019.
    cipher[at] = static_cast<char>(cipher[at] ^ 0x5A);
    const QByteArray decoded = Decrypt(cipher);

    EXPECT_EQ(decoded.left(at), plain.left(at)) << "bytes before the damage are intact";
    EXPECT_NE(decoded[at], plain[at]);
    // The state falls back into step after a while, so only the bytes right after must differ.
    int changed = 0;
    for (int i = at + 1; i < at + 20; ++i)
        changed += decoded[i] != plain[i];
    EXPECT_GT(changed, 5);
}

TEST(DbCipher, CryptFileRoundTripsAndReportsMissingSource)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.xls"), coded = dir.filePath("db.dat"),
                  back = dir.filePath("back.xls");
    const QByteArray content = ReadFileBytes(TestDataDir() + "/workbooks/course_v2.xls");
    WriteFileBytes(plain, content);

    // The coded file must equal Encrypt of the whole content, so the file is ciphered as one
    // buffer from its first byte. A missing source throws ELernadoError and leaves back.xls with
    // its earlier content.
    EXPECT_TRUE(CryptFile(plain, coded, DatabaseKey, true));
    EXPECT_EQ(ReadFileBytes(coded), Encrypt(content));
    EXPECT_TRUE(DecryptFile(coded, back, DatabaseKey));
    EXPECT_EQ(ReadFileBytes(back), content);

    EXPECT_THROW(DecryptFile(dir.filePath("missing.dat"), back, DatabaseKey), ELernadoError);
    EXPECT_EQ(ReadFileBytes(back), content) << "a failed read leaves the destination alone";
}
