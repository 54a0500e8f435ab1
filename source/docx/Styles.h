// Styles and numbering of a WordprocessingML document: names, effective run formats, lists.
#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "source/SymbolFonts.h"
#include "source/WordDocument.h"
#include "source/docx/WordNames.h"

namespace tagloom::docx {

// The run properties we carry; -1 where a level of the style hierarchy leaves one unset.
struct RunProps {
    std::int8_t bold = -1;
    std::int8_t italic = -1;
    std::int8_t smallCaps = -1;
    std::int8_t vanish = -1;      // hidden text
    std::int16_t underline = -1;  // a UnderlineKind number
    std::int8_t font = -1;        // the SymbolFont of w:rFonts w:ascii (None for a text font)

    // Reads w:rPr (ECMA-376 17.3.2): b, i, smallCaps, vanish, u, rFonts.
    void read(pugi::xml_node rPr, const WordNames& names);
};

// The effective format of a character, and whether it is hidden.
struct EffectiveFormat {
    CharFormat format;
    bool hidden = false;
    SymbolFont font = SymbolFont::None;  // the text's font, when it is a symbol font
};

struct NumberingRef {
    int numId = -1;  // -1: not given; 0: explicitly no list
    int ilvl = -1;
};

// A decimal attribute value; fallback when there is none or it is out of any sane range.
int ParseInt(const char* text, int fallback);

class StyleSheet {
public:
    // Filled a batch of elements at a time, so that neither part's tree need live whole: every
    // batch of the styles part's top-level elements (addStyles, parent holding them), then
    // finishStyles, then every batch of the numbering part's. Either part may be absent:
    // defaults then apply, and no paragraph is in a list.
    void addStyles(pugi::xml_node parent, const WordNames& names);
    void finishStyles();
    void addNumbering(pugi::xml_node parent, const WordNames& names);

    // The paragraph style named by a w:pStyle value; the default paragraph style for an
    // empty or unknown id; -1 when the document defines none.
    int paragraphStyle(std::string_view styleId) const;
    // The name Word shows ("Normal" when there is no style at all).
    const std::string& paragraphStyleName(int style) const;

    // The effective format of a run with the given paragraph style, character style id
    // (w:rStyle, "" for none) and direct properties, after ECMA-376 17.7.2 (the style
    // hierarchy) and 17.7.3 (toggle properties).
    EffectiveFormat resolve(int paragraphStyle, std::string_view characterStyleId,
                            const RunProps& direct) const;

    // The list of a paragraph from its direct w:numPr and its style chain (ECMA-376 17.9).
    ListInfo listInfo(int paragraphStyle, const NumberingRef& direct) const;
    // Whether listInfo met a numId the numbering part does not define.
    bool metDanglingNumbering() const { return danglingNumbering_; }

private:
    struct Style {
        std::string id;
        std::string name;  // as shown
        char kind = 'p';   // 'p' paragraph, 'c' character, 't' table, 'n' numbering
        int basedOn = -1;
        std::string basedOnId, linkId;
        RunProps own;
        RunProps chain;  // own, filled from the basedOn chain
        NumberingRef ownNumbering;
        NumberingRef chainNumbering;
    };
    struct Level {
        bool bullet = false;  // numFmt bullet; a picture bullet (lvlPicBulletId) is one too
        std::string pStyle;
    };
    struct AbstractNum {
        std::string numStyleLink;
        std::vector<Level> levels = std::vector<Level>(9);
    };
    struct Num {
        int abstractNum = -1;  // index into abstractNums_
        std::vector<std::pair<int, Level>> overrides;
    };

    int findStyle(std::string_view id, char kind) const;
    void resolveChains();
    const AbstractNum* abstractFor(const Num& num) const;
    RunProps baseProps(int paragraphStyle, int characterStyle) const;

    std::vector<Style> styles_;
    std::unordered_map<std::string, int> styleById_;
    int defaultParagraph_ = -1;
    int defaultCharacter_ = -1;
    RunProps defaults_;  // w:docDefaults/w:rPrDefault
    std::string normalName_ = "Normal";

    std::vector<AbstractNum> abstractNums_;
    std::unordered_map<int, int> abstractById_;  // w:abstractNumId -> index
    std::unordered_map<int, Num> nums_;

    // Resolved once per combination of paragraph and character style.
    mutable std::unordered_map<std::uint64_t, RunProps> baseCache_;
    mutable std::uint64_t lastBaseKey_ = ~std::uint64_t{0};  // the combination asked for last
    mutable RunProps lastBase_;
    mutable bool danglingNumbering_ = false;
};

}  // namespace tagloom::docx
