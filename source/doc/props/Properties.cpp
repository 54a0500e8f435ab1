/*
 * Turns grpprls into CharDelta and ParaDelta values and combines them. apply records one Prl's
 * effect on its field, and fromGrpprl feeds a whole grpprl through apply. then stacks a later
 * delta on an earlier one, and CharDelta::applyTo resolves a delta against concrete CharProps.
 * Fields hold -1 or Toggle::Keep to mean untouched, so composing keeps the earlier value unless
 * the later delta sets one. Toggles follow their own composition table, because Flip inverts
 * whatever lies beneath instead of setting it.
 */
#include "source/doc/props/Properties.h"

#include "base/Bytes.h"

namespace tagloom::doc {

namespace {

// A shorter operand yields 0 instead of being read past, so a cut-short sprmCIstd sets istd 0, not
// -1.
std::uint16_t operandU16(const Prl& prl) {
    return prl.operand.size() >= 2 ? ReadU16(prl.operand, 0) : 0;
}

// The same rule for 4-byte operands: fewer than 4 bytes read as 0, so a short sprmPItap sets itap
// 0.
std::int32_t operandI32(const Prl& prl) {
    if (prl.operand.size() < 4) return 0;
    return ReadI32(prl.operand, 0);
}

// Any nonzero first byte counts as 1; the result is never -1, so the property is always marked as
// set.
std::int8_t flag(const Prl& prl) {
    return prl.operand[0] != 0 ? 1 : 0;
}

// Picks later unless it holds the keep value: later(3, -1, -1) is 3 and later(3, 5, -1) is 5.
template <typename T>
T later(T first, T later, T keep) {
    return later == keep ? first : later;
}

}  // namespace

Toggle ToggleFromOperand(std::uint8_t operand) {
    switch (operand) {
        case 0x00:
            return Toggle::Off;
        case 0x01:
            return Toggle::On;
        case 0x80:
            return Toggle::Keep;
        case 0x81:
            return Toggle::Flip;
        default:
            // Not a valid ToggleOperand; read it the way its high bit and low bit suggest.
            if (operand & 0x80) return (operand & 1) ? Toggle::Flip : Toggle::Keep;
            // Any other byte without the high bit, such as 0x02, reads as On.
            return Toggle::On;
    }
}

bool ApplyToggle(Toggle toggle, bool beneath) {
    switch (toggle) {
        case Toggle::Off:
            return false;
        case Toggle::On:
            return true;
        case Toggle::Flip:
            return !beneath;
        case Toggle::Keep:
            break;
    }
    // Keep leaves the value beneath unchanged.
    return beneath;
}

// Gives the single toggle equal to first followed by later: a later Keep leaves first, a later Off
// or On overrides it, and a later Flip inverts first's outcome.
Toggle ComposeToggles(Toggle first, Toggle later) {
    if (later == Toggle::Keep) return first;
    if (later != Toggle::Flip) return later;
    // Flip after Keep stays Flip, after Off gives On and after On gives Off; two Flips cancel and
    // fall through to Keep.
    switch (first) {
        case Toggle::Keep:
            return Toggle::Flip;
        case Toggle::Off:
            return Toggle::On;
        case Toggle::On:
            return Toggle::Off;
        case Toggle::Flip:
            break;
    }
    return Toggle::Keep;
}

// Kul 5 and every value above 6 map to UnderlineOther.
std::uint8_t UnderlineFromKul(std::uint8_t kul) {
    switch (kul) {
        case 0:
            return UnderlineNone;
        case 1:
            return UnderlineSingle;
        case 2:
            return UnderlineWords;
        case 3:
            return UnderlineDouble;
        case 4:
            return UnderlineDotted;
        case 6:
            return UnderlineThick;
        default:
            return UnderlineOther;
    }
}

// Each recognised sprm overwrites its field, so a later Prl for the same property replaces an
// earlier one; unrecognised sprms leave the delta as it is.
void CharDelta::apply(const Prl& prl) {
    switch (prl.sprm) {
        case sprm::CFBold:
            bold = ToggleFromOperand(prl.operand[0]);
            break;
        case sprm::CFItalic:
            italic = ToggleFromOperand(prl.operand[0]);
            break;
        case sprm::CFSmallCaps:
            smallCaps = ToggleFromOperand(prl.operand[0]);
            break;
        case sprm::CFVanish:
            vanish = ToggleFromOperand(prl.operand[0]);
            break;
        case sprm::CKul:
            underline = UnderlineFromKul(prl.operand[0]);
            break;
        case sprm::CFSpec:
            special = flag(prl);
            break;
        case sprm::CFOle2:
            ole2 = flag(prl);
            break;
        case sprm::CIstd:
            istd = operandU16(prl);
            break;
        case sprm::CFRMarkDel:
            deleted = ToggleFromOperand(prl.operand[0]);
            break;
        case sprm::CRgFtc0:
            ftc = operandU16(prl);
            break;
        case sprm::CSymbol:
            // The first two bytes hold the font and the next two the character, low byte first; a
            // shorter operand changes neither field.
            if (prl.operand.size() >= 4) {
                symbolFtc = operandU16(prl);
                symbolChar = static_cast<std::uint16_t>(prl.operand[2] | (prl.operand[3] << 8));
            }
            break;
        case sprm::CPlain:
            // Back to the paragraph style's character properties: drop what came before.
            *this = CharDelta{};
            break;
        default:
            break;
    }
}

// Starts from an all-keep delta, so an empty grpprl gives CharDelta{}.
CharDelta CharDelta::fromGrpprl(std::span<const std::uint8_t> grpprl) {
    CharDelta delta;
    ForEachPrl(grpprl, [&](const Prl& prl) { delta.apply(prl); });
    return delta;
}

// For each field the later delta wins where it sets something; toggles are composed instead of
// overridden.
CharDelta CharDelta::then(const CharDelta& next) const {
    CharDelta out;
    out.bold = ComposeToggles(bold, next.bold);
    out.italic = ComposeToggles(italic, next.italic);
    out.smallCaps = ComposeToggles(smallCaps, next.smallCaps);
    out.vanish = ComposeToggles(vanish, next.vanish);
    out.underline = later<std::int16_t>(underline, next.underline, -1);
    out.special = later<std::int8_t>(special, next.special, -1);
    out.ole2 = later<std::int8_t>(ole2, next.ole2, -1);
    out.istd = later<std::int32_t>(istd, next.istd, -1);
    out.deleted = ComposeToggles(deleted, next.deleted);
    out.ftc = later<std::int32_t>(ftc, next.ftc, -1);
    out.symbolFtc = later<std::int32_t>(symbolFtc, next.symbolFtc, -1);
    // symbolChar has no keep value of its own, so it follows symbolFtc: only a next delta that set
    // sprmCSymbol supplies the character.
    out.symbolChar = next.symbolFtc >= 0 ? next.symbolChar : symbolChar;
    return out;
}

// istd is not applied here; fields at -1 and Keep toggles leave props as they arrived.
CharProps CharDelta::applyTo(CharProps props) const {
    props.format.bold = ApplyToggle(bold, props.format.bold);
    props.format.italic = ApplyToggle(italic, props.format.italic);
    props.format.smallCaps = ApplyToggle(smallCaps, props.format.smallCaps);
    props.vanished = ApplyToggle(vanish, props.vanished);
    if (underline >= 0) props.format.underline = static_cast<std::uint8_t>(underline);
    if (special >= 0) props.special = special != 0;
    if (ole2 >= 0) props.ole2 = ole2 != 0;
    props.deleted = ApplyToggle(deleted, props.deleted);
    if (ftc >= 0) props.ftc = ftc;
    if (symbolFtc >= 0) {
        props.symbolFtc = symbolFtc;
        props.symbolChar = symbolChar;
    }
    return props;
}

void ParaDelta::apply(const Prl& prl) {
    switch (prl.sprm) {
        case sprm::PIlfo:
            ilfo = operandU16(prl);
            break;
        case sprm::PIlvl:
            // Only the low four bits of the level byte are kept, so 0x13 gives level 3.
            ilvl = static_cast<std::int8_t>(prl.operand[0] & 0x0F);
            break;
        // Outer and inner table flags share one field, so whichever comes last decides.
        case sprm::PFInTable:
        case sprm::PFInnerTableCell:
            inTable = flag(prl);
            break;
        case sprm::PFTtp:
        case sprm::PFInnerTtp:
            rowEnd = flag(prl);
            break;
        // sprmPItap sets the depth outright and discards any sprmPDtap change before it; a later
        // PDtap adds to dtap again.
        case sprm::PItap:
            itap = operandI32(prl);
            dtap = 0;
            break;
        case sprm::PDtap:
            // Changes add up: a PDtap of +1 and then one of -1 leave dtap at 0.
            dtap += operandI32(prl);
            break;
        default:
            break;
    }
}

ParaDelta ParaDelta::fromGrpprl(std::span<const std::uint8_t> grpprl) {
    ParaDelta delta;
    ForEachPrl(grpprl, [&](const Prl& prl) { delta.apply(prl); });
    return delta;
}

ParaDelta ParaDelta::then(const ParaDelta& next) const {
    ParaDelta out;
    out.ilfo = later<std::int32_t>(ilfo, next.ilfo, -1);
    out.ilvl = later<std::int8_t>(ilvl, next.ilvl, -1);
    out.inTable = later<std::int8_t>(inTable, next.inTable, -1);
    out.rowEnd = later<std::int8_t>(rowEnd, next.rowEnd, -1);
    out.itap = later<std::int32_t>(itap, next.itap, -1);
    // dtap is relative: if next sets itap, only next's own dtap counts; otherwise the two sums
    // add, so dtap 1 then dtap 2 gives 3.
    out.dtap = next.itap >= 0 ? next.dtap : dtap + next.dtap;
    return out;
}

}  // namespace tagloom::doc
