// The ".docx" reader.
//
// Supported:
// - the package through its relationships (ECMA-376 Part 2): the main document part named by
//   the package's officeDocument relationship, its styles, numbering, footnotes, endnotes and
//   hyperlink relationships; transitional and strict namespaces
// - paragraphs of the body in document order, also inside tables (nested tables too: every
//   cell paragraph is a paragraph, in reading order, as in Word's paragraph collection; rows
//   add no paragraphs of their own), block, row, cell and inline content controls (w:sdt),
//   custom XML, smart tags, inserted and moved-to text (w:ins, w:moveTo)
// - style names as Word shows them (DisplayStyleName), the default paragraph style for a
//   paragraph without w:pStyle
// - effective bold, italic, small caps, underline kind and hidden text per run: document
//   defaults, paragraph style chain, character style chain, direct formatting, toggle
//   properties (ECMA-376 17.7.3); the paragraph mark's format from w:pPr/w:rPr
// - lists from w:numPr of the paragraph or its style chain, levels tied to a style through
//   w:lvl/w:pStyle, numStyleLink
// - footnotes and endnotes as notes, each kind numbered in document order, their text
//   (paragraphs joined by a blank, blanks and tabs around it trimmed) at a reference mark
//   U+0002 (none for a custom mark, w:customMarkFollows: the mark is the text that follows)
// - hyperlinks from w:hyperlink (relationship target, "#anchor") and HYPERLINK fields,
//   simple and complex, nested in other fields too; other fields give their result
//   (source/Fields.h, shared with the ".doc" reader); links do not nest
// - w:br (11; page and column breaks 12), w:cr (11), w:tab and w:ptab (tab), w:softHyphen
//   (31), w:noBreakHyphen (U+2011, as the ".doc" reader gives it), w:sym (its character,
//   w:char, as the font w:font shows it), inline w:drawing, w:pict, w:object (1; floating
//   ones, anchored outside the text flow, and text boxes give nothing, as in the ".doc"
//   reader), math text (m:t)
// - text in the symbol fonts Symbol, Wingdings, Webdings (w:rFonts w:ascii, through the
//   styles too) as the Unicode characters it shows
// - deleted text (w:del, w:moveFrom) left out, and a deleted paragraph mark joins its
//   paragraph to the next one; hidden text (w:vanish) left out
// - mc:AlternateContent: the fallback, else the first choice
//
// Not supported (left out on purpose): headers, footers, comments, text boxes and shapes'
// text, the glossary document, table style formatting, frames; field codes are never shown.

#include "source/docx/DocxReader.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "base/ByteScan.h"
#include "base/Utf8.h"
#include "source/Fields.h"
#include "source/SourceError.h"
#include "source/docx/Styles.h"
#include "source/docx/WordNames.h"
#include "source/docx/XmlBatches.h"

namespace tagloom::docx {

namespace {

constexpr int kMaxDepth = 200;  // element nesting we follow; deeper is refused
// A link address beyond this is damage (or an attack: copied per link, it would multiply):
// the link is dropped, its text kept. A field's address is cut at fields::kMaxInstruction anyway.
constexpr std::size_t kMaxAddress = 64 * 1024;

bool hasTypeSuffix(std::string_view type, std::string_view name) {
    // Transitional ".../officeDocument/2006/relationships/x" and strict
    // ".../officeDocument/relationships/x".
    const std::string suffix = "/relationships/" + std::string(name);
    return type.size() > suffix.size() && type.substr(type.size() - suffix.size()) == suffix;
}

// The parts a story walk reads from.
struct Sources {
    const StyleSheet* styles = nullptr;
    std::unordered_map<std::string, std::string> hyperlinkTargets;  // relationship id -> URI
    std::unordered_map<std::string, std::size_t> overlongTargets;   // id -> length, not kept
    std::unordered_map<std::string, std::string> footnotes;         // w:id -> text
    std::unordered_map<std::string, std::string> endnotes;
    std::string partName;  // for messages
    std::string displayName;
    bool* fieldsTooDeep = nullptr;  // set when a story nests fields beyond the bound
};

// Walks one story (the body, or one note) and builds its paragraphs.
class StoryWalker {
public:
    StoryWalker(const Sources& sources, const WordNames& names, bool mainStory)
        : sources_(sources),
          names_(names),
          main_(mainStory),
          paragraphName_(names.qualified("p")) {}

