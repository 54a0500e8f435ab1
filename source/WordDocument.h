// The questions the converter asks of a source document, answered by our readers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tagloom {

// Positions and lengths count characters (Unicode code points) of the main text;
// paragraph marks count as one character each. All texts are UTF-8.

// Underline kinds as Word numbers them (wdUnderline): only Single starts a marked run.
enum UnderlineKind : std::uint8_t {
    UnderlineNone = 0,
    UnderlineSingle = 1,
    UnderlineWords = 2,
    UnderlineDouble = 3,
    UnderlineDotted = 4,
    UnderlineThick = 6,
    UnderlineOther = 99,  // any other kind the file names
};

struct CharFormat {
    bool bold = false;
    bool italic = false;
    bool smallCaps = false;
    std::uint8_t underline = UnderlineNone;

    friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

// A stretch of a paragraph's characters with one effective format.
struct FormatRun {
    std::int64_t start = 0;   // offset inside the paragraph, 0-based
    std::int64_t length = 0;  // > 0
    CharFormat format;
};

// A footnote (or endnote) reference mark inside a paragraph.
struct FootnoteRef {
    std::int64_t offset = 0;  // the reference mark's offset inside the paragraph
    std::string text;         // the note's text, its paragraphs joined by one blank
    std::int64_t number = 0;  // 1-based, in document order of the notes' first references
    // A further reference to a note referenced before (Word makes one reference per note; a
    // crafted file may make millions): it has the first one's number and no text, and gives
    // only its mark.
    bool repeat = false;
    bool endnote = false;  // an endnote: numbered apart from the footnotes
};

// The characters of one hyperlink inside a paragraph.
struct HyperlinkSpan {
    std::int64_t start = 0;   // offset inside the paragraph
    std::int64_t length = 0;  // > 0
    std::string address;      // target; "#bookmark" for a link inside the document
    std::string displayText;  // what the reader sees
};

// The kinds of list a paragraph can be in. The values are Word's own list types (wdListType),
// which the document dump prints.
enum class ListKind : std::uint8_t {
    None = 0,
    Bullets = 2,   // picture bullets too
    Numbered = 3,  // any numbering, numbered headings too
};

struct ListInfo {
    ListKind kind = ListKind::None;
    int level = 0;  // 1 for the outermost level; 0 when not in a list
    bool inList() const { return kind != ListKind::None; }
    bool operator==(const ListInfo&) const = default;
};

struct CharRange {
    std::int64_t start = 0;
    std::int64_t end = 0;  // behind the last character
};

// One opened source document, read completely into memory by its reader.
// Paragraphs are numbered from 1. Implementations keep their answers in arrays:
// every call here is a lookup, never a search of the file.
class WordDocument {
public:
    virtual ~WordDocument() = default;

    virtual std::int64_t paragraphCount() const = 0;
    // Every character of the main text, paragraph marks included.
    virtual std::int64_t characterCount() const = 0;
    // The style name as stored in the document ("Normal", "Heading 1", "Standard").
    virtual const std::string& paragraphStyle(std::int64_t paragraph) const = 0;
    // end lies behind the paragraph mark.
    virtual CharRange paragraphBounds(std::int64_t paragraph) const = 0;
    // Characters from start up to end; paragraph marks read as "\r" (13).
    // Control characters stay: 11 line break, 1 object, 31 optional hyphen, 12 page break;
    // dashes as U+2013 and U+2014.
    virtual std::string rangeText(std::int64_t start, std::int64_t end) const = 0;
    // The paragraph's text without its mark; same as rangeText(start, end - 1).
    virtual std::string paragraphText(std::int64_t paragraph) const = 0;
    virtual ListInfo listInfo(std::int64_t paragraph) const = 0;
    // Formats of the paragraph's characters and its mark: runs in order, adjacent runs
    // differ, together covering offsets 0 .. text length (the mark is the last one).
    virtual std::span<const FormatRun> formatRuns(std::int64_t paragraph) const = 0;
    // In order of offset.
    virtual std::span<const FootnoteRef> footnotes(std::int64_t paragraph) const = 0;
    // In order of start, never overlapping; links may touch.
    virtual std::span<const HyperlinkSpan> hyperlinks(std::int64_t paragraph) const = 0;
    // True when the paragraph is alike in everything to the one before it (text, style, list,
    // formats, and neither has notes or links), so that it converts as that one did. False
    // answers are always safe: they only cost the work again.
    virtual bool sameAsPrevious(std::int64_t paragraph) const {
        (void)paragraph;
        return false;
    }
    // How many paragraphs right behind this one are alike to it, as sameAsPrevious answers.
    virtual std::int64_t alikeFollowing(std::int64_t paragraph) const {
        std::int64_t count = 0;
        while (paragraph + count < paragraphCount() && sameAsPrevious(paragraph + count + 1))
            ++count;
        return count;
    }
    // Damage the reader lived with (a broken list table, fields nested too deep, a part it
    // skipped), one sentence each, without the file's name; empty for a sound document.
    virtual std::span<const std::string> warnings() const { return {}; }
};

}  // namespace tagloom
