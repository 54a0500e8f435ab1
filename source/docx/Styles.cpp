/*
 * Builds a style sheet from the styles and numbering parts and answers per-run formatting and
 * per-paragraph list questions. addStyles and addNumbering collect the raw definitions.
 * finishStyles must then run once, because it picks the fallback default paragraph style and
 * resolves each style's basedOn chain into inherited run properties and numbering. resolve layers
 * direct run formatting over a cached blend of paragraph style, character style and document
 * defaults, and listInfo maps a paragraph's numbering through num, abstractNum and numStyleLink
 * definitions to a list kind and level. Run properties use negative values for unset, so each
 * layer fills only what the layers above left open.
 */
#include "source/docx/Styles.h"

#include <cstdlib>

#include "source/BuiltinStyleNames.h"

namespace tagloom::docx {

namespace {

// ST_Underline (ECMA-376 17.18.99) to Word's underline numbers; kinds our model does not
// name become UnderlineOther.
std::int16_t underlineKind(std::string_view value) {
    if (value == "none") return UnderlineNone;
    if (value == "single") return UnderlineSingle;
    if (value == "words") return UnderlineWords;
    if (value == "double") return UnderlineDouble;
    if (value == "dotted") return UnderlineDotted;
    if (value == "thick") return UnderlineThick;
    return UnderlineOther;
}

}  // namespace

// Reads the leading decimal integer as strtol does: leading whitespace and a sign are accepted,
// trailing text is ignored. "12abc" gives 12; "" or "x" gives fallback, as does any value outside
// ±1,000,000, which also keeps the cast to int in range.
int ParseInt(const char* text, int fallback) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || value < -1000000 || value > 1000000) return fallback;
    return static_cast<int>(value);
}

namespace {

// Copies a field from base only where props holds a negative value, so values already set always
// win.
void fillUnset(RunProps& props, const RunProps& base) {
    if (props.bold < 0) props.bold = base.bold;
    if (props.italic < 0) props.italic = base.italic;
    if (props.smallCaps < 0) props.smallCaps = base.smallCaps;
    if (props.vanish < 0) props.vanish = base.vanish;
    if (props.underline < 0) props.underline = base.underline;
    if (props.font < 0) props.font = base.font;
}

// A missing numPr leaves out untouched; a numId or ilvl child whose w:val does not parse sets that
// field to -1.
void readNumPr(pugi::xml_node numPr, const WordNames& names, NumberingRef& out) {
    if (!numPr) return;
    if (const pugi::xml_node numId = names.child(numPr, "numId"))
        out.numId = ParseInt(numId.attribute(names.val.c_str()).value(), -1);
    if (const pugi::xml_node ilvl = names.child(numPr, "ilvl"))
        out.ilvl = ParseInt(ilvl.attribute(names.val.c_str()).value(), -1);
}

}  // namespace

// Each child overrides an earlier one of the same kind. Unknown elements are ignored, and fields
// this rPr does not mention keep whatever they held before.
void RunProps::read(pugi::xml_node rPr, const WordNames& names) {
    for (pugi::xml_node c = rPr.first_child(); c; c = c.next_sibling()) {
        const std::string_view name = names.local(c);
        if (name.empty()) continue;
        // Stored as 1 or 0, so an element that is present always counts as set, even when it turns
        // the property off.
        const auto toggle = [&] {
            return static_cast<std::int8_t>(OnOffValue(c.attribute(names.val.c_str())) ? 1 : 0);
        };
        if (name == "b") {
            bold = toggle();
        } else if (name == "i") {
            italic = toggle();
        } else if (name == "smallCaps") {
            smallCaps = toggle();
        } else if (name == "vanish") {
            vanish = toggle();
        } else if (name == "rFonts") {
            // A theme font (w:asciiTheme) is a text font; only a named font can be a symbol one.
            if (const pugi::xml_attribute ascii = c.attribute(names.ascii.c_str()))
                font = static_cast<std::int8_t>(SymbolFontNamed(ascii.value()));
        } else if (name == "u") {
            const pugi::xml_attribute val = c.attribute(names.val.c_str());
            // A w:u without w:val names no kind; Word reads it as single.
            underline = val ? underlineKind(val.value()) : std::int16_t{UnderlineSingle};
        }
    }
}

