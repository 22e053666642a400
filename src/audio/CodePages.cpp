/*
 * Predefined code pages for 8-bit tag texts, grouped by script, with the system default kept
 * apart. Each entry pairs a description with a Windows code-page identifier. Its Index equals its
 * position within its own array, so every group starts again at 0.
 */
#include "audio/CodePages.h"

// Code page 0 stands for the system's 8-bit code page. The ID3v2 frame decoder skips its own
// code-page conversion when the chosen code page is 0 and decodes with the system code page
// instead.
const TCodePage SystemDefaultCodePage{QStringLiteral("System default"), 0, 0};

// 737 is the Greek DOS (OEM) code page.
const std::array<TCodePage, 2> GreekCodePages{{
    {QStringLiteral("MS Windows Greek"), 1253, 0},
    {QStringLiteral("IBM PC Greek"), 737, 1},
}};

const std::array<TCodePage, 3> CyrillicCodePages{{
    {QStringLiteral("MS Windows Cyrillic"), 1251, 0},
    {QStringLiteral("IBM PC Cyrillic"), 855, 1},
    {QStringLiteral("ISO 8859-5 Latin/Cyrillic"), 28595, 2},
}};

const std::array<TCodePage, 3> HebrewCodePages{{
    {QStringLiteral("MS Windows Hebrew"), 1255, 0},
    {QStringLiteral("Hebrew (DOS)"), 862, 1},
    {QStringLiteral("ISO 8859-8 Latin/Hebrew"), 28598, 2},
}};

const std::array<TCodePage, 3> ArabicCodePages{{
    {QStringLiteral("MS Windows Arabisch"), 1256, 0},
    {QStringLiteral("Arabisch (DOS)"), 720, 1},
    {QStringLiteral("ISO 8859-6 Latin/Arabisch"), 28596, 2},
}};

const std::array<TCodePage, 1> ThaiCodePages{{
    {QStringLiteral("MS Windows Thai"), 874, 0},
}};

const std::array<TCodePage, 2> ChineseCodePages{{
    {QStringLiteral("Traditional Chinese (Big5)"), 950, 0},
    {QStringLiteral("Simplified Chinese GBK"), 936, 1},
}};

const std::array<TCodePage, 1> KoreanCodePages{{
    {QStringLiteral("MS Korean"), 949, 0},
}};

const std::array<TCodePage, 1> JapaneseCodePages{{
    {QStringLiteral("Japanese Shift-JIS"), 932, 0},
}};
