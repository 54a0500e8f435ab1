// An Office Open XML package (ECMA-376 Part 2, OPC) read from memory: parts, relationships, XML.
#pragma once

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tagloom::docx {

// What inflating the package may cost. Only the total is bounded: a real document holds a few
// hundred MB of XML at most, however well it deflates. A bomb is refused by the sizes its
// directory declares before anything is inflated, or, when the directory lies, as soon as a
// part inflates beyond its declared size.
struct PackageLimits {
    std::uint64_t maxTotalBytes = std::uint64_t{1} << 30;  // inflated size of all parts read
};

struct Relationship {
    std::string id;
    std::string type;    // the relationship type URI
    std::string target;  // a part name without the leading "/", or the URI when external
    bool external = false;
};

// How every part is parsed: no parse_doctype and no DTD handling at all (pugixml skips a
// DOCTYPE and leaves references to undeclared entities as they are, so nothing external is
// ever fetched and no entity expands); whitespace-only text stays only where it is an
// element's whole content (w:t " ").
inline constexpr unsigned kXmlParseOptions = pugi::parse_cdata | pugi::parse_escapes |
                                             pugi::parse_eol | pugi::parse_ws_pcdata_single |
                                             pugi::parse_embed_pcdata;

// A parsed XML part. The document points into buffer (in-place parsing), so both live together.
struct XmlPart {
    std::string name;
    std::vector<char> buffer;
    pugi::xml_document document;
};

// Everything throws SourceError(displayName, reason) on damage or when a limit is hit.
class Package {
public:
    Package(std::vector<std::uint8_t> bytes, std::string displayName, PackageLimits limits);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool hasPart(std::string_view partName) const;
    // The inflated bytes of a part; the name is matched without regard to ASCII case (OPC
    // part names are case-insensitive, ECMA-376 Part 2 9.1.1.1). The bytes are checked
    // against the directory's size and CRC-32 as they come; a part that does not match them
    // throws, and so does one that would take the total read past the limit.
    std::vector<char> readPart(std::string_view partName);
    // Parses a part as XML: in place, no DTD processing, no entity expansion beyond the five
    // predefined ones and character references. A malformed part throws naming the part,
    // pugixml's description and the byte offset.
    std::unique_ptr<XmlPart> readXmlPart(std::string_view partName);
    // The relationships of a part ("" for the package's own, "_rels/.rels"); empty when the
    // part has none. Internal targets are resolved to part names.
    std::vector<Relationship> relationships(std::string_view sourcePartName);

    const std::string& displayName() const { return displayName_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string displayName_;
};

// Resolves a relationship target against the folder of its source part (ECMA-376 Part 2
// 9.3.4, resolving relative references): "../media/a.png" from "word/document.xml" gives
// "word/../media/a.png" normalised to "media/a.png"; percent escapes are decoded.
std::string ResolvePartName(std::string_view sourcePartName, std::string_view target);

}  // namespace tagloom::docx
