/*
 * Reads Word field instructions and tracks nested fields while a reader streams their characters.
 * ParseInstruction takes the leading type word in ASCII upper case, splits the rest into words,
 * quoted texts and switches, and gives a switch the next token as its argument only where
 * takesArgument allows it. FieldNesting expects begin, then optionally separate, then end for each
 * field; instruction text in between goes to the innermost field still in its instruction part. At
 * separate, a top-level HYPERLINK starts a link that its end hands back; an EQ field ending
 * without a result yields its base text. Fields nested past kMaxDepth are only counted until their
 * ends.
 */
#include "source/Fields.h"

#include "base/Utf8.h"

namespace tagloom::fields {

namespace {

bool isBlank(char32_t c) {
    // Every character below 0x20, tab and line breaks included, separates words, as does the
    // no-break space 0xA0.
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0xA0 || c < 0x20;
}
bool isOpeningQuote(char32_t c) {
    // Quoted text ends at the first character isClosingQuote accepts, whichever of these
    // characters opened it.
    return c == U'"' || c == 0x201C || c == 0x201E;
}
bool isClosingQuote(char32_t c) {
    return c == U'"' || c == 0x201D || c == 0x201C;
}

struct Token {
    std::string text;
    bool isSwitch = false;  // \x outside quotes
};

// Splits an instruction into words, quoted texts and switches.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    // Decodes the character at the given position without moving i, giving U'\0' past the end.
    const auto peek = [&](std::size_t at) {
        std::size_t p = at;
        return p < s.size() ? utf8::Next(s, p) : U'\0';
    };
    while (i < s.size()) {
        std::size_t next = i;
        const char32_t c = utf8::Next(s, next);
        if (isBlank(c)) {
            i = next;
            continue;
        }
        if (c == U'\\' && next == s.size()) break;  // a lone backslash at the end
        Token token;
        if (isOpeningQuote(c)) {
            i = next;
            while (i < s.size()) {
                std::size_t after = i;
                char32_t q = utf8::Next(s, after);
                if (isClosingQuote(q)) break;
                if (q == U'\\' && after < s.size() && (s[after] == '\\' || s[after] == '"')) {
                    q = static_cast<unsigned char>(s[after]);
                    ++after;
                }
                utf8::Append(token.text, q);
                i = after;
            }
            // Steps over the closing quote; an unclosed quote takes the rest of the text.
            if (i < s.size()) utf8::Next(s, i);  // the closing quote
        } else if (c == U'\\' && next < s.size() && s[next] != '\\' && !isBlank(peek(next))) {
            token.isSwitch = true;
            std::size_t end = next;
            utf8::Next(s, end);
            token.text = s.substr(i, end - i);
            i = end;
        } else {
            while (i < s.size()) {
                std::size_t after = i;
                char32_t w = utf8::Next(s, after);
                if (isBlank(w)) break;
                // In a plain word a doubled backslash stands for one: C:\\dir gives C:\dir.
                if (w == U'\\' && after < s.size() && s[after] == '\\') ++after;
                utf8::Append(token.text, w);
                i = after;
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// The formatting switches \* \@ \# take an argument in every field type; otherwise only
// HYPERLINK's \l \o \t do. All other switches are flags.
bool takesArgument(std::string_view type, char name) {
    if (name == '*' || name == '@' || name == '#') return true;
    if (type == "HYPERLINK") return name == 'l' || name == 'o' || name == 't';
    return false;
}

// Where the type word ends; it may run into a switch or a quote ("PAGE\* MERGEFORMAT").
std::size_t typeEnd(std::string_view text, std::size_t& start) {
    // Skips leading blanks and reports where the type starts through start. The type ends at a
    // blank, a backslash or an opening quote, so "PAGE\* MERGEFORMAT" has the type PAGE.
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i;
        if (!isBlank(utf8::Next(text, next))) break;
        i = next;
    }
    start = i;
    while (i < text.size()) {
        std::size_t next = i;
        const char32_t c = utf8::Next(text, next);
        if (isBlank(c) || c == U'\\' || isOpeningQuote(c)) break;
        i = next;
    }
    return i;
}

std::string typeOf(std::string_view text) {
    std::size_t start = 0;
    const std::size_t end = typeEnd(text, start);
    std::string type;
    // Only a to z are raised to upper case; other bytes pass as they are.
    for (char c : text.substr(start, end - start))
        type += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    return type;
}

}  // namespace

// Returns the first switch of that name, or nullptr. Names are stored in lower case, so callers
// ask with lower case. The pointer lives as long as this Instruction.
const std::string* Instruction::switchArgument(char name) const {
    for (const Switch& s : switches) {
        if (s.name == name) return &s.argument;
    }
    return nullptr;
}

Instruction ParseInstruction(std::string_view text) {
    Instruction out;
    std::size_t start = 0;
    const std::size_t end = typeEnd(text, start);
    out.type = typeOf(text);
    const std::vector<Token> tokens = tokenize(text.substr(end));
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        if (!token.isSwitch) {
            out.arguments.push_back(token.text);
            continue;
        }
        Switch s;
        // Lower-casing lets \L and \l find the same switch.
        s.name = lowerAscii(token.text[1]);
        // A following switch is not taken as an argument, so "\l \o" leaves \l with an empty
        // argument.
        if (takesArgument(out.type, s.name) && t + 1 < tokens.size() && !tokens[t + 1].isSwitch)
            s.argument = tokens[++t].text;
        out.switches.push_back(std::move(s));
    }
    return out;
}

std::optional<std::string> HyperlinkAddress(std::string_view text) {
    const Instruction instruction = ParseInstruction(text);
    if (instruction.type != "HYPERLINK") return std::nullopt;
    std::string address =
        instruction.arguments.empty() ? std::string() : instruction.arguments.front();
    const std::string* bookmark = instruction.switchArgument('l');
    if (bookmark && !bookmark->empty()) address += "#" + *bookmark;
    if (address.empty()) return std::nullopt;
    return address;
}

std::optional<std::string> EquationBaseText(std::string_view text) {
    if (typeOf(text) != "EQ") return std::nullopt;
    // The \o switch with its options (\ad, \al, ...), then "(" and the arguments.
    std::size_t pos = text.find("\\o");
    if (pos == std::string_view::npos) return std::nullopt;
    pos = text.find('(', pos);
    if (pos == std::string_view::npos) return std::nullopt;
    // The last argument at the outermost level, up to the matching ")".
    std::size_t depth = 0;
    std::string argument;
    bool argumentIsCommand = false;  // holds a switch of its own, not plain text
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() &&
            (text[i + 1] == ',' || text[i + 1] == '(' || text[i + 1] == ')')) {
            argument += text[++i];  // an escaped comma or parenthesis is text
            continue;
        }
        // Any unescaped backslash marks the current argument as a command. The marker is reset
        // only at an outer comma, so a command as the last argument yields nothing.
        if (c == '\\') argumentIsCommand = true;
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0) {
                if (argumentIsCommand) return std::nullopt;
                return argument;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            argument.clear();
            argumentIsCommand = false;
            continue;
        }
        argument += c;
    }
    // The text ended before the outer ")" closed, so there is no base text.
    return std::nullopt;
}

