// Element and attribute names of WordprocessingML under whatever prefixes a part binds.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace tagloom::docx {

// Namespace URIs, transitional (ECMA-376) and strict (ISO/IEC 29500 Strict).
inline constexpr std::string_view kWordNs =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kWordStrictNs =
    "http://purl.oclc.org/ooxml/wordprocessingml/main";
inline constexpr std::string_view kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kRelStrictNs =
    "http://purl.oclc.org/ooxml/officeDocument/relationships";
inline constexpr std::string_view kMcNs =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr std::string_view kMathNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/math";

// The prefixes one part binds on its root element ("w:" for the usual
// xmlns:w="...wordprocessingml/2006/main", "" for a default namespace). Declarations on
// inner elements are not followed: no writer we know of puts them there.
class WordNames {
public:
    explicit WordNames(pugi::xml_node root) {
        w_ = "w:";  // the conventional prefixes, when the root does not bind them
        r_ = "r:";
        mc_ = "mc:";
        m_ = "m:";
        for (const pugi::xml_attribute a : root.attributes()) {
            const std::string_view name = a.name();
            const std::string_view uri = a.value();
            std::string prefix;
            if (name == "xmlns") {
                prefix = "";
            } else if (name.substr(0, 6) == "xmlns:") {
                prefix = std::string(name.substr(6)) + ":";
            } else {
                continue;
            }
            if (uri == kWordNs || uri == kWordStrictNs) w_ = prefix;
            if (uri == kRelNs || uri == kRelStrictNs) r_ = prefix;
            if (uri == kMcNs) mc_ = prefix;
            if (uri == kMathNs) m_ = prefix;
        }
        val = w_ + "val";
        id = w_ + "id";
        type = w_ + "type";
        styleId = w_ + "styleId";
        isDefault = w_ + "default";
        instr = w_ + "instr";
        fldCharType = w_ + "fldCharType";
        anchor = w_ + "anchor";
        character = w_ + "char";
        font = w_ + "font";
        ascii = w_ + "ascii";
        customMarkFollows = w_ + "customMarkFollows";
        abstractNumId = w_ + "abstractNumId";
        numId = w_ + "numId";
        ilvl = w_ + "ilvl";
        relId = r_ + "id";
    }

    // The name of a WordprocessingML element with the part's prefix ("w:body").
    std::string qualified(std::string_view localName) const { return w_ + std::string(localName); }
    // The local name when the node is in the WordprocessingML namespace, else "".
    std::string_view local(pugi::xml_node node) const { return localIn(node, w_); }
    std::string_view mathLocal(pugi::xml_node node) const { return localIn(node, m_); }
    std::string_view compatLocal(pugi::xml_node node) const { return localIn(node, mc_); }
    // The first child in the WordprocessingML namespace with that local name.
    pugi::xml_node child(pugi::xml_node node, std::string_view name) const {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (local(c) == name) return c;
        }
        return {};
    }

    // Attribute names with their prefix, ready for pugixml.
    std::string val, id, type, styleId, isDefault, instr, fldCharType, anchor, character, font,
        ascii, customMarkFollows, abstractNumId, numId, ilvl, relId;

private:
    static std::string_view localIn(pugi::xml_node node, const std::string& prefix) {
        const std::string_view name = node.name();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return {};
        const std::string_view rest = name.substr(prefix.size());
        if (prefix.empty() && rest.find(':') != std::string_view::npos) return {};
        return rest;
    }

    std::string w_, r_, mc_, m_;
};

// ST_OnOff (ECMA-376 17.17.4): an absent w:val means on.
inline bool OnOffValue(pugi::xml_attribute val) {
    if (!val) return true;
    const std::string_view v = val.value();
    return !(v == "0" || v == "false" || v == "off");
}

}  // namespace tagloom::docx
