// Reads a Word 97-2003 (".doc") document into a StoredDocument.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "source/StoredDocument.h"

namespace tagloom::ole {
class CompoundFile;
}

namespace tagloom::doc {

// Reads the whole main text of a Word 97-2003 document. Throws SourceError(displayName, reason).
std::unique_ptr<StoredDocument> ReadDocDocument(const ole::CompoundFile& file,
                                                const std::string& displayName);
// The same, letting go of the compound file (and the file's bytes it holds) as soon as the
// streams are read, so that a large document is not held twice while it is taken apart.
std::unique_ptr<StoredDocument> ReadDocDocument(std::unique_ptr<const ole::CompoundFile> file,
                                                const std::string& displayName);

// The same from the streams already in memory: the WordDocument stream and the table stream
// ("0Table" or "1Table") its FIB names. Throws SourceError(displayName, reason).
std::unique_ptr<StoredDocument> ReadDocStreams(std::span<const std::uint8_t> wordDocument,
                                               std::span<const std::uint8_t> table,
                                               const std::string& displayName);

}  // namespace tagloom::doc
