// Word fields as both readers meet them: the instruction's meaning and the nesting of fields.
//
// A field is stored as begin, instruction, separator, result, end. Its instruction is hidden,
// its result shown. Fields nest: inside a result a field shows its own result; inside an
// instruction the results of nested fields are part of the instruction ({ HYPERLINK "{ REF a }" }).
// A field without a separator shows nothing, except the phonetic guides of EQ \o, which show
// their base text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tagloom::fields {

// Fields nested deeper than this are counted but not kept; what lies inside them is hidden.
// Word itself nests a few levels; the bound keeps the work per character constant.
inline constexpr std::size_t kMaxDepth = 64;
// Bytes kept of one instruction; an instruction holds a command and a few arguments.
inline constexpr std::size_t kMaxInstruction = 16 * 1024;

struct Switch {
    char name = 0;         // the character after the backslash, lower case for letters
    std::string argument;  // for switches that take one; empty otherwise
};

struct Instruction {
    std::string type;                    // the first word in upper case ("HYPERLINK")
    std::vector<std::string> arguments;  // words and quoted texts that belong to no switch
    std::vector<Switch> switches;

    // The argument of the first switch of that name, or nullptr.
    const std::string* switchArgument(char name) const;
};

// Splits an instruction (UTF-8) into its type, arguments and switches. Quotes may be straight
// or typographic; inside them "\\" stands for a backslash and "\"" for a quote. The general
// switches \* \@ \# take an argument; of the field's own switches, those the field type
// names (HYPERLINK: \l \o \t) do.
Instruction ParseInstruction(std::string_view text);

// For a HYPERLINK instruction, the address: the target, then "#" and the bookmark of a \l
// switch ("#bookmark" alone for a link inside the document). nullopt for other fields and
// links without a target.
std::optional<std::string> HyperlinkAddress(std::string_view instruction);

// For an EQ field that sets text over a base (\o, as Word writes phonetic guides:
// EQ \* jc2 \o\ad(\s\up 10(ruby),base)), the base text Word shows; nullopt otherwise.
std::optional<std::string> EquationBaseText(std::string_view instruction);

// Where a link's text begins in the paragraph being built.
struct TextPosition {
    std::int64_t offset = 0;  // code points
    std::size_t byte = 0;
};

// The open link of the nesting: its address and where its shown text began.
struct OpenLink {
    std::string address;
    TextPosition start;
};

// What a field leaves when it ends.
struct EndedField {
    std::optional<OpenLink> link;  // the link it showed, to be closed at the current position
    std::optional<std::string> shownText;  // text to show in place of a missing result (EQ \o)
};

// The fields open at a point of a story, fed with the field marks in text order. Links do not
// nest: inside a shown link, an inner link is part of the outer one.
class FieldNesting {
public:
    // A begin mark.
    void begin();
    // A separator mark: the innermost field's result begins at position. A HYPERLINK field
    // opens a link there unless a link is open already or linkAllowed is false (the reader has
    // a link of its own open).
    void separate(TextPosition position, bool linkAllowed = true);
    // An end mark; nullopt when no field is open (a stray mark).
    std::optional<EndedField> end();
    // Text while hidden(): part of the instruction being read, if any.
    void instructionText(std::string_view text);
    void instructionCharacter(char32_t c);

    // Text here belongs to an instruction: not shown.
    bool hidden() const { return !inInstruction_.empty() || overflow_ > 0; }
    std::size_t depth() const { return fields_.size() + overflow_; }
    // The shown link open here, or nullptr. A reader that ends a paragraph inside it closes
    // the part in that paragraph and sets its start to the next paragraph's beginning.
    OpenLink* openLink() { return link_ == kNone ? nullptr : &fields_[link_].link; }
    // Whether fields were nested deeper than kMaxDepth somewhere (their contents were hidden).
    bool overflowed() const { return overflowed_; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Field {
        bool inInstruction = true;
        std::string instruction;
        OpenLink link;
    };
    std::vector<Field> fields_;
    std::vector<std::size_t> inInstruction_;  // indexes of fields still in their instruction
    std::size_t overflow_ = 0;                // fields open beyond kMaxDepth
    std::size_t link_ = kNone;                // index of the field showing a link
    bool overflowed_ = false;
};

}  // namespace tagloom::fields
