// Reads Word for Windows 2.0 documents: the text of the main document as paragraphs.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "source/StoredDocument.h"

namespace tagloom::doc::word2 {

// True when the file starts with the FIB of Word for Windows 2.0.
bool IsWord2Document(std::span<const std::uint8_t> file);

// Reads the document from the whole file, which is no compound file: the FIB stands at its
// start. Throws SourceError(displayName, reason) for a damaged file, an encrypted one ("is
// password-protected") and a fast-saved one, whose text lies in pieces this reader does not read.
std::unique_ptr<StoredDocument> ReadWord2Document(std::span<const std::uint8_t> file,
                                                  const std::string& displayName);

}  // namespace tagloom::doc::word2
