// The tag list of a DTD: the element names of the lines that declare an element.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tagloom {

inline constexpr std::size_t kMaxDtdTags = 1001;

// A DTD that gives no tag list: which file, which line (0 when no line is to blame), why.
class DtdImportError : public std::runtime_error {
public:
    DtdImportError(const std::string& file, int line, const std::string& reason);

    int line() const { return line_; }

private:
    int line_;
};

// The names in file order. A line counts when it holds "<!ELEMENT" anywhere (letter case
// counts, comments too); its name is the text between its first and second blank (up to the
// line's end when there is one blank only), so leading blanks or two blanks in a row give
// odd or empty names, as the declaration is written. Lines end at LF, CR LF or CR.
// Throws DtdImportError for an empty file, an element line without a blank, or more than
// kMaxDtdTags element lines.
std::vector<std::string> ReadDtdTagList(std::string_view content, const std::string& fileName);

// The message after an import: the count followed by " tags loaded".
std::string TagsLoadedMessage(std::size_t count);

}  // namespace tagloom