// Each style gets its position in styles_ as its index. A style whose id repeats is parsed in full
// and then dropped, so it never enters styles_.
void StyleSheet::addStyles(pugi::xml_node parent, const WordNames& names) {
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
        const std::string_view name = names.local(node);
        if (name == "docDefaults") {
            // ECMA-376 17.7.5.1: w:docDefaults/w:rPrDefault/w:rPr
            defaults_.read(names.child(names.child(node, "rPrDefault"), "rPr"), names);
            continue;
        }
        if (name != "style") continue;
        Style style;
        const std::string_view type = node.attribute(names.type.c_str()).value();
        // Any type other than character, table or numbering, including a missing type, counts as a
        // paragraph style.
        style.kind = type == "character"   ? 'c'
                     : type == "table"     ? 't'
                     : type == "numbering" ? 'n'
                                           : 'p';
        style.id = node.attribute(names.styleId.c_str()).value();
        const bool isDefault = OnOffValue(node.attribute(names.isDefault.c_str())) &&
                               node.attribute(names.isDefault.c_str());
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            const std::string_view cn = names.local(c);
            if (cn == "name") {
                style.name = c.attribute(names.val.c_str()).value();
            } else if (cn == "basedOn") {
                style.basedOnId = c.attribute(names.val.c_str()).value();
            } else if (cn == "link") {
                style.linkId = c.attribute(names.val.c_str()).value();
            } else if (cn == "rPr") {
                style.own.read(c, names);
            } else if (cn == "pPr") {
                readNumPr(names.child(c, "numPr"), names, style.ownNumbering);
            }
        }
        // A style without w:name takes its id before DisplayStyleName maps it.
        if (style.name.empty()) style.name = style.id;
        style.name = DisplayStyleName(style.name);
        const int index = static_cast<int>(styles_.size());
        // The first definition of an id wins, as in Word.
        if (!styleById_.emplace(style.id, index).second) continue;
        // Only the first default of each kind is recorded; later default styles are stored as
        // ordinary ones.
        if (isDefault && style.kind == 'p' && defaultParagraph_ < 0) defaultParagraph_ = index;
        if (isDefault && style.kind == 'c' && defaultCharacter_ < 0) defaultCharacter_ = index;
        styles_.push_back(std::move(style));
    }
}

// Must follow every addStyles call and precede any use of chain or chainNumbering, since
// resolveChains fills both.
void StyleSheet::finishStyles() {
    // A styles part without a default paragraph style: Word falls back to "Normal".
    if (defaultParagraph_ < 0) defaultParagraph_ = findStyle("Normal", 'p');
    resolveChains();
}