    std::vector<ParagraphData>& paragraphs() { return paragraphs_; }
    std::int64_t overlongLinks() const { return overlongLinks_; }
    void setSink(StoredDocument* sink) { sink_ = sink; }
    // The paragraphs' texts joined by a blank, instead of paragraphs (a note's text).
    void setJoinedText(std::string* joined) { joined_ = joined; }

    void walkBlocks(pugi::xml_node container, int depth) {
        checkDepth(depth);
        for (pugi::xml_node node = container.first_child(); node; node = node.next_sibling()) {
            // A paragraph without content after one such as it: nothing of it can differ from
            // the one before, so the store counts one more of that.
            if (repeatBare_ && !node.first_child() && isParagraph(node)) {
                sink_->appendAgain();
                continue;
            }
            const std::string_view name = names_.local(node);
            if (name == "p") {
                paragraph(node, depth + 1);
            } else if (name == "tbl" || name == "tr" || name == "tc" || name == "customXml" ||
                       name == "sdtContent" || name == "ins" || name == "moveTo") {
                walkBlocks(node, depth + 1);
            } else if (name == "sdt") {
                walkBlocks(names_.child(node, "sdtContent"), depth + 1);
            } else if (name.empty()) {
                if (const pugi::xml_node branch = alternateBranch(node))
                    walkBlocks(branch, depth + 1);
            }
            // w:sectPr, w:tblPr, w:trPr, w:tcPr, bookmarks, w:del, ...: no text of the body.
        }
    }

    // Emits a paragraph still held back by a deleted mark at the end of the story.
    void finish() {
        if (carrying_) {  // style, list and mark format are already those of the last part
            carrying_ = false;
            emitParagraph();
        }
    }

    // Whether fields were nested deeper than the one bound somewhere in the story.
    bool fieldsTooDeep() const { return fields_.overflowed(); }

private:
    void checkDepth(int depth) const {
        if (depth > kMaxDepth)
            throw SourceError(sources_.displayName, "part " + sources_.partName +
                                                        " nests elements deeper than " +
                                                        std::to_string(kMaxDepth) + " levels");
    }

    // The same as names_.local(node) == "p", without measuring the name first.
    bool isParagraph(pugi::xml_node node) const {
        const char* name = node.name();
        const char* wanted = paragraphName_.c_str();
        while (*wanted && *name == *wanted) {
            ++name;
            ++wanted;
        }
        return *name == *wanted;
    }

    // mc:AlternateContent (ECMA-376 Part 3): we understand no extension, so the fallback.
    pugi::xml_node alternateBranch(pugi::xml_node node) const {
        if (names_.compatLocal(node) != "AlternateContent") return {};
        pugi::xml_node choice;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            const std::string_view name = names_.compatLocal(c);
            if (name == "Fallback") return c;
            if (name == "Choice" && !choice) choice = c;
        }
        return choice;
    }

