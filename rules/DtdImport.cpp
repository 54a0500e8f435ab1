#include "rules/DtdImport.h"

namespace tagloom {

DtdImportError::DtdImportError(const std::string& file, int line, const std::string& reason)
    : std::runtime_error(file + (line > 0 ? ", line " + std::to_string(line) : std::string()) +
                         ": " + reason),
      line_(line) {}

std::vector<std::string> ReadDtdTagList(std::string_view content, const std::string& fileName) {
    if (content.empty()) throw DtdImportError(fileName, 0, "the file is empty");
    std::vector<std::string> names;
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = content.size();
        const std::string_view line = content.substr(pos, end - pos);
        pos = end;
        if (pos < content.size() && content[pos] == '\r') ++pos;
        if (pos < content.size() && content[pos] == '\n') ++pos;
        ++lineNumber;

        if (line.find("<!ELEMENT") == std::string_view::npos) continue;
        const std::size_t first = line.find(' ');
        if (first == std::string_view::npos)
            throw DtdImportError(fileName, lineNumber,
                                 "the element declaration holds no blank before its name");
        if (names.size() == kMaxDtdTags)
            throw DtdImportError(
                fileName, lineNumber,
                "more than " + std::to_string(kMaxDtdTags) + " element declarations");
        const std::size_t second = line.find(' ', first + 1);
        names.emplace_back(line.substr(first + 1, second == std::string_view::npos
                                                      ? std::string_view::npos
                                                      : second - first - 1));
    }
    return names;
}

std::string TagsLoadedMessage(std::size_t count) {
    return std::to_string(count) + " tags loaded";
}

}  // namespace tagloom
