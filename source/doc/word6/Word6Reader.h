// Reads Word 6.0 and Word 95 documents (".doc" files with a Word 6 FIB) into a StoredDocument,
// with what the Word 97-2003 reader gives: paragraphs, style names, character formats, lists,
// tables, fields and links, footnotes and endnotes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "source/StoredDocument.h"

namespace tagloom::doc::word6 {

// True when the WordDocument stream starts with a Word 6.0 / Word 95 FIB.
bool IsWord6Document(std::span<const std::uint8_t> wordDocument);

// Reads the document from its WordDocument stream, which holds all of a Word 6 file's
// structures. Throws SourceError(displayName, reason) for anything damaged, an encrypted file
// ("is password-protected") and text in an East Asian double-byte code page.
std::unique_ptr<StoredDocument> ReadWord6Document(std::span<const std::uint8_t> wordDocument,
                                                  const std::string& displayName);

}  // namespace tagloom::doc::word6
