#include <gtest/gtest.h>

#include "source/SourceError.h"
#include "source/doc/props/Formatting.h"
#include "support/DocBuilder.h"

namespace tagloom::doc {
namespace {

using namespace testing;

constexpr std::uint16_t kHeading = 1, kStrong = 11, kEmphasis = 12;

// Normal; Heading 1 (bold by inverting Normal, in list 1 through its style); Quote (italic);
// Default Paragraph Font; Strong (bold); Emphasis (inverts italic).
std::vector<StyleSpec> sampleStyles() {
    std::vector<StyleSpec> styles(13);
    for (auto& s : styles) s.empty = true;
    styles[0] = {u"Normal", 1, 0x0FFF, 0};
    styles[kHeading] = {u"heading 1",
                        1,
                        0,
                        1,
                        Cat({PrlBytes(0x460B, {1, 0}), PrlBytes(0x260A, {0})}),
                        PrlBytes(0x0835, {0x81})};
    styles[2] = {u"Quote", 1, 0, 0x0FFE, {}, PrlBytes(0x0836, {1})};
    styles[10] = {u"Default Paragraph Font", 2, 0x0FFF, 65};
    styles[kStrong] = {u"Strong", 2, 10, 87, {}, PrlBytes(0x0835, {1})};
    styles[kEmphasis] = {u"Emphasis", 2, 10, 88, {}, PrlBytes(0x0836, {0x81})};
    return styles;
}

DocStreams sampleDocument() {
    DocStreams doc;
    doc.setStylesheet(BuildStsh(sampleStyles()));
    std::array<std::uint8_t, 9> numbered{}, bullets{}, mixed{};
    bullets.fill(23);
    mixed[0] = 23;
    AppendLists(doc.table, doc.fib,
                {{100, false, numbered}, {200, true, bullets}, {300, false, mixed}},
                {{100, {}}, {200, {}}, {999, {}}, {100, {{1, 23}}}});
    doc.setBinTable(
        false, {BuildChpxFkp(
                    {{1000, 1010, {}},
                     {1010, 1020, PrlBytes(0x0835, {1})},
                     {1020, 1030, PrlBytes(0x0835, {0x81})},
                     {1030, 1040, PrlBytes(0x4A30, {kStrong, 0})},
                     {1040, 1050, Cat({PrlBytes(0x4A30, {kStrong, 0}), PrlBytes(0x0835, {0x81})})},
                     {1050, 1060, Cat({PrlBytes(0x2A3E, {3}), PrlBytes(0x083A, {1})})},
                     {1060, 1070, PrlBytes(0x0855, {1})}}),
                // a page that leaves a gap in front of it
                BuildChpxFkp({{1080, 1090, PrlBytes(0x4A30, {kEmphasis, 0})},
                              {1090, 1100, PrlBytes(0x0835, {1})}})});
    doc.setBinTable(
        true,
        {BuildPapxFkp({{1000, 1030, 0},
                       {1030, 1050, kHeading},
                       {1050, 1060, kHeading, PrlBytes(0x460B, {0, 0})},
                       {1060, 1070, 0, Cat({PrlBytes(0x460B, {2, 0}), PrlBytes(0x260A, {5})})},
                       {1070, 1080, 0, PrlBytes(0x460B, {3, 0})},
                       {1080, 1090, 0, PrlBytes(0x460B, {9, 0})},
                       {1090, 1100, 0, Cat({PrlBytes(0x460B, {4, 0}), PrlBytes(0x260A, {1})})},
                       {1100, 1110, 2, Cat({PrlBytes(0x460B, {1, 0}), PrlBytes(0x260A, {1})})}}),
         BuildPapxFkp({{1110, 1120, 0, Cat({PrlBytes(0x2416, {1}), PrlBytes(0x2417, {1})})},
                       {1120, 1130, 0, Cat({PrlBytes(0x2416, {1}), PrlBytes(0x6649, {2, 0, 0, 0})}),
                        false, true},
                       {1130, 1140, 0, {}, true},
                       {1140, 1150, 2, PrlBytes(0x2416, {0}), false, true}})});
    return doc;
}

std::string describe(const std::vector<CharRun>& runs) {
    std::string out;
    for (const CharRun& r : runs) {
        out += std::to_string(r.fcStart) + "-" + std::to_string(r.fcEnd);
        if (r.props.format.bold) out += " b";
        if (r.props.format.italic) out += " i";
        if (r.props.format.smallCaps) out += " sc";
        if (r.props.format.underline) out += " ul" + std::to_string(r.props.format.underline);
        if (r.props.special) out += " spec";
        if (r.props.vanished) out += " hidden";
        if (r.props.ole2) out += " ole";
        out += "; ";
    }
    return out;
}

TEST(FormattingCharRuns, ResolvesParagraphStyleCharacterStyleAndDirectFormatting) {
    const DocStreams doc = sampleDocument();
    const Formatting f(doc.fib, doc.wordDocument, doc.table, "sample.doc");
    struct Case {
        std::uint32_t from, to;
        std::uint16_t istd;
        const char* runs;
    };
    const Case cases[] = {
        // Normal: 0x81 inverts plain, Strong sets bold (equal neighbours merge), Strong with
        // 0x81 inverts Strong's bold; the gap 1070-1080 has the style's format; Emphasis inverts.
        {1000, 1100, 0,
         "1000-1010; 1010-1040 b; 1040-1050; 1050-1060 sc ul3; 1060-1070 spec; 1070-1080; "
         "1080-1090 i; 1090-1100 b; "},
        // Heading 1 is bold: 0x81 now clears it, Strong keeps it on, Strong with 0x81 clears it.
        {1000, 1100, kHeading,
         "1000-1020 b; 1020-1030; 1030-1040 b; 1040-1050; 1050-1060 b sc ul3; 1060-1070 b spec; "
         "1070-1080 b; 1080-1090 b i; 1090-1100 b; "},
        {1000, 1100, 2,
         "1000-1010 i; 1010-1040 b i; 1040-1050 i; 1050-1060 i sc ul3; 1060-1070 i spec; "
         "1070-1080 i; 1080-1090; 1090-1100 b i; "},
        // Clipped to the range asked for; ranges before, between and after the FKPs.
        {1015, 1025, 0, "1015-1025 b; "},
        {1015, 1025, kHeading, "1015-1020 b; 1020-1025; "},
        {500, 1005, kHeading, "500-1005 b; "},
        {1072, 1078, 0, "1072-1078; "},
        {1095, 1200, 0, "1095-1100 b; 1100-1200; "},
        // An istd that is no paragraph style reads as Normal.
        {1000, 1010, kStrong, "1000-1010; "},
        {1000, 1010, 4000, "1000-1010; "},
        {1010, 1010, 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<CharRun> runs;
        f.charRuns(c.from, c.to, c.istd, runs);
        EXPECT_EQ(describe(runs), c.runs) << c.from << "-" << c.to << " in style " << c.istd;
    }
    // Runs are appended to what the vector already holds, never merged with it.
    std::vector<CharRun> runs;
    f.charRuns(1010, 1020, 0, runs);
    f.charRuns(1020, 1030, 0, runs);
    EXPECT_EQ(describe(runs), "1010-1020 b; 1020-1030 b; ");
}

TEST(FormattingParagraphAt, StyleListsAndTables) {
    const DocStreams doc = sampleDocument();
    const Formatting f(doc.fib, doc.wordDocument, doc.table, "sample.doc");
    struct Case {
        std::uint32_t fcMark;
        std::uint16_t istd;
        int listType, listLevel;
        bool inTable, rowEnd;
        int depth;
    };
    const Case cases[] = {
        {1029, 0, 0, 0, false, false, 0},        {1000, 0, 0, 0, false, false, 0},
        {1049, kHeading, 3, 1, false, false, 0},  // in list 1 through its style
        {1055, kHeading, 0, 0, false, false, 0},  // ilfo 0 takes it out of the style's list
        {1069, 0, 2, 1, false, false, 0},         // simple bullet list: ilvl 5 clamped to level 1
        {1079, 0, 0, 0, false, false, 0},         // the LFO's lsid names no list
        {1089, 0, 0, 0, false, false, 0},         // ilfo beyond the LFOs
        {1099, 0, 2, 2, false, false, 0},  // the LFO turns level 2 of a numbered list into bullets
        {1109, 2, 3, 2, false, false, 0},        {1119, 0, 0, 0, true, true, 1},
        {1129, 0, 0, 0, true, false, 2},         {1139, 0, 0, 0, false, false, 0},  // no PAPX
        {1149, 2, 0, 0, false, false, 0},  // the cb 0, cb' form
        {1150, 0, 0, 0, false, false, 0},  // beyond every FKP
        {10, 0, 0, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        const ParagraphProps p = f.paragraphAt(c.fcMark);
        SCOPED_TRACE(c.fcMark);
        EXPECT_EQ(p.istd, c.istd);
        EXPECT_EQ(static_cast<int>(p.list.kind), c.listType);
        EXPECT_EQ(p.list.level, c.listLevel);
        EXPECT_EQ(p.inTable, c.inTable);
        EXPECT_EQ(p.tableRowEnd, c.rowEnd);
        EXPECT_EQ(p.tableDepth, c.depth);
    }
    EXPECT_EQ(f.styleName(kHeading), "Heading 1");
}

TEST(FormattingApplyPrm, Prm0AndPrm1) {
    const DocStreams doc = sampleDocument();
    const Formatting f(doc.fib, doc.wordDocument, doc.table, "sample.doc");
    // CLX: three Prc (italic on; double underline; list 2 at depth 2), then the Pcdt, which
    // applyPrm leaves alone.
    Bytes clx;
    for (const Bytes& grpprl : {PrlBytes(0x0836, {1}), PrlBytes(0x2A3E, {3}),
                                Cat({PrlBytes(0x460B, {2, 0}), PrlBytes(0x6649, {2, 0, 0, 0})})}) {
        clx.push_back(0x01);
        PutU16(clx, static_cast<std::uint16_t>(grpprl.size()));
        clx.insert(clx.end(), grpprl.begin(), grpprl.end());
    }
    clx.push_back(0x02);
    PutU32(clx, 0);

    struct Case {
        std::uint16_t prm;
        CharFormat format;
    };
    const Case cases[] = {
        {static_cast<std::uint16_t>((0x55 << 1) | (1 << 8)),
         {true, false, false, 0}},  // isprm sprmCFBold, 1
        {static_cast<std::uint16_t>((0x5A << 1) | (1 << 8)),
         {false, false, true, 0}},  // sprmCFSmallCaps
        {static_cast<std::uint16_t>((0x5E << 1) | (1 << 8)),
         {false, false, false, 1}},  // sprmCKul single
        {static_cast<std::uint16_t>((0x0C << 1) | (1 << 8)),
         {}},  // sprmPIlvl: not a character property
        {0, {}},
        {(0 << 1) | 1, {false, true, false, 0}},   // Prc 0
        {(1 << 1) | 1, {false, false, false, 3}},  // Prc 1
        {(7 << 1) | 1, {}},                        // no such Prc
    };
    for (const Case& c : cases) {
        CharProps props;
        f.applyPrm(c.prm, clx, props);
        EXPECT_EQ(props.format, c.format) << std::hex << c.prm;
    }

    // Paragraph sprms, on the paragraph whose mark lies in the piece.
    struct ParagraphCase {
        const char* what;
        std::uint32_t fcMark;
        std::uint16_t prm;
        ListInfo list;
        bool inTable, rowEnd;
        int depth;
    };
    const ParagraphCase paragraphCases[] = {
        {"Prm0 sprmPFInTable", 1029, (0x18 << 1) | (1 << 8), {}, true, false, 1},
        {"Prm0 sprmPFTtp", 1119, (0x19 << 1) | (1 << 8), {}, true, true, 1},
        {"Prm0 sprmPFInTable 0 leaves the table",
         1129,
         (0x18 << 1) | (0 << 8),
         {},
         false,
         false,
         0},
        {"Prm0 sprmPIlvl in a list",
         1049,
         (0x0C << 1) | (1 << 8),
         {ListKind::Numbered, 2},
         false,
         false,
         0},
        {"Prm0 sprmPIlvl outside lists", 1029, (0x0C << 1) | (1 << 8), {}, false, false, 0},
        {"Prm1 sprmPIlfo and sprmPItap",
         1029,
         (2 << 1) | 1,
         {ListKind::Bullets, 1},
         true,
         false,
         2},
        {"Prm1 without paragraph sprms",
         1049,
         (0 << 1) | 1,
         {ListKind::Numbered, 1},
         false,
         false,
         0},
    };
    for (const ParagraphCase& c : paragraphCases) {
        ParagraphProps props = f.paragraphAt(c.fcMark);
        f.applyPrm(c.prm, clx, props);
        EXPECT_EQ(props.list.kind, c.list.kind) << c.what;
        EXPECT_EQ(props.list.level, c.list.level) << c.what;
        EXPECT_EQ(props.inTable, c.inTable) << c.what;
        EXPECT_EQ(props.tableRowEnd, c.rowEnd) << c.what;
        EXPECT_EQ(props.tableDepth, c.depth) << c.what;
    }
}

TEST(Formatting, DamagedPropertyTablesGiveSourceErrors) {
    const auto reasonFor = [](DocStreams doc) -> std::string {
        try {
            Formatting(doc.fib, doc.wordDocument, doc.table, "bad.doc");
        } catch (const SourceError& e) {
            return e.reason();
        }
        return "no error";
    };
    DocStreams pageBeyond = sampleDocument();
    pageBeyond.wordDocument.resize(512 * 2);  // the second CHPX page and the PAPX pages are gone
    EXPECT_EQ(
        reasonFor(pageBeyond),
        "the character property table is damaged: page 2 lies beyond the WordDocument stream");

    DocStreams tooManyRuns = sampleDocument();
    tooManyRuns.wordDocument[512 + 511] = 200;
    EXPECT_EQ(reasonFor(tooManyRuns),
              "the character property table is damaged: page 1 claims 200 runs");

    DocStreams papxBeyond = sampleDocument();
    // First PAPX page (page 3): point paragraph 0's BxPap at the page's last word, cb 0 then cb'
    // 255.
    papxBeyond.wordDocument[3 * 512 + 9 * 4] = 254;
    papxBeyond.wordDocument[3 * 512 + 508] = 0;
    papxBeyond.wordDocument[3 * 512 + 509] = 255;
    EXPECT_EQ(reasonFor(papxBeyond),
              "the paragraph property table is damaged: a PAPX on page 3 reaches beyond its page");

    DocStreams badBinTable = sampleDocument();
    badBinTable.fib.lcbPlcfBtePapx -= 2;
    EXPECT_EQ(reasonFor(badBinTable),
              "the paragraph property bin table is damaged: it does not fit the table stream");

    // A damaged list table costs the lists only: the heading's list through its style is gone.
    DocStreams lists = sampleDocument();
    lists.fib.lcbPlfLst += 28 * 9 * 3;  // the LVLs now begin three lists too late and run out
    EXPECT_EQ(reasonFor(lists), "no error");
    const Formatting withoutLists(lists.fib, lists.wordDocument, lists.table, "lists.doc");
    EXPECT_EQ(withoutLists.paragraphAt(1049).list.kind, ListKind::None);
    EXPECT_EQ(withoutLists.paragraphAt(1049).istd, kHeading);
}

}  // namespace
}  // namespace tagloom::doc
