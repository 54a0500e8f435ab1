#include "source/doc/word6/CodePage.h"

#include <utility>

namespace tagloom::doc::word6 {

namespace {

struct Table {
    int codePage;
    UpperHalf upper;
};

constexpr Table kTables[] = {
#include "source/doc/word6/CodePageTables.inc"
};

}  // namespace

const UpperHalf* CodePageTable(int codePage) {
    for (const Table& table : kTables)
        if (table.codePage == codePage) return &table.upper;
    return nullptr;
}

int CodePageOfLanguage(std::uint16_t lid) {
    // The primary language is the low 10 bits ([MS-LCID]).
    switch (lid & 0x03FF) {
        case 0x05:  // Czech
        case 0x0E:  // Hungarian
        case 0x15:  // Polish
        case 0x18:  // Romanian
        case 0x1B:  // Slovak
        case 0x1C:  // Albanian
        case 0x24:  // Slovenian
            return 1250;
        case 0x1A:  // Croatian, Serbian (Latin) and Serbian (Cyrillic)
            return lid == 0x0C1A ? 1251 : 1250;
        case 0x02:  // Bulgarian
        case 0x19:  // Russian
        case 0x22:  // Ukrainian
        case 0x23:  // Belarusian
        case 0x2F:  // Macedonian
            return 1251;
        case 0x08:  // Greek
            return 1253;
        case 0x1F:  // Turkish
            return 1254;
        case 0x0D:  // Hebrew
            return 1255;
        case 0x01:  // Arabic
        case 0x20:  // Urdu
        case 0x29:  // Farsi
            return 1256;
        case 0x25:  // Estonian
        case 0x26:  // Latvian
        case 0x27:  // Lithuanian
            return 1257;
        case 0x2A:  // Vietnamese
            return 1258;
        case 0x1E:  // Thai
            return 874;
        case 0x04:  // Chinese
        case 0x11:  // Japanese
        case 0x12:  // Korean
            return 0;
        default:
            return 1252;
    }
}

int CodePageOfCharset(std::uint8_t chs) {
    switch (chs) {
        case 77:  // MAC_CHARSET
            return 10000;
        case 161:  // GREEK_CHARSET
            return 1253;
        case 162:  // TURKISH_CHARSET
            return 1254;
        case 163:  // VIETNAMESE_CHARSET
            return 1258;
        case 177:  // HEBREW_CHARSET
            return 1255;
        case 178:  // ARABIC_CHARSET
            return 1256;
        case 186:  // BALTIC_CHARSET
            return 1257;
        case 204:  // RUSSIAN_CHARSET
            return 1251;
        case 222:  // THAI_CHARSET
            return 874;
        case 238:  // EASTEUROPE_CHARSET
            return 1250;
        default:
            return 0;
    }
}

}  // namespace tagloom::doc::word6