// readLevel records only whether a level's format is "bullet" and which paragraph style it is tied
// to.
void StyleSheet::addNumbering(pugi::xml_node parent, const WordNames& names) {
    const auto readLevel = [&](pugi::xml_node lvl, Level& level) {
        for (pugi::xml_node c = lvl.first_child(); c; c = c.next_sibling()) {
            const std::string_view cn = names.local(c);
            if (cn == "numFmt") {
                level.bullet = std::string_view(c.attribute(names.val.c_str()).value()) == "bullet";
            } else if (cn == "pStyle") {
                level.pStyle = c.attribute(names.val.c_str()).value();
            }
        }
    };
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
        const std::string_view name = names.local(node);
        if (name == "abstractNum") {
            AbstractNum abstract;
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
                const std::string_view cn = names.local(c);
                if (cn == "numStyleLink") {
                    abstract.numStyleLink = c.attribute(names.val.c_str()).value();
                } else if (cn == "lvl") {
                    const int ilvl = ParseInt(c.attribute(names.ilvl.c_str()).value(), -1);
                    // Levels outside 0..8 are ignored, since AbstractNum holds nine.
                    if (ilvl >= 0 && ilvl < 9) readLevel(c, abstract.levels[ilvl]);
                }
            }
            const int id = ParseInt(node.attribute(names.abstractNumId.c_str()).value(), -1);
            // A repeated abstractNumId keeps its first mapping, though every abstractNum is still
            // stored.
            abstractById_.emplace(id, static_cast<int>(abstractNums_.size()));
            abstractNums_.push_back(std::move(abstract));
        } else if (name == "num") {
            Num num;
            const int id = ParseInt(node.attribute(names.numId.c_str()).value(), -1);
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
                const std::string_view cn = names.local(c);
                if (cn == "abstractNumId") {
                    const int abstractId = ParseInt(c.attribute(names.val.c_str()).value(), -1);
                    // ECMA-376 17.9.15: abstractNum elements precede the num elements.
                    const auto found = abstractById_.find(abstractId);
                    // An abstractNumId unknown at this point leaves num.abstractNum negative, and
                    // the num is then dropped below.
                    if (found != abstractById_.end()) num.abstractNum = found->second;
                } else if (cn == "lvlOverride") {
                    const int ilvl = ParseInt(c.attribute(names.ilvl.c_str()).value(), -1);
                    const pugi::xml_node lvl = names.child(c, "lvl");
                    if (ilvl >= 0 && ilvl < 9 && lvl) {
                        Level level;
                        readLevel(lvl, level);
                        // Overrides keep their document order; listInfo applies the last one given
                        // for a level.
                        num.overrides.emplace_back(ilvl, level);
                    }
                }
            }
            // Only numIds above 0 with a known abstractNum are stored; for a repeated numId,
            // emplace keeps the first.
            if (id > 0 && num.abstractNum >= 0) nums_.emplace(id, std::move(num));
        }
    }
}

// An id that names a style of another kind counts as missing, so a character style id asked for as
// 'p' gives -1.
int StyleSheet::findStyle(std::string_view id, char kind) const {
    const auto found = styleById_.find(std::string(id));
    if (found == styleById_.end() || styles_[found->second].kind != kind) return -1;
    return found->second;
}

void StyleSheet::resolveChains() {
    for (Style& style : styles_) {
        // An unknown basedOn id, or one naming a style of another kind, becomes -1.
        const int base = findStyle(style.basedOnId, style.kind);
        style.basedOn = base;
    }
    // Each style's chain: its own properties, then its ancestors' (ECMA-376 17.7.4.3 basedOn),
    // resolved once per style, ancestors first. A cycle of basedOn is cut where it closes.
    enum : char { kTodo, kOnPath, kDone };
    std::vector<char> state(styles_.size(), kTodo);
    std::vector<int> path;
    for (std::size_t i = 0; i < styles_.size(); ++i) {
        path.clear();
        int s = static_cast<int>(i);
        // Climbs basedOn until it reaches a style already done, one already on this path (a
        // cycle), or the top. For C based on B based on A, starting at C the path is C, B, A; A
        // resolves first with no base, then B over A, then C over B.
        while (s >= 0 && state[s] == kTodo) {
            state[s] = kOnPath;
            path.push_back(s);
            s = styles_[s].basedOn;
        }
        // Only a finished style can serve as base. Stopping on a style still on the path means a
        // cycle, so the topmost style of the path gets no base.
        int base = s >= 0 && state[s] == kDone ? s : -1;
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            Style& style = styles_[*it];
            style.chain = style.own;
            style.chainNumbering = style.ownNumbering;
            if (base >= 0) {
                const Style& parent = styles_[base];
                fillUnset(style.chain, parent.chain);
                // numId and ilvl are inherited separately, so a style may set only its level and
                // take the list from an ancestor.
                if (style.chainNumbering.numId < 0)
                    style.chainNumbering.numId = parent.chainNumbering.numId;
                if (style.chainNumbering.ilvl < 0)
                    style.chainNumbering.ilvl = parent.chainNumbering.ilvl;
            }
            state[*it] = kDone;
            base = *it;
        }
    }
}