    void paragraph(pugi::xml_node p, int depth) {
        // Bare: no content, and nothing carried over into it or open across it.
        const bool bare = sink_ && !p.first_child() && !carrying_ && fields_.depth() == 0;
        repeatBare_ = false;
        const pugi::xml_node pPr = names_.child(p, "pPr");
        std::string_view styleId;
        NumberingRef numbering;
        pugi::xml_node markRPr;
        if (pPr) {
            for (pugi::xml_node c = pPr.first_child(); c; c = c.next_sibling()) {
                const std::string_view name = names_.local(c);
                if (name == "pStyle") {
                    styleId = c.attribute(names_.val.c_str()).value();
                } else if (name == "numPr") {
                    if (const pugi::xml_node n = names_.child(c, "numId"))
                        numbering.numId = ParseInt(n.attribute(names_.val.c_str()).value(), -1);
                    if (const pugi::xml_node n = names_.child(c, "ilvl"))
                        numbering.ilvl = ParseInt(n.attribute(names_.val.c_str()).value(), -1);
                } else if (name == "rPr") {
                    markRPr = c;
                }
            }
        }
        if (!carrying_) current_.reset();
        carrying_ = false;
        paragraphStyle_ = sources_.styles->paragraphStyle(styleId);

        for (pugi::xml_node node = p.first_child(); node; node = node.next_sibling())
            inlineContent(node, depth + 1);

        // The paragraph mark (ECMA-376 17.3.1.29): its format, and whether it was deleted.
        RunProps markProps;
        std::string_view markStyle;
        bool markDeleted = false;
        if (markRPr) {
            markProps.read(markRPr, names_);
            for (pugi::xml_node c = markRPr.first_child(); c; c = c.next_sibling()) {
                const std::string_view name = names_.local(c);
                if (name == "rStyle") markStyle = c.attribute(names_.val.c_str()).value();
                if (name == "del" || name == "moveFrom") markDeleted = true;
            }
        }
        markFormat_ = sources_.styles->resolve(paragraphStyle_, markStyle, markProps).format;
        current_.style = sources_.styles->paragraphStyleName(paragraphStyle_);
        current_.list = sources_.styles->listInfo(paragraphStyle_, numbering);
        if (markDeleted) {
            // The paragraph runs on into the next one, as after accepting the deletion; the
            // next paragraph's mark, style and list are the joined paragraph's.
            carrying_ = true;
            return;
        }
        emitParagraph();
        repeatBare_ = bare;
    }

    void emitParagraph() {
        current_.runs.push_back({length_, 1, markFormat_});
        // A HYPERLINK field whose result goes on into the next paragraph: its part here.
        if (fields::OpenLink* link = fields_.openLink()) {
            addLink(link->start.offset, link->start.byte, link->address);
            link->start = {};
        }
        if (sink_) {
            sink_->appendParagraph(current_);
        } else if (joined_) {
            if (!joined_->empty()) *joined_ += ' ';
            *joined_ += current_.text;
        } else {
            paragraphs_.push_back(std::move(current_));
        }
        current_.reset();
        length_ = 0;
    }

    bool visible() const { return !fields_.hidden(); }

    void inlineContent(pugi::xml_node node, int depth) {
        checkDepth(depth);
        const std::string_view name = names_.local(node);
        if (name == "r") {
            run(node, depth + 1);
        } else if (name == "hyperlink") {
            hyperlink(node, depth + 1);
        } else if (name == "fldSimple") {
            simpleField(node, depth + 1);
        } else if (name == "ins" || name == "moveTo" || name == "smartTag" || name == "customXml" ||
                   name == "sdtContent" || name == "dir" || name == "bdo") {
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
                inlineContent(c, depth + 1);
        } else if (name == "sdt") {
            const pugi::xml_node content = names_.child(node, "sdtContent");
            for (pugi::xml_node c = content.first_child(); c; c = c.next_sibling())
                inlineContent(c, depth + 1);
        } else if (name.empty()) {
            if (const pugi::xml_node branch = alternateBranch(node)) {
                for (pugi::xml_node c = branch.first_child(); c; c = c.next_sibling())
                    inlineContent(c, depth + 1);
            } else if (names_.mathLocal(node) == "oMathPara" || names_.mathLocal(node) == "oMath") {
                math(node, depth + 1);
            }
        }
        // w:del, w:moveFrom: deleted; w:pPr, bookmarks, comment ranges, proofing marks: no text.
    }

