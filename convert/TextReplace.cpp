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

std::string NumberWithBlank(long long value) {
    return (value < 0 ? "" : " ") + std::to_string(value);
}

}  // namespace tagloom