// An empty or unknown id, or one naming a non-paragraph style, gives the default paragraph style,
// which may itself be -1.
int StyleSheet::paragraphStyle(std::string_view styleId) const {
    if (!styleId.empty()) {
        const int found = findStyle(styleId, 'p');
        if (found >= 0) return found;
    }
    return defaultParagraph_;
}

// Any out-of-range index, including -1, gives normalName_.
const std::string& StyleSheet::paragraphStyleName(int style) const {
    if (style < 0 || style >= static_cast<int>(styles_.size())) return normalName_;
    return styles_[style].name;
}

RunProps StyleSheet::baseProps(int paragraphStyle, int characterStyle) const {
    // Both indices are shifted by one so -1 becomes 0 and packed into one key: paragraph 2 with
    // character -1 gives (3 << 32) | 0.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(paragraphStyle + 1)) << 32) |
        static_cast<std::uint32_t>(characterStyle + 1);
    // A one-entry memo checked before the map cache; both are updated by this const method.
    if (key == lastBaseKey_) return lastBase_;  // runs and paragraphs repeat their styles
    if (const auto found = baseCache_.find(key); found != baseCache_.end()) {
        lastBaseKey_ = key;
        lastBase_ = found->second;
        return lastBase_;
    }

    // The paragraph level: the paragraph style chain over the document defaults.
    RunProps paragraph = paragraphStyle >= 0 ? styles_[paragraphStyle].chain : RunProps{};
    fillUnset(paragraph, defaults_);
    const RunProps character = characterStyle >= 0 ? styles_[characterStyle].chain : RunProps{};

    // ECMA-376 17.7.3: a toggle property set in a character style flips the value the
    // paragraph level gives (Word: "Strong" inside a bold heading is not bold). Underline is
    // no toggle: the character style's kind replaces the paragraph's.
    const auto toggled = [](std::int8_t base, std::int8_t flip) {
        // 1 only when exactly one side is 1: paragraph bold (1) under character bold (1) gives 0,
        // unset (-1) under 1 gives 1, and 0 under -1 gives 0.
        return static_cast<std::int8_t>((base == 1) != (flip == 1) ? 1 : 0);
    };
    RunProps out;
    out.bold = toggled(paragraph.bold, character.bold);
    out.italic = toggled(paragraph.italic, character.italic);
    out.smallCaps = toggled(paragraph.smallCaps, character.smallCaps);
    out.vanish = toggled(paragraph.vanish, character.vanish);
    out.underline = character.underline >= 0   ? character.underline
                    : paragraph.underline >= 0 ? paragraph.underline
                                               : std::int16_t{UnderlineNone};
    // font stays negative when neither level sets it.
    out.font = character.font >= 0 ? character.font : paragraph.font;
    baseCache_.emplace(key, out);
    lastBaseKey_ = key;
    lastBase_ = out;
    return out;
}

