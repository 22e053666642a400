#pragma once

#include <QString>
#include <array>
#include <cstdint>

// A code page for 8-bit tag texts. CodePage is a Windows code-page identifier, 0 meaning the
// system's 8-bit code page; Index is the position within its group of predefined values.
struct TCodePage {
    QString Description;
    std::uint32_t CodePage = 0;
    int Index = 0;

    friend bool operator==(const TCodePage&, const TCodePage&) = default;
};

extern const TCodePage SystemDefaultCodePage;
extern const std::array<TCodePage, 2> GreekCodePages;
extern const std::array<TCodePage, 3> CyrillicCodePages;
extern const std::array<TCodePage, 3> HebrewCodePages;
extern const std::array<TCodePage, 3> ArabicCodePages;
extern const std::array<TCodePage, 1> ThaiCodePages;
extern const std::array<TCodePage, 2> ChineseCodePages;
extern const std::array<TCodePage, 1> KoreanCodePages;
extern const std::array<TCodePage, 1> JapaneseCodePages;
