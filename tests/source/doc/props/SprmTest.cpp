/*
 * Tests the sprm layer that later code builds character and paragraph properties on.
 * SprmOperandSize finds an operand's length from the sprm's spra bits or from its special
 * variable-length rules. ForEachPrl uses those lengths to walk a grpprl one Prl at a time.
 * CharDelta and ParaDelta collect a grpprl's effect, applyTo lays it over given properties, and
 * then stacks one delta on another as a style chain does. The test helpers PrlBytes and Cat build
 * the raw bytes: a little-endian sprm followed by its operand.
 */
#include <gtest/gtest.h>

#include "source/doc/props/Properties.h"
#include "source/doc/props/Sprm.h"
#include "support/DocBuilder.h"

namespace tagloom::doc {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::PrlBytes;

TEST(SprmOperandSize, FollowsSpraAndTheVariableLengthRules) {
    // rest holds only the bytes after the two sprm bytes, and size is the expected operand length,
    // with 0 meaning the operand does not fit in rest.
    struct Case {
        const char* what;
        std::uint16_t sprm;
        Bytes rest;
        std::size_t size;
    };
    // The spra is the sprm's top three bits, so 0x840F >> 13 = 4, 0xC63E >> 13 = 6 and 0xE0FF >>
    // 13 = 7. For spra 6 the length byte counts itself, so {4, ...} gives 1 + 4 = 5. For the 255
    // escape the count is 1 + 1 + 4 + 1 + 2*3 = 13.
    const Case cases[] = {
        {"spra 0 toggle (sprmCFBold)", 0x0835, {0x81}, 1},
        {"spra 1 byte (sprmCKul)", 0x2A3E, {3}, 1},
        {"spra 2 word (sprmCIstd)", 0x4A30, {1, 0}, 2},
        {"spra 3 long (sprmPItap)", 0x6649, {1, 0, 0, 0}, 4},
        {"spra 4 (sprmPDxaLeft)", 0x840F, {0, 0}, 2},
        {"spra 5 (sprmPDyaBefore)", 0xA413, {0, 0}, 2},
        {"spra 3 long (sprmCCv)", 0x6870, {1, 2, 3, 0}, 4},
        {"spra 7 three bytes", 0xE0FF, {1, 2, 3}, 3},
        {"spra 6 counts its length byte", 0xC63E, {4, 1, 2, 3, 4}, 5},
        {"spra 6 with nothing behind it", 0xC63E, {}, 0},
        {"sprmTDefTable: 2-byte cb, counted plus one", 0xD608, {5, 0, 1, 2, 3, 4}, 6},
        {"sprmTDefTable cut short", 0xD608, {5}, 0},
        {"sprmPChgTabs with a plain cb", 0xC615, {3, 0, 0, 0}, 4},
        // cb 255: 1 deleted tab (4 bytes), 2 added tabs (3 bytes each).
        {"sprmPChgTabs with the 255 escape", 0xC615, {255, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0}, 13},
        {"sprmPChgTabs escape cut short", 0xC615, {255, 3, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SprmOperandSize(c.sprm, c.rest), c.size) << c.what;
    }
}

// The unknown spra 6 sprm is skipped by its length byte (1 + 2 = 3 operand bytes), so the walk
// stays aligned and still reaches the spra 7 and sprmCKul entries behind it.
TEST(ForEachPrl, SkipsUnknownSprmsBySizeAndStopsAtATruncatedTail) {
    const Bytes grpprl = Cat({PrlBytes(0x0835, {1}),              // sprmCFBold
                              PrlBytes(0xC63E, {2, 0xAA, 0xBB}),  // an unknown variable-length sprm
                              PrlBytes(0xE0FF, {1, 2, 3}),        // spra 7
                              PrlBytes(0x2A3E, {3})});            // sprmCKul
    std::vector<std::uint16_t> seen;
    ForEachPrl(grpprl, [&](const Prl& p) { seen.push_back(p.sprm); });
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{0x0835, 0xC63E, 0xE0FF, 0x2A3E}));

    // sprmCIstd (0x4A30) needs a two-byte operand but only one byte follows, so the walk gives
    // back the bold Prl alone and drops the cut tail.
    const Bytes cut =
        Cat({PrlBytes(0x0835, {1}), Bytes{0x30, 0x4A, 1}});  // sprmCIstd with one of two bytes
    seen.clear();
    ForEachPrl(cut, [&](const Prl& p) { seen.push_back(p.sprm); });
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{0x0835}));

    // A single byte cannot hold even the two-byte sprm, so the callback must never run.
    const Bytes odd{0x35};
    ForEachPrl(odd, [&](const Prl&) { ADD_FAILURE() << "a single byte holds no Prl"; });
}