    void math(pugi::xml_node node, int depth) {
        checkDepth(depth);
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (names_.mathLocal(c) == "t") {
                if (visible()) appendText(c.child_value(), currentFormat_);
            } else if (c.type() == pugi::node_element) {
                math(c, depth + 1);
            }
        }
    }

    void hyperlink(pugi::xml_node node, int depth) {
        // Links do not nest: inside a link, an inner one is part of the outer.
        if (elementLinkOpen_ || fields_.openLink()) {
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
                inlineContent(c, depth);
            return;
        }
        std::string address;
        const pugi::xml_attribute rel = node.attribute(names_.relId.c_str());
        const std::string_view anchor = node.attribute(names_.anchor.c_str()).value();
        std::size_t length = anchor.empty() ? 0 : anchor.size() + 1;
        if (rel) {
            const auto found = sources_.hyperlinkTargets.find(rel.value());
            if (found != sources_.hyperlinkTargets.end()) {
                length += found->second.size();
                if (length <= kMaxAddress) address = found->second;
            } else if (const auto overlong = sources_.overlongTargets.find(rel.value());
                       overlong != sources_.overlongTargets.end()) {
                length += overlong->second;
            }
        }
        if (length > kMaxAddress) {
            ++overlongLinks_;
            address.clear();
        } else if (!anchor.empty()) {
            address += "#" + std::string(anchor);
        }
        const std::int64_t start = length_;
        const std::size_t startByte = current_.text.size();
        elementLinkOpen_ = true;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            inlineContent(c, depth);
        elementLinkOpen_ = false;
        addLink(start, startByte, address);
    }

    void simpleField(pugi::xml_node node, int depth) {
        const std::size_t outside = fields_.depth();
        fields_.begin();
        fields_.instructionText(node.attribute(names_.instr.c_str()).value());
        fields_.separate(position(), !elementLinkOpen_);
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            inlineContent(c, depth);
        // Fields left open inside it (damaged files) end with it.
        while (fields_.depth() > outside) endField();
    }

    fields::TextPosition position() const { return {length_, current_.text.size()}; }

    void endField() {
        const std::optional<fields::EndedField> ended = fields_.end();
        if (!ended) return;
        if (ended->shownText && visible()) appendText(ended->shownText->c_str(), currentFormat_);
        if (ended->link)
            addLink(ended->link->start.offset, ended->link->start.byte, ended->link->address);
    }

    void addLink(std::int64_t start, std::size_t startByte, const std::string& address) {
        if (length_ <= start || address.empty() || startByte > current_.text.size()) return;
        HyperlinkSpan span;
        span.start = start;
        span.length = length_ - start;
        span.address = address;
        span.displayText = current_.text.substr(startByte);
        current_.hyperlinks.push_back(std::move(span));
    }

    void fieldChar(pugi::xml_node node) {
        // ECMA-376 17.16.18: begin, separate, end; the instruction lies between begin and
        // separate, the result between separate and end.
        const std::string_view type = node.attribute(names_.fldCharType.c_str()).value();
        if (type == "begin") {
            fields_.begin();
        } else if (type == "separate") {
            fields_.separate(position(), !elementLinkOpen_);
        } else if (type == "end") {
            endField();
        }
    }

    void run(pugi::xml_node r, int depth) {
        RunProps direct;
        std::string_view characterStyle;
        const pugi::xml_node rPr = names_.child(r, "rPr");
        if (rPr) {
            direct.read(rPr, names_);
            if (const pugi::xml_node s = names_.child(rPr, "rStyle"))
                characterStyle = s.attribute(names_.val.c_str()).value();
        }
        const EffectiveFormat effective =
            sources_.styles->resolve(paragraphStyle_, characterStyle, direct);
        const CharFormat saved = currentFormat_;
        const SymbolFont savedFont = currentFont_;
        currentFormat_ = effective.format;
        currentFont_ = effective.font;
        runContent(r, effective.hidden, depth);
        currentFormat_ = saved;
        currentFont_ = savedFont;
    }

