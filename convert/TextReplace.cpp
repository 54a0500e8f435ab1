#include "convert/TextReplace.h"

#include "base/Utf8.h"

namespace tagloom {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string scratch;
    ReplaceAll(text, from, to, scratch);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to, std::string& out) {
    if (from.empty()) return;
    std::size_t found = text.find(from);
    if (found == std::string::npos) return;
    out.clear();
    out.reserve(text.size() + (to.size() > from.size() ? text.size() / 8 : 0));
    std::size_t pos = 0;
    while (found != std::string::npos) {
        out.append(text, pos, found - pos);
        out.append(to);
        pos = found + from.size();
        found = text.find(from, pos);
    }
    out.append(text, pos, std::string::npos);
    text.swap(out);
}

std::string EscapedValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x80) {
            // Well-formed characters stay; a broken sequence and the two non-characters
            // XML forbids do not.
            const char32_t cp = utf8::Next(text, pos);
            utf8::Append(out, cp == 0xFFFE || cp == 0xFFFF ? U' ' : cp);
            continue;
        }
        ++pos;
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                // other control characters have no place in XML
                out.push_back(c < 0x20 ? ' ' : static_cast<char>(c));
        }
    }
    return out;
}

std::string NumberWithBlank(long long value) {
    return (value < 0 ? "" : " ") + std::to_string(value);
}

}  // namespace tagloom