EffectiveFormat StyleSheet::resolve(int paragraphStyle, std::string_view characterStyleId,
                                    const RunProps& direct) const {
    // With no character style id, or one that cannot be used, the default character style applies.
    int characterStyle = defaultCharacter_;
    if (!characterStyleId.empty()) {
        const auto found = styleById_.find(std::string(characterStyleId));
        if (found != styleById_.end()) {
            const Style& style = styles_[found->second];
            if (style.kind == 'c') {
                characterStyle = found->second;
            } else if (style.kind == 'p' && !style.linkId.empty()) {
                // A paragraph style used on a run means its linked character style.
                const int linked = findStyle(style.linkId, 'c');
                if (linked >= 0) characterStyle = linked;
            }
        }
    }
    // Direct values replace the combined style value outright rather than toggling it; only unset
    // direct fields take the style value.
    RunProps props = direct;  // direct formatting sets toggle properties absolutely
    fillUnset(props, baseProps(paragraphStyle, characterStyle));
    EffectiveFormat out;
    out.format.bold = props.bold == 1;
    out.format.italic = props.italic == 1;
    out.format.smallCaps = props.smallCaps == 1;
    // An underline still unset becomes 0.
    out.format.underline = static_cast<std::uint8_t>(props.underline < 0 ? 0 : props.underline);
    out.hidden = props.vanish == 1;
    // Only a positive font becomes a SymbolFont; 0 and unset both give None.
    out.font = props.font > 0 ? static_cast<SymbolFont>(props.font) : SymbolFont::None;
    return out;
}

// Follows numStyleLink through the numbering style's inherited numId to that num's abstractNum, at
// most four hops, so a loop of links ends. It stops at the current definition when the style or
// num is missing. num.abstractNum is valid because addNumbering stores only nums that have one.
const StyleSheet::AbstractNum* StyleSheet::abstractFor(const Num& num) const {
    const AbstractNum* abstract = &abstractNums_[num.abstractNum];
    // ECMA-376 17.9.21 numStyleLink: the definition lives with the numbering style's list.
    for (int hops = 0; hops < 4 && !abstract->numStyleLink.empty(); ++hops) {
        const int style = findStyle(abstract->numStyleLink, 'n');
        if (style < 0) break;
        const auto found = nums_.find(styles_[style].chainNumbering.numId);
        if (found == nums_.end()) break;
        abstract = &abstractNums_[found->second.abstractNum];
    }
    return abstract;
}

ListInfo StyleSheet::listInfo(int paragraphStyle, const NumberingRef& direct) const {
    const NumberingRef fromStyle =
        paragraphStyle >= 0 ? styles_[paragraphStyle].chainNumbering : NumberingRef{};
    const int numId = direct.numId >= 0 ? direct.numId : fromStyle.numId;
    // numId 0 and an unset numId both mean no list.
    if (numId <= 0) return {};  // 17.9.19: numId 0 removes numbering
    const auto found = nums_.find(numId);
    if (found == nums_.end()) {  // a dangling numId: Word shows no list
        // A mutable flag set from this const method, recording that some paragraph named a numId
        // with no definition.
        danglingNumbering_ = true;
        return {};
    }
    const AbstractNum* abstract = abstractFor(found->second);

    int ilvl = direct.ilvl >= 0 ? direct.ilvl : fromStyle.ilvl;
    // A style tied to a level by w:lvl/w:pStyle sits on that level, and so do the styles
    // based on it that inherit its numbering.
    // (A bounded walk: basedOn may form a cycle.)
    int hops = 0;
    // Runs only while no level is known; the 64-hop bound ends the walk on a basedOn cycle, which
    // resolveChains cuts only in the chains and not in basedOn itself.
    for (int s = paragraphStyle; ilvl < 0 && s >= 0 && hops < 64; s = styles_[s].basedOn, ++hops) {
        for (int i = 0; i < 9; ++i) {
            if (abstract->levels[i].pStyle == styles_[s].id) {
                ilvl = i;
                break;
            }
        }
    }
    // No level found gives 0, and an out-of-range direct ilvl such as 12 is clamped to 8.
    if (ilvl < 0) ilvl = 0;
    if (ilvl > 8) ilvl = 8;

    Level level = abstract->levels[ilvl];
    for (const auto& [overridden, replacement] : found->second.overrides) {
        if (overridden == ilvl) level = replacement;
    }
    ListInfo info;
    info.kind = level.bullet ? ListKind::Bullets : ListKind::Numbered;
    // Levels are reported from 1: ilvl 0 gives level 1.
    info.level = ilvl + 1;
    return info;
}

}  // namespace tagloom::docx
