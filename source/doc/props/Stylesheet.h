// The stylesheet of a Word 97-2003 document ([MS-DOC] 2.9.271 STSH): names, kinds, bases, UPXs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "source/doc/props/Properties.h"

namespace tagloom::doc {

inline constexpr std::uint16_t kIstdNil = 0x0FFF;  // istdBase of a style without a base
inline constexpr std::uint16_t kStiUser = 0x0FFE;  // sti of a style the user defined
inline constexpr std::uint8_t kStkParagraph = 1;   // [MS-DOC] StdfBase.stk
inline constexpr std::uint8_t kStkCharacter = 2;
inline constexpr std::uint8_t kStkTable = 3;
inline constexpr std::uint8_t kStkNumbering = 4;

// One STD, reduced to what the readers use, with the paragraph properties of the Word version
// (ParaDelta, or Word 6's). The deltas are the style's own UPXs, not yet combined with its base.
template <typename Para>
struct BasicStyle {
    bool defined = false;  // false for an empty slot (LPStd.cbStd 0)
    std::string name;      // UTF-8, as stored
    std::uint16_t sti = kStiUser;
    std::uint8_t stk = 0;  // Word 6 calls it sgc, with the same values for paragraph and character
    std::uint16_t istdBase = kIstdNil;
    Para paragraph;       // UpxPapx of paragraph, table and numbering styles
    CharDelta character;  // UpxChpx of paragraph, table and character styles
};

using Style = BasicStyle<ParaDelta>;

// Reads the STSH at [fc, fc + lcb) of the table stream: one entry per istd. An lcb of 0 gives
// no styles. Throws SourceError(displayName, ...) when the stylesheet or one of its styles
// reaches beyond its bounds.
std::vector<Style> ReadStylesheet(std::span<const std::uint8_t> table, std::uint32_t fc,
                                  std::uint32_t lcb, const std::string& displayName);

}  // namespace tagloom::doc