    void runContent(pugi::xml_node r, bool hidden, int depth) {
        checkDepth(depth);
        const CharFormat& format = currentFormat_;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            const std::string_view name = names_.local(c);
            if (name.empty()) {
                if (const pugi::xml_node branch = alternateBranch(c))
                    runContent(branch, hidden, depth + 1);
                continue;
            }
            // Field structure counts in hidden runs too.
            if (name == "fldChar") {
                fieldChar(c);
                continue;
            }
            if (name == "instrText") {
                fields_.instructionText(c.child_value());
                continue;
            }
            if (hidden) continue;
            if (!visible()) {
                // The result of a field inside an instruction is part of that instruction.
                if (name == "t") fields_.instructionText(c.child_value());
                continue;
            }
            if (name == "t") {
                if (currentFont_ != SymbolFont::None) {
                    appendSymbolText(c.child_value(), format);
                } else {
                    appendText(c.child_value(), format);
                }
            } else if (name == "tab" || name == "ptab") {
                appendChar('\t', format);
            } else if (name == "br") {
                const std::string_view type = c.attribute(names_.type.c_str()).value();
                appendChar(type == "page" || type == "column" ? 12 : 11, format);
            } else if (name == "cr") {
                appendChar(11, format);
            } else if (name == "softHyphen") {
                appendChar(31, format);
            } else if (name == "noBreakHyphen") {
                appendChar(0x2011, format);
            } else if (name == "sym") {
                // w:char names the code in w:font; a symbol font's code shows its glyph.
                const char* hex = c.attribute(names_.character.c_str()).value();
                char* end = nullptr;
                const unsigned long cp = std::strtoul(hex, &end, 16);
                const SymbolFont font = SymbolFontNamed(c.attribute(names_.font.c_str()).value());
                if (end != hex && cp >= 0x20 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF))
                    appendChar(SymbolCharacter(font, static_cast<char32_t>(cp)), format);
            } else if (name == "drawing" || name == "pict" || name == "object") {
                // A floating drawing is anchored here but stands outside the text flow; the
                // ".doc" reader drops its anchor character (8) too. A text box is a drawing
                // of text the ".doc" format always keeps outside the flow: it gives nothing
                // either, inline or not.
                if (!isFloating(c) && !holdsTextBox(c)) appendChar(1, format);
            } else if (name == "footnoteReference" || name == "endnoteReference") {
                noteReference(c, name == "footnoteReference", format);
            } else if (name == "ruby") {
                // East Asian ruby (17.3.3.25): the base text is the text; the guide is not.
                const pugi::xml_node base = names_.child(c, "rubyBase");
                for (pugi::xml_node b = base.first_child(); b; b = b.next_sibling())
                    inlineContent(b, depth + 1);
            }
            // w:delText, w:delInstrText (deleted), w:footnoteRef and w:endnoteRef (a note's own
            // mark), separators, comment and page-number marks: no text.
        }
    }

    // wp:anchor (ECMA-376 20.4.2.3) rather than wp:inline, or a VML shape positioned
    // absolutely (a wrapped picture, a text box).
    static bool isFloating(pugi::xml_node object) {
        for (pugi::xml_node c = object.first_child(); c; c = c.next_sibling()) {
            std::string_view name = c.name();
            name.remove_prefix(std::min(name.size(), name.find(':') + 1));
            if (name == "anchor") return true;
            const std::string_view style = c.attribute("style").value();
            if (style.find("position:absolute") != std::string_view::npos) return true;
        }
        return false;
    }

    static bool holdsTextBox(pugi::xml_node object) {
        return static_cast<bool>(object.find_node([](pugi::xml_node n) {
            std::string_view name = n.name();
            name.remove_prefix(std::min(name.size(), name.find(':') + 1));
            return name == "txbxContent" || name == "textbox" || name == "txbx";
        }));
    }

    void noteReference(pugi::xml_node node, bool footnote, const CharFormat& format) {
        if (!main_) return;
        const auto& notes = footnote ? sources_.footnotes : sources_.endnotes;
        const std::string_view id = node.attribute(names_.id.c_str()).value();
        FootnoteRef ref;
        ref.offset = length_;
        // The note's text goes with its first reference only.
        const auto [numbered, first] =
            (footnote ? footnoteNumbers_ : endnoteNumbers_).try_emplace(std::string(id), 0);
        if (first) {
            numbered->second = footnote ? ++footnoteCount_ : ++endnoteCount_;
            const auto found = notes.find(numbered->first);
            if (found != notes.end()) ref.text = found->second;
        }
        ref.number = numbered->second;
        ref.repeat = !first;
        ref.endnote = !footnote;
        current_.footnotes.push_back(std::move(ref));
        // With w:customMarkFollows the mark is the text of the run that follows.
        if (!OnOffValue(node.attribute(names_.customMarkFollows.c_str())) ||
            !node.attribute(names_.customMarkFollows.c_str())) {
            appendChar(2, format);
        }
    }

    void appendText(const char* text, const CharFormat& format) {
        std::string_view view(text);
        if (view.empty()) return;
        const std::size_t before = current_.text.size();
        current_.text.append(view);
        // Control characters have no place in w:t (XML 1.0 forbids most); a line end in it
        // is white space.
        std::int64_t count = 0;
        std::size_t i = before;
        const std::size_t size = current_.text.size();
        // Eight bytes at a time while there is no control character: every byte but a UTF-8
        // continuation byte (10xxxxxx) starts a character.
        for (; size - i >= 8; i += 8) {
            const std::uint64_t word = LoadWord(current_.text.data() + i);
            if (WordHasByteBelow(word, 0x20)) break;
            count += 8 - std::popcount(word & ~(word << 1) & kHighBits);
        }
        for (; i < size; ++i) {
            char& ch = current_.text[i];
            const auto byte = static_cast<unsigned char>(ch);
            if (byte < 0x20 && ch != '\t') ch = ' ';
            if ((byte & 0xC0) != 0x80) ++count;
        }
        addRun(count, format);
    }

    // Text in a symbol font: each character as the glyph it shows.
    void appendSymbolText(const char* text, const CharFormat& format) {
        const std::string_view view(text);
        std::int64_t count = 0;
        for (std::size_t at = 0; at < view.size();) {
            const char32_t c = utf8::Next(view, at);
            utf8::Append(current_.text, c < 0x20 ? U' ' : SymbolCharacter(currentFont_, c));
            ++count;
        }
        addRun(count, format);
    }

    void appendChar(char32_t cp, const CharFormat& format) {
        utf8::Append(current_.text, cp);
        addRun(1, format);
    }

    void addRun(std::int64_t count, const CharFormat& format) {
        if (count <= 0) return;
        std::vector<FormatRun>& runs = current_.runs;
        if (!runs.empty() && runs.back().format == format &&
            runs.back().start + runs.back().length == length_) {
            runs.back().length += count;
        } else {
            runs.push_back({length_, count, format});
        }
        length_ += count;
    }

    const Sources& sources_;
    const WordNames& names_;
    const bool main_;
    const std::string paragraphName_;  // w:p as this part writes it
    StoredDocument* sink_ = nullptr;
    std::string* joined_ = nullptr;
    std::vector<ParagraphData> paragraphs_;

    ParagraphData current_;
    std::int64_t length_ = 0;  // code points in current_.text
    int paragraphStyle_ = -1;
    CharFormat currentFormat_;
    CharFormat markFormat_;  // the paragraph mark's
    SymbolFont currentFont_ = SymbolFont::None;
    bool carrying_ = false;
    // The last paragraph was bare and went to the sink: the next bare one is its copy.
    bool repeatBare_ = false;
    fields::FieldNesting fields_;
    bool elementLinkOpen_ = false;  // inside a w:hyperlink that makes a link
    std::int64_t footnoteCount_ = 0;
    std::int64_t endnoteCount_ = 0;
    std::int64_t overlongLinks_ = 0;  // links dropped for their address's length
    std::unordered_map<std::string, std::int64_t> footnoteNumbers_;  // w:id -> number
    std::unordered_map<std::string, std::int64_t> endnoteNumbers_;
};

