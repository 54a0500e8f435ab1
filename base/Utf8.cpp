/*
 * Encodes and decodes UTF-8 for the rest of the program. Append encodes one code point, and
 * NextValid decodes one well-formed sequence. Next wraps NextValid with a one-byte U+FFFD
 * fallback. Sanitize, OffsetOf, ToCodePoints and the two From functions are loops over these, so a
 * malformed byte becomes one U+FFFD and an invalid code point is written as U+FFFD. Length and
 * LowerAscii work on the bytes directly.
 */
#include "base/Utf8.h"

namespace tagloom::utf8 {

void Append(std::string& out, char32_t cp) {
    // Replacing first keeps the output well-formed: U+FFFD then takes the three-byte branch.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::optional<char32_t> NextValid(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // pos + extra is the index of the last continuation byte. A sequence cut short by the end of
    // the text is malformed, and pos stays where it was.
    if (pos + extra >= text.size()) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    pos += extra + 1;
    return cp;
}

char32_t Next(std::string_view text, std::size_t& pos) {
    if (const std::optional<char32_t> cp = NextValid(text, pos)) return *cp;
    ++pos;
    return 0xFFFD;
}

std::int64_t Length(std::string_view text) {
    std::int64_t count = 0;
    for (unsigned char c : text) {
        // Counts every byte that is not a continuation byte (10xxxxxx); on well-formed text that
        // is one per code point.
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string Sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t before = pos;
        const char32_t cp = Next(text, pos);
        // Only a single malformed byte is replaced. A U+FFFD that stands in the text as its three
        // bytes is copied as it is, like any other well-formed sequence.
        if (cp == 0xFFFD && pos - before == 1 && static_cast<unsigned char>(text[before]) >= 0x80) {
            Append(out, 0xFFFD);
        } else {
            out.append(text.substr(before, pos - before));
        }
    }
    return out;
}

std::size_t OffsetOf(std::string_view text, std::int64_t index) {
    std::size_t pos = 0;
    // An index of zero or below gives offset 0, and an index past the end stops at the text size.
    while (index > 0 && pos < text.size()) {
        Next(text, pos);
        --index;
    }
    return pos;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate
            // without its partner is passed on alone, and Append turns it into U+FFFD.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        Append(out, cp);
    }
    return out;
}

std::string FromCodePoints(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) Append(out, cp);
    return out;
}

std::u32string ToCodePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) out.push_back(Next(text, pos));
    return out;
}

}  // namespace tagloom::utf8
