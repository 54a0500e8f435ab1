#include "convert/TextReplace.h"

#include <string.h>

#include "convert/XmlTree.h"

namespace tagloom {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string scratch;
    ReplaceAll(text, from, to, scratch);
}

namespace {

// Where from occurs in text at or behind pos, or npos. memmem skips through text that is dense
// in the pattern's first character (tags in markup) far faster than a search for that character.
std::size_t findFrom(const std::string& text, std::string_view from, std::size_t pos) {
    if (pos > text.size()) return std::string::npos;
    const void* found = ::memmem(text.data() + pos, text.size() - pos, from.data(), from.size());
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                 : std::string::npos;
}

}  // namespace

void ReplaceAll(std::string& text, std::string_view from, std::string_view to, std::string& out) {
    if (from.empty()) return;
    std::size_t found = findFrom(text, from, 0);
    if (found == std::string::npos) return;
    out.clear();
    out.reserve(text.size() + (to.size() > from.size() ? text.size() / 8 : 0));
    std::size_t pos = 0;
    while (found != std::string::npos) {
        out.append(text, pos, found - pos);
        out.append(to);
        pos = found + from.size();
        found = findFrom(text, from, pos);
    }
    out.append(text, pos, std::string::npos);
    text.swap(out);
}

std::string EscapedValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendXmlEscaped(out, text, XmlQuote::Single);
    return out;
}

std::string NumberWithBlank(long long value) {
    return (value < 0 ? "" : " ") + std::to_string(value);
}

}  // namespace tagloom