// The notes of a footnotes or endnotes part by w:id, each as its paragraphs joined by a blank.
std::unordered_map<std::string, std::string> readNotes(Package& package,
                                                       const std::string& partName,
                                                       const Sources& sources) {
    std::unordered_map<std::string, std::string> out;
    if (partName.empty() || !package.hasPart(partName)) return out;
    std::vector<char> xml = package.readPart(partName);
    std::optional<WordNames> names;
    Sources noteSources = sources;
    noteSources.partName = partName;
    // A batch of notes at a time; each note's paragraphs joined as they come.
    ReadInBatches(
        BatchedPart{&xml, partName, sources.displayName},
        [&](pugi::xml_node root) {
            names.emplace(root);
            return std::string();
        },
        [&](pugi::xml_node fragment) {
            for (pugi::xml_node note = fragment.first_child(); note; note = note.next_sibling()) {
                const std::string_view name = names->local(note);
                if (name != "footnote" && name != "endnote") continue;
                // ECMA-376 17.11.12: separators and continuation notices are no notes of the
                // text.
                const std::string_view type = note.attribute(names->type.c_str()).value();
                if (!type.empty() && type != "normal") continue;
                std::string text;
                StoryWalker walker(noteSources, *names, false);
                walker.setJoinedText(&text);
                walker.walkBlocks(note, 0);
                walker.finish();
                if (walker.fieldsTooDeep() && sources.fieldsTooDeep) *sources.fieldsTooDeep = true;
                // The blank or tab Word puts behind the note's own reference mark is no part
                // of its text.
                const std::size_t first = text.find_first_not_of(" \t");
                const std::size_t last = text.find_last_not_of(" \t");
                text = first == std::string::npos ? std::string()
                                                  : text.substr(first, last - first + 1);
                out.emplace(note.attribute(names->id.c_str()).value(), std::move(text));
            }
        });
    return out;
}

}  // namespace

