// The ".docx" reader: a WordprocessingML package (ECMA-376) read into a StoredDocument.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source/StoredDocument.h"
#include "source/docx/Package.h"

namespace tagloom::docx {

// Reads the whole document: the main document part found through the package
// relationships, its styles, numbering, footnotes, endnotes and hyperlink targets.
// Throws SourceError(displayName, reason) when the bytes are no usable package: not a ZIP,
// damaged or truncated, no main document part, malformed XML (naming the part and the
// offset), or a part that inflates beyond the limits.
std::unique_ptr<StoredDocument> ReadDocxDocument(std::vector<std::uint8_t> bytes,
                                                 const std::string& displayName);

// The same with other limits on inflating (tests, fuzzing).
std::unique_ptr<StoredDocument> ReadDocxDocument(std::vector<std::uint8_t> bytes,
                                                 const std::string& displayName,
                                                 const PackageLimits& limits);

}  // namespace tagloom::docx
