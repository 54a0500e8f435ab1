// Reading a large XML part a batch of elements at a time, so that its tree never lives whole.
#pragma once

#include <cstddef>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tagloom::docx {

struct BatchedPart {
    std::vector<char>* bytes = nullptr;  // UTF-8; parsed in place, so changed by the reading
    std::string partName;                // for messages
    std::string displayName;
    std::size_t batchBytes = 1 << 20;  // a batch ends behind the element that reaches this
};

// Reads a part whose content lies in the children of one element below the root (w:body), or
// of the root itself (w:footnotes). onRoot gets a document holding the root element alone,
// attributes and all, and answers the qualified name of the container ("w:body"), or "" for
// the root. onBatch then gets, one after the other, parsed
// fragments that hold the container's children in document order: whole elements only, about
// batchBytes of XML each (more where one element is longer). Text and elements outside the
// container are checked for matching tags, not read.
//
// Cutting needs only the tags; what lies inside a batch pugixml parses with the options of
// Package::readXmlPart. Throws SourceError for XML that is not well-formed, naming the part
// and the byte offset. A part in another encoding than UTF-8 (a UTF-16 BOM, a declaration)
// is parsed whole and its container handed over as one batch.
void ReadInBatches(const BatchedPart& part,
                   const std::function<std::string(pugi::xml_node root)>& onRoot,
                   const std::function<void(pugi::xml_node fragment)>& onBatch);

}  // namespace tagloom::docx