std::unique_ptr<StoredDocument> ReadDocxDocument(std::vector<std::uint8_t> bytes,
                                                 const std::string& displayName) {
    return ReadDocxDocument(std::move(bytes), displayName, PackageLimits{});
}

std::unique_ptr<StoredDocument> ReadDocxDocument(std::vector<std::uint8_t> bytes,
                                                 const std::string& displayName,
                                                 const PackageLimits& limits) {
    Package package(std::move(bytes), displayName, limits);

    // ECMA-376 Part 2 8.4 / Part 1 11.3.10: the package relationship of type officeDocument
    // names the main document part.
    std::string mainPart;
    for (const Relationship& r : package.relationships("")) {
        if (!r.external && hasTypeSuffix(r.type, "officeDocument")) {
            mainPart = r.target;
            break;
        }
    }
    if (mainPart.empty())
        throw SourceError(displayName,
                          "the ZIP package names no main document (no officeDocument "
                          "relationship in _rels/.rels)");
    if (!package.hasPart(mainPart))
        throw SourceError(displayName, "the main document part " + mainPart + " is missing");

    std::string stylesPart, numberingPart, footnotesPart, endnotesPart;
    Sources sources;
    sources.displayName = displayName;
    for (const Relationship& r : package.relationships(mainPart)) {
        if (hasTypeSuffix(r.type, "hyperlink")) {
            if (r.target.size() > kMaxAddress) {
                sources.overlongTargets.emplace(r.id, r.target.size());
            } else {
                sources.hyperlinkTargets.emplace(r.id, r.target);
            }
        } else if (r.external) {
            continue;
        } else if (hasTypeSuffix(r.type, "styles")) {
            stylesPart = r.target;
        } else if (hasTypeSuffix(r.type, "numbering")) {
            numberingPart = r.target;
        } else if (hasTypeSuffix(r.type, "footnotes")) {
            footnotesPart = r.target;
        } else if (hasTypeSuffix(r.type, "endnotes")) {
            endnotesPart = r.target;
        }
    }

    auto out = std::make_unique<StoredDocument>();
    bool fieldsTooDeep = false;
    sources.fieldsTooDeep = &fieldsTooDeep;
    // Parts the document names but the package lacks are read around: no styles, no lists,
    // no note texts.
    for (const auto& [part, what] : {std::pair{&stylesPart, "styles"},
                                     {&numberingPart, "numbering"},
                                     {&footnotesPart, "footnotes"},
                                     {&endnotesPart, "endnotes"}}) {
        if (!part->empty() && !package.hasPart(*part))
            out->warn("the " + std::string(what) + " part " + *part +
                      " named by the document is missing; read without it");
    }

    // Styles and numbering a batch of elements at a time too: a part that is large (whatever
    // it holds) costs its bytes, never a tree of all its elements.
    StyleSheet styleSheet;
    const auto readDefinitions = [&](const std::string& partName, auto add) {
        if (partName.empty() || !package.hasPart(partName)) return;
        std::vector<char> xml = package.readPart(partName);
        std::optional<WordNames> names;
        ReadInBatches(
            BatchedPart{&xml, partName, displayName},
            [&](pugi::xml_node root) {
                names.emplace(root);
                return std::string();
            },
            [&](pugi::xml_node fragment) { add(fragment, *names); });
    };
    readDefinitions(stylesPart, [&](pugi::xml_node fragment, const WordNames& names) {
        styleSheet.addStyles(fragment, names);
    });
    styleSheet.finishStyles();
    readDefinitions(numberingPart, [&](pugi::xml_node fragment, const WordNames& names) {
        styleSheet.addNumbering(fragment, names);
    });
    sources.styles = &styleSheet;
    sources.footnotes = readNotes(package, footnotesPart, sources);
    sources.endnotes = readNotes(package, endnotesPart, sources);
    sources.partName = mainPart;

    // The body is read a batch of paragraphs and tables at a time: the tree of a large part
    // never lives whole, only its bytes.
    std::vector<char> xml = package.readPart(mainPart);
    std::optional<WordNames> names;
    std::optional<StoryWalker> walker;
    ReadInBatches(
        BatchedPart{&xml, mainPart, displayName},
        [&](pugi::xml_node root) {
            names.emplace(root);
            if (names->local(root) != "document")
                throw SourceError(displayName,
                                  "the main part " + mainPart +
                                      " is no WordprocessingML document (its root is <" +
                                      root.name() + ">)");
            walker.emplace(sources, *names, true);
            walker->setSink(out.get());
            return names->qualified("body");
        },
        [&](pugi::xml_node fragment) { walker->walkBlocks(fragment, 0); });
    walker->finish();
    if (fieldsTooDeep || walker->fieldsTooDeep())
        out->warn("fields are nested deeper than " + std::to_string(fields::kMaxDepth) +
                  " levels; what the deeper ones hold is left out");
    if (styleSheet.metDanglingNumbering())
        out->warn(
            "paragraphs name lists the numbering part does not define; they are read "
            "outside any list");
    if (const std::int64_t dropped = walker->overlongLinks(); dropped > 0)
        out->addWarning(std::to_string(dropped) + (dropped == 1 ? " link was" : " links were") +
                        " dropped, their text kept: an address longer than " +
                        std::to_string(kMaxAddress / 1024) + " KiB is taken for damage");
    return out;
}

}  // namespace tagloom::docx
