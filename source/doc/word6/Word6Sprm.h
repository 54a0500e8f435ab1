// The property modifiers of Word 6.0 and Word 95: one-byte sprm codes whose operand sizes come from
// a fixed table, not from the code itself as in Word 97.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "source/doc/props/Properties.h"
#include "source/doc/props/Sprm.h"

namespace tagloom::doc::word6 {

namespace sprm6 {
inline constexpr std::uint8_t PIstd = 2;
inline constexpr std::uint8_t PAnld = 12;
inline constexpr std::uint8_t PNLvlAnm = 13;
inline constexpr std::uint8_t PChgTabs = 23;
inline constexpr std::uint8_t PFInTable = 24;
inline constexpr std::uint8_t PFTtp = 25;
inline constexpr std::uint8_t CFRMark = 66;  // inserted text under revision marks
inline constexpr std::uint8_t CFStrikeRM = 65;
inline constexpr std::uint8_t CSymbol = 74;
inline constexpr std::uint8_t CFOle2 = 75;
inline constexpr std::uint8_t CIstd = 80;
inline constexpr std::uint8_t CPlain = 83;
inline constexpr std::uint8_t CFBold = 85;
inline constexpr std::uint8_t CFItalic = 86;
inline constexpr std::uint8_t CFSmallCaps = 90;
inline constexpr std::uint8_t CFVanish = 92;
inline constexpr std::uint8_t CFtc = 93;
inline constexpr std::uint8_t CKul = 94;
inline constexpr std::uint8_t CFSpec = 117;
inline constexpr std::uint8_t TDefTable10 = 188;
inline constexpr std::uint8_t TDefTable = 190;
}  // namespace sprm6

// Size of the operand behind a sprm, its length byte(s) included, given the bytes after the sprm;
// nullopt for a code Word 6 does not define (a grpprl cannot be walked past it) or when the bytes
// are too short to tell a variable operand's size.
std::optional<std::size_t> OperandSize(std::uint8_t sprm, std::span<const std::uint8_t> rest);

using Prl6 = BasicPrl<std::uint8_t>;

// Calls visit(const Prl6&) for each sprm of grpprl in order; a sprm cut short or unknown ends the
// walk (Word pads some grpprls with zero bytes).
template <typename Visit>
void ForEachPrl6(std::span<const std::uint8_t> grpprl, Visit&& visit) {
    WalkGrpprl<std::uint8_t>(grpprl, OperandSize, std::forward<Visit>(visit));
}

// The character properties a Word 6 grpprl changes, as the Word 97 reader keeps them: sprmCFtc
// gives the font as sprmCRgFtc0 does, sprmCSymbol the font and the one-byte character shown.
CharDelta CharDeltaOf(std::span<const std::uint8_t> grpprl);

// The paragraph properties a Word 6 grpprl sets; -1 keeps the value beneath.
struct ParaDelta6 {
    std::int32_t istd = -1;     // sprmPIstd (in a Prm)
    std::int16_t nLvlAnm = -1;  // sprmPNLvlAnm: 0 none, 1-9 outline level, 10 numbered, 11 bullets
    std::int16_t anldNfc = -1;  // ANLD.nfc of sprmPAnld
    std::int8_t inTable = -1;
    std::int8_t rowEnd = -1;

    static ParaDelta6 fromGrpprl(std::span<const std::uint8_t> grpprl);
    ParaDelta6 then(const ParaDelta6& later) const;
};

}  // namespace tagloom::doc::word6
