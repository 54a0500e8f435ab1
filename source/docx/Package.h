// An Office Open XML package (ECMA-376 Part 2, OPC) read from memory: parts, relationships, XML.
#pragma once

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tagloom::docx {

// Caps on what inflating the package may cost; a part over any of them fails the read.
struct PackageLimits {
    std::uint64_t maxPartBytes = 128u << 20;   // inflated size of one part (10 times a
                                               // 30000-paragraph document)
    std::uint64_t maxTotalBytes = 256u << 20;  // inflated size of all parts read
    // Word's XML deflates 5 to 30 times; deflate itself cannot pass about 1030.
    std::uint64_t maxRatio = 200;               // inflated / compressed size of one part, ...
    std::uint64_t ratioFloorBytes = 16u << 20;  // ... checked for parts above this size
};

struct Relationship {
    std::string id;
    std::string type;    // the relationship type URI
    std::string target;  // a part name without the leading "/", or the URI when external
    bool external = false;
};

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
    // part names are case-insensitive, ECMA-376 Part 2 9.1.1.1).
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
std::string resolvePartName(std::string_view sourcePartName, std::string_view target);

}  // namespace tagloom::docx