// Once the depth limit is reached, this field and every field nested in it only raise overflow_
// until their ends lower it again; overflowed_ remembers that this happened. The index is pushed
// before emplace_back, so it is the new field's index.
void FieldNesting::begin() {
    if (overflow_ > 0 || fields_.size() >= kMaxDepth) {
        ++overflow_;
        overflowed_ = true;
        return;
    }
    inInstruction_.push_back(fields_.size());
    fields_.emplace_back();
}

void FieldNesting::separate(TextPosition position, bool linkAllowed) {
    // Ignored while overflowing, with no open field, or when the innermost field has already been
    // separated.
    if (overflow_ > 0 || fields_.empty() || !fields_.back().inInstruction) return;
    Field& field = fields_.back();
    field.inInstruction = false;
    inInstruction_.pop_back();
    // A link starts only when no enclosing field is still in its instruction, no link is open, and
    // the caller allows it. This keeps a HYPERLINK inside another field's instruction from
    // becoming a link.
    if (inInstruction_.empty() && link_ == kNone && linkAllowed) {
        if (std::optional<std::string> address = HyperlinkAddress(field.instruction)) {
            field.link.address = std::move(*address);
            field.link.start = position;
            link_ = fields_.size() - 1;
        }
    }
    // The instruction is no longer read after separation, so its memory is released at once.
    field.instruction.clear();
    field.instruction.shrink_to_fit();
}

std::optional<EndedField> FieldNesting::end() {
    // An end inside the overflow matches a begin that was only counted, and returns an empty
    // field. An end with no open field returns nullopt instead.
    if (overflow_ > 0) {
        --overflow_;
        return EndedField{};
    }
    if (fields_.empty()) return std::nullopt;
    Field& field = fields_.back();
    EndedField ended;
    // The field never reached a separator, so it has no result; the EQ base text is taken only
    // when no enclosing instruction is open.
    if (field.inInstruction) {
        inInstruction_.pop_back();
        // A phonetic guide stores no result: Word shows its base text.
        if (inInstruction_.empty()) ended.shownText = EquationBaseText(field.instruction);
    }
    // The link is handed back only by the end of the field whose separate started it.
    if (link_ == fields_.size() - 1) {
        ended.link = std::move(field.link);
        link_ = kNone;
    }
    fields_.pop_back();
    return ended;
}

void FieldNesting::instructionText(std::string_view text) {
    if (overflow_ > 0 || inInstruction_.empty()) return;
    std::string& instruction = fields_[inInstruction_.back()].instruction;
    // Instructions stop growing at kMaxInstruction bytes; longer text is cut at that length.
    if (instruction.size() >= kMaxInstruction) return;
    instruction.append(text.substr(0, kMaxInstruction - instruction.size()));
}

void FieldNesting::instructionCharacter(char32_t c) {
    if (overflow_ > 0 || inInstruction_.empty()) return;
    std::string& instruction = fields_[inInstruction_.back()].instruction;
    if (instruction.size() >= kMaxInstruction) return;
    // Control characters (the 1 that anchors a link's data in the Data stream, for one)
    // separate words.
    utf8::Append(instruction, c < 0x20 ? U' ' : c);
}

}  // namespace tagloom::fields
