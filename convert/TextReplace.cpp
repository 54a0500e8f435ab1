#include "convert/TextReplace.h"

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
    for (char c : text) {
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
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string NumberWithBlank(long long value) {
    return (value < 0 ? "" : " ") + std::to_string(value);
}

}  // namespace tagloom
