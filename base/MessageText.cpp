/*
 * Makes arbitrary bytes fit for a message line. printable walks the text one UTF-8 sequence at a
 * time: well-formed printable sequences are copied, and every other byte becomes \xNN.
 * PrintableText and QuotedText differ only in the quoting flag and the surrounding quotes.
 */
#include "base/MessageText.h"

#include <cstdio>

namespace tagloom {

namespace {

// Length of the well-formed UTF-8 sequence at pos (shortest form, no surrogates, at most
// U+10FFFF), or 0 when the byte there starts none.
std::size_t sequenceLength(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return 1;
    std::size_t extra;
    char32_t c;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // The last continuation byte sits at pos + extra, so it must lie inside the text; a sequence
    // cut off at the end gives 0.
    if (pos + extra >= text.size()) return 0;
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    // This rejects overlong forms. For example, C0 80 decodes to 0, which is below the minimum
    // 0x80, so its lead byte is escaped alone.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return extra + 1;
}

void appendEscaped(std::string& out, unsigned char byte) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
    out += buffer;
}

std::string printable(std::string_view text, bool quoting) {
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t pos = 0; pos < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        const std::size_t length = sequenceLength(text, pos);
        // Only one byte is escaped per step, so the bytes after a bad lead are examined afresh. A
        // lone 0xE9, for example, becomes \xE9.
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            appendEscaped(out, byte);
            ++pos;
            continue;
        }
        if (quoting && (byte == '"' || byte == '\\')) out += '\\';
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

}  // namespace

std::string PrintableText(std::string_view text) {
    return printable(text, false);
}

std::string QuotedText(std::string_view text) {
    return "\"" + printable(text, true) + "\"";
}

}  // namespace tagloom
