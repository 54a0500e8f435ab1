// Opens a source document by its content and hands it to the reader that understands it.
#pragma once

#include <memory>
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

}  // namespace tagloom