// Toggle operands refer to the value of the style beneath, whatever came before them in the
// same grpprl; along a style chain they compose.
TEST(CharDelta, TogglesAreRelativeToTheStyleBeneath) {
    struct Case {
        const char* what;
        bool styleBold;
        Bytes direct;
        bool bold;
    };
    const Case cases[] = {
        {"0 turns off", true, PrlBytes(0x0835, {0}), false},
        {"1 turns on", false, PrlBytes(0x0835, {1}), true},
        {"0x80 keeps a bold style", true, PrlBytes(0x0835, {0x80}), true},
        {"0x80 keeps a plain style", false, PrlBytes(0x0835, {0x80}), false},
        {"0x81 inverts a bold style", true, PrlBytes(0x0835, {0x81}), false},
        {"0x81 inverts a plain style", false, PrlBytes(0x0835, {0x81}), true},
        {"0x81 after 1 still refers to the style", false,
         Cat({PrlBytes(0x0835, {1}), PrlBytes(0x0835, {0x81})}), true},
        {"0x80 after 0 restores the style", true,
         Cat({PrlBytes(0x0835, {0}), PrlBytes(0x0835, {0x80})}), true},
        {"sprmCPlain drops what came before", false,
         Cat({PrlBytes(0x0835, {1}), PrlBytes(0x2A33, {0})}), false},
    };
    // Each case starts from a style whose only set property is bold and lays the direct grpprl
    // over it.
    for (const Case& c : cases) {
        CharProps style;
        style.format.bold = c.styleBold;
        EXPECT_EQ(CharDelta::fromGrpprl(c.direct).applyTo(style).format.bold, c.bold) << c.what;
    }

    // Chains: a base that inverts, a style on it that inverts again, and one that sets.
    const CharDelta flip = CharDelta::fromGrpprl(PrlBytes(0x0836, {0x81}));
    const CharDelta on = CharDelta::fromGrpprl(PrlBytes(0x0836, {1}));
    EXPECT_TRUE(flip.applyTo({}).format.italic);
    // Two flips stacked cancel each other. In on.then(flip) the flip inverts the on beneath it,
    // which gives off. An empty delta on top leaves the flip's result as it was.
    EXPECT_FALSE(flip.then(flip).applyTo({}).format.italic);
    EXPECT_FALSE(on.then(flip).applyTo({}).format.italic);
    EXPECT_TRUE(flip.then(CharDelta{}).applyTo({}).format.italic);
}

TEST(CharDelta, ReadsTheReportedCharacterSprms) {
    const Bytes grpprl = Cat({PrlBytes(0x083A, {1}),                         // sprmCFSmallCaps
                              PrlBytes(0x083C, {1}),                         // sprmCFVanish
                              PrlBytes(0x0855, {1}),                         // sprmCFSpec
                              PrlBytes(0x080A, {1}),                         // sprmCFOle2
                              PrlBytes(0x4A30, {0x2C, 0x01}),                // sprmCIstd 300
                              PrlBytes(0x2A3E, {3}),                         // sprmCKul double
                              PrlBytes(0x0800, {1}),                         // sprmCFRMarkDel
                              PrlBytes(0x4A4F, {0x02, 0x00}),                // sprmCRgFtc0: font 2
                              PrlBytes(0x6A09, {0x03, 0x00, 0xB0, 0xF0})});  // sprmCSymbol
    // istd comes from the little-endian word 0x2C, 0x01, so 0x012C = 300. The sprmCSymbol operand
    // gives font 3 from its first word and character 0xF0B0 from its second.
    const CharDelta delta = CharDelta::fromGrpprl(grpprl);
    EXPECT_EQ(delta.istd, 300);
    const CharProps props = delta.applyTo({});
    EXPECT_TRUE(props.deleted);
    EXPECT_EQ(props.ftc, 2);
    EXPECT_EQ(props.symbolFtc, 3);
    EXPECT_EQ(props.symbolChar, 0xF0B0);
    EXPECT_TRUE(props.format.smallCaps);
    EXPECT_TRUE(props.vanished);
    EXPECT_TRUE(props.special);
    EXPECT_TRUE(props.ole2);
    EXPECT_EQ(props.format.underline, UnderlineDouble);
}

// kul values without a matching Word number (5, and 7 and above here) all map to UnderlineOther.
TEST(UnderlineFromKul, MapsToWordsUnderlineNumbers) {
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {
        {0, UnderlineNone},   {1, UnderlineSingle}, {2, UnderlineWords}, {3, UnderlineDouble},
        {4, UnderlineDotted}, {6, UnderlineThick},  {7, UnderlineOther}, {11, UnderlineOther},
        {43, UnderlineOther}, {5, UnderlineOther}};
    for (const auto& [kul, wd] : cases) EXPECT_EQ(UnderlineFromKul(kul), wd) << int(kul);
}

TEST(ParaDelta, TableDepthAndListSprms) {
    const ParaDelta delta =
        ParaDelta::fromGrpprl(Cat({PrlBytes(0x2416, {1}),                       // sprmPFInTable
                                   PrlBytes(0x6649, {2, 0, 0, 0}),              // sprmPItap 2
                                   PrlBytes(0x664A, {0xFF, 0xFF, 0xFF, 0xFF}),  // sprmPDtap -1
                                   PrlBytes(0x244C, {1}),                       // sprmPFInnerTtp
                                   PrlBytes(0x460B, {3, 0}),                    // sprmPIlfo 3
                                   PrlBytes(0x260A, {2})}));                    // sprmPIlvl 2
    // sprmPDtap's four 0xFF bytes are read as a signed value, giving -1, and sprmPFInnerTtp sets
    // rowEnd.
    EXPECT_EQ(delta.inTable, 1);
    EXPECT_EQ(delta.itap, 2);
    EXPECT_EQ(delta.dtap, -1);
    EXPECT_EQ(delta.rowEnd, 1);
    EXPECT_EQ(delta.ilfo, 3);
    EXPECT_EQ(delta.ilvl, 2);
    // A later style that sets ilfo 0 takes the paragraph out of the base's list.
    EXPECT_EQ(delta.then(ParaDelta::fromGrpprl(PrlBytes(0x460B, {0, 0}))).ilfo, 0);
    // An empty delta on top changes nothing, so the base's ilvl 2 stays. The ilfo 0 on the line
    // above counts as a value that is set, not as an absent one.
    EXPECT_EQ(delta.then(ParaDelta{}).ilvl, 2);
}

}  // namespace
}  // namespace tagloom::doc
