#include "source/doc/Fields.h"

#include <vector>

#include "base/Utf8.h"

namespace tagloom::doc {

namespace {

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0;
}
bool isOpeningQuote(char16_t c) {
    return c == u'"' || c == 0x201C || c == 0x201E;
}
bool isClosingQuote(char16_t c) {
    return c == u'"' || c == 0x201D || c == 0x201C;
}

struct Token {
    std::u16string text;
    bool isSwitch = false;  // \x outside quotes
};

// Splits an instruction into words, quoted arguments and switches.
std::vector<Token> tokenize(std::u16string_view s) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        if (isBlank(s[i])) {
            ++i;
            continue;
        }
        Token token;
        if (isOpeningQuote(s[i])) {
            ++i;
            while (i < s.size() && !isClosingQuote(s[i])) {
                if (s[i] == u'\\' && i + 1 < s.size() && (s[i + 1] == u'\\' || s[i + 1] == u'"'))
                    ++i;
                token.text += s[i++];
            }
            if (i < s.size()) ++i;  // the closing quote
        } else if (s[i] == u'\\' && i + 1 < s.size() && s[i + 1] != u'\\') {
            token.isSwitch = true;
            token.text = s.substr(i, 2);
            i += 2;
        } else {
            while (i < s.size() && !isBlank(s[i])) {
                if (s[i] == u'\\' && i + 1 < s.size() && s[i + 1] == u'\\') ++i;
                token.text += s[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

std::string toUtf8(std::u16string_view text) {
    return utf8::fromUtf16(text);
}

}  // namespace

std::string fieldType(std::u16string_view instruction) {
    std::size_t i = 0;
    while (i < instruction.size() && isBlank(instruction[i])) ++i;
    std::string type;
    while (i < instruction.size() && !isBlank(instruction[i]) && instruction[i] != u'\\' &&
           !isOpeningQuote(instruction[i])) {
        const char16_t c = instruction[i++];
        type += c < 0x80 ? static_cast<char>(c >= u'a' && c <= u'z' ? c - 32 : c) : '?';
    }
    return type;
}

std::optional<std::string> hyperlinkAddress(std::u16string_view instruction) {
    if (fieldType(instruction) != "HYPERLINK") return std::nullopt;
    std::vector<Token> tokens = tokenize(instruction);
    std::u16string target, bookmark;
    bool haveTarget = false;
    // Token 0 is the field type. Switches with an argument: \l bookmark, \o tooltip, \t frame,
    // and the general \* \@ \# formats; \m and \n stand alone.
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.isSwitch) {
            const char16_t name = lower(token.text[1]);
            const bool takesArgument = name == u'l' || name == u'o' || name == u't' ||
                                       name == u'*' || name == u'@' || name == u'#';
            if (takesArgument && i + 1 < tokens.size() && !tokens[i + 1].isSwitch) {
                if (name == u'l') bookmark = tokens[i + 1].text;
                ++i;
            }
            continue;
        }
        if (!haveTarget) {
            target = token.text;
            haveTarget = true;
        }
    }
    if (target.empty() && bookmark.empty()) return std::nullopt;
    std::string address = toUtf8(target);
    if (!bookmark.empty()) address += "#" + toUtf8(bookmark);
    return address;
}

std::optional<std::u16string> equationBaseText(std::u16string_view instruction) {
    if (fieldType(instruction) != "EQ") return std::nullopt;
    // The \o switch with its options (\ad, \al, ...), then "(" and the arguments.
    std::size_t pos = instruction.find(u"\\o");
    if (pos == std::u16string_view::npos) return std::nullopt;
    pos = instruction.find(u'(', pos);
    if (pos == std::u16string_view::npos) return std::nullopt;
    // The last argument at the outermost level, up to the matching ")".
    std::size_t depth = 0;
    std::u16string argument;
    bool argumentIsCommand = false;  // holds a switch of its own, not plain text
    for (std::size_t i = pos + 1; i < instruction.size(); ++i) {
        const char16_t c = instruction[i];
        if (c == u'\\' && i + 1 < instruction.size() &&
            (instruction[i + 1] == u',' || instruction[i + 1] == u'(' ||
             instruction[i + 1] == u')')) {
            argument += instruction[++i];  // an escaped comma or parenthesis is text
            continue;
        }
        if (c == u'\\') argumentIsCommand = true;
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth == 0) {
                if (argumentIsCommand) return std::nullopt;
                return argument;
            }
            --depth;
        } else if (c == u',' && depth == 0) {
            argument.clear();
            argumentIsCommand = false;
            continue;
        }
        argument += c;
    }
    return std::nullopt;
}

}  // namespace tagloom::doc
