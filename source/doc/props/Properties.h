// What a grpprl does to the character and paragraph properties this reader reports.
#pragma once

#include <cstdint>
#include <span>

#include "source/doc/props/Formatting.h"
#include "source/doc/props/Sprm.h"

namespace tagloom::doc {

// The effect of a toggle property's sprm on the value beneath it ([MS-DOC] ToggleOperand):
// 0 and 1 set it, 0x80 keeps the style's value, 0x81 inverts it.
enum class Toggle : std::uint8_t { Keep, Off, On, Flip };

Toggle ToggleFromOperand(std::uint8_t operand);
bool ApplyToggle(Toggle toggle, bool beneath);
// The effect of first, then later on top of it (a style on top of its base).
Toggle ComposeToggles(Toggle first, Toggle later);

// Word's underline numbers (wdUnderline) for a Kul value of sprmCKul.
std::uint8_t UnderlineFromKul(std::uint8_t kul);

// The character properties one grpprl changes, relative to what lies beneath it: within one
// grpprl the last sprm for a property wins, since every toggle operand refers to the style
// beneath, not to an earlier sprm of the same grpprl.
struct CharDelta {
    Toggle bold = Toggle::Keep;
    Toggle italic = Toggle::Keep;
    Toggle smallCaps = Toggle::Keep;
    Toggle vanish = Toggle::Keep;
    std::int16_t underline = -1;    // wdUnderline number; -1 keeps
    std::int8_t special = -1;       // fSpec; -1 keeps
    std::int8_t ole2 = -1;          // fOle2; -1 keeps
    std::int32_t istd = -1;         // sprmCIstd: the character style; -1 leaves the default
    Toggle deleted = Toggle::Keep;  // sprmCFRMarkDel
    std::int32_t ftc = -1;          // sprmCRgFtc0; -1 keeps
    std::int32_t symbolFtc = -1;    // sprmCSymbol's font; -1 keeps
    std::uint16_t symbolChar = 0;

    void apply(const Prl& prl);
    static CharDelta fromGrpprl(std::span<const std::uint8_t> grpprl);
    // This delta followed by later.
    CharDelta then(const CharDelta& later) const;
    CharProps applyTo(CharProps beneath) const;

    friend bool operator==(const CharDelta&, const CharDelta&) = default;
};

// The paragraph properties one grpprl sets; the last sprm for a property wins.
struct ParaDelta {
    std::int32_t ilfo = -1;  // sprmPIlfo; -1 keeps
    std::int8_t ilvl = -1;   // sprmPIlvl; -1 keeps
    std::int8_t inTable = -1;
    std::int8_t rowEnd = -1;  // sprmPFTtp or sprmPFInnerTtp
    std::int32_t itap = -1;   // sprmPItap; -1 keeps
    std::int32_t dtap = 0;    // sum of sprmPDtap

    void apply(const Prl& prl);
    static ParaDelta fromGrpprl(std::span<const std::uint8_t> grpprl);
    ParaDelta then(const ParaDelta& later) const;
};

}  // namespace tagloom::doc
