#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// 8-bit text in Windows code pages, converted through iconv. Code page 0 stands for the system's
// 8-bit code page, which is ISO-8859-1 on this platform.
namespace CodePageConverter {

// The iconv name of a Windows code-page identifier: "CP<n>" for most, the ISO, UTF-8 and ASCII
// names for the identifiers that iconv knows only by those.
QByteArray IconvName(std::uint32_t ACodePage);

// Decodes ABytes from the code page into AText. Bytes the code page does not define become
// U+FFFD. Answers false (and leaves AText empty) when the code page is not available.
bool Decode(std::uint32_t ACodePage, const QByteArray& ABytes, QString& AText);

// Encodes AText into the code page; characters it lacks become "?". Answers false (and leaves
// ABytes empty) when the code page is not available.
bool Encode(std::uint32_t ACodePage, const QString& AText, QByteArray& ABytes);

// The system's 8-bit code page, which cannot fail.
QString DecodeSystem(const QByteArray& ABytes);
QByteArray EncodeSystem(const QString& AText);

} // namespace CodePageConverter
