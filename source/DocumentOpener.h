// Opens a source document by its content and hands it to the reader that understands it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "source/WordDocument.h"

namespace tagloom {

// Reads the file at path and decides by its first bytes, never by its name: a compound file
// with a "WordDocument" stream goes to the .doc reader (Word 6.0 to Word 2003), a Word for
// Windows 2.0 file to its own reader, a zip package to the .docx reader. Throws SourceError(path,
// reason) when the file is missing, unreadable, a directory, empty, larger than 1 GiB,
// password-protected, not a Word document (with a hint at what it is when that is recognisable), or
// when its reader fails.
std::unique_ptr<WordDocument> OpenDocument(const std::string& path);

// Whether a file's first bytes (eight are enough) start one of the formats OpenDocument hands
// to a reader: what a folder run offers to the readers rather than skipping.
bool HasWordSignature(std::span<const std::uint8_t> head);

}  // namespace tagloom
