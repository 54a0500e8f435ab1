#include "convert/Conversion.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <new>

#include "base/AtomicFile.h"
#include "base/ByteScan.h"
#include "base/FileRead.h"
#include "base/MessageText.h"
#include "base/Utf8.h"
#include "convert/CharTable.h"
#include "convert/InlineMarkers.h"
#include "convert/Layout.h"
#include "convert/ListMarkers.h"
#include "convert/Markers.h"
#include "convert/PostProcess.h"
#include "convert/Template.h"
#include "convert/XmlTree.h"

namespace tagloom {

// MarkInlineFormats for element text; for an attribute value, the same text without markers.
std::string PrepareParagraphText(const ConversionInput& input, std::int64_t paragraph,
                                 std::string_view rawText, InlineOutput output);
// What of a paragraph whose text goes into an attribute cannot stand in the value: its links
// (with their text) and footnotes in order, as marked text of their own; empty when there are none.
std::string NotesAlone(const ConversionInput& input, std::int64_t paragraph,
                       std::string_view rawText);

namespace {

constexpr int kLevels = 5;

std::string firstCharacters(std::string_view text, std::int64_t count) {
    return std::string(text.substr(0, utf8::OffsetOf(text, count)));
}

// Seconds as the status line shows them: the shortest decimal that reads back the same.
std::string secondsText(double seconds) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(seconds));
    return std::string(buffer, result.ptr);
}

// The level table, kept as a stack: an element of level k closes the levels below it, so a
// deeper paragraph never lands inside an earlier branch and document order is kept.
struct LevelTable {
    std::array<NodeId, kLevels + 1> element{};
    std::array<bool, kLevels + 1> open{};

    void place(int level, NodeId node) {
        element[level] = node;
        open[level] = true;
        for (int deeper = level + 1; deeper <= kLevels; ++deeper) open[deeper] = false;
    }
};

constexpr const char* kNoTag = "is not a valid tag (an element name, optionally with attributes)";

// The first option field in use whose text would make the output malformed, as the message that
// names it; empty when every one is sound. A tag text is an element name, optionally with
// attributes; an attribute field is a name that the tag it goes into does not hold already.
std::string badOptionField(const RuleSet& rules) {
    struct Field {
        bool inUse;
        const char* what;
        const std::string& text;
    };
    const bool formats = rules.chkSpecial == 1;
    const bool notes = rules.chkFussnote == 1;
    const bool links = rules.chkHyperlinks == 1;
    const bool lists = rules.chkLists == 1;
    const bool insert = rules.chkInsertBefore == 1;
    const Field tags[] = {
        {formats && !rules.cmbSpecialBold.empty(), "the bold tag", rules.cmbSpecialBold},
        {formats && !rules.cmbSpecialItalics.empty(), "the italics tag", rules.cmbSpecialItalics},
        {formats && !rules.cmbSpezialUnderline.empty(), "the underline tag",
         rules.cmbSpezialUnderline},
        {formats && !rules.cmbSpecialSmallCaps.empty(), "the small caps tag",
         rules.cmbSpecialSmallCaps},
        {!rules.cmbSpezialLineBreak.empty(), "the line-break tag", rules.cmbSpezialLineBreak},
        {notes, "the footnote tag", rules.cmbFussnoteTag},
        {links, "the hyperlink tag", rules.cmbHyperlinks},
        {lists, "the list tag", rules.txtListTag},
        {lists && !rules.txtListItem.empty(), "the list item tag", rules.txtListItem},
        {insert, "Tag A (insert before)", rules.txtTagA},
        {insert, "Tag B (insert before)", rules.txtTagB},
    };
    for (const Field& field : tags) {
        if (field.inUse && !IsTagText(field.text))
            return std::string(field.what) + " " + QuotedText(field.text) + " " + kNoTag;
    }
    // Attribute names, each with the tag text it is written into and the names written before.
    struct Name {
        bool inUse;
        const char* what;
        const std::string& text;
        const std::string& tag;
        const std::string* other;
    };
    const Name names[] = {
        {notes && rules.chkFussnoteNr == 1 && !rules.cmbFussnoteNr.empty(),
         "the footnote-number attribute", rules.cmbFussnoteNr, rules.cmbFussnoteTag, nullptr},
        {links && !rules.txtHyperlinkAttribute.empty(), "the hyperlink attribute",
         rules.txtHyperlinkAttribute, rules.cmbHyperlinks, nullptr},
        {insert && !rules.txtAt1.empty(), "the first insert-before attribute", rules.txtAt1,
         rules.txtTagB, nullptr},
        {insert && !rules.txtAt2.empty(), "the second insert-before attribute", rules.txtAt2,
         rules.txtTagB, &rules.txtAt1},
    };
    for (const Name& name : names) {
        if (!name.inUse) continue;
        const std::string field = std::string(name.what) + " " + QuotedText(name.text);
        if (!IsXmlName(name.text)) return field + " is not a valid XML attribute name";
        const auto present = TagTextAttributes(name.tag);
        if (present && std::find(present->begin(), present->end(), name.text) != present->end())
            return field + " is already an attribute of the tag " + QuotedText(name.tag);
        if (name.other && *name.other == name.text)
            return field + " is the first insert-before attribute too";
    }
    return {};
}

bool isEmptyForRemoval(const std::string& marked) {
    return marked.empty() || marked == " ";
}

class Run {
public:
    Run(const ConversionInput& input, RunReporter& reporter)
        : input_(input), rules_(input.rules), reporter_(reporter) {}

    RunResult build(std::string& working);

private:
    RunResult stop(RunOutcome outcome, const std::string& error, const std::string& message) {
        reporter_.message(message);
        return {outcome, error, 0};
    }
    RunResult convertParagraph(std::int64_t i);
    RunResult findRule(const std::string& style);
    void reportProgress(std::int64_t i, std::string_view raw);

    const ConversionInput& input_;
    const RuleSet& rules_;
    RunReporter& reporter_;
    XmlTree tree_;
    LevelTable levels_;
    ListDetector lists_;
    bool levelWarned_ = false;
    // The rule of the style met last: paragraphs come in long stretches of one style.
    std::string ruleStyle_;
    int rowNumber_ = 0;
    std::optional<StyleRule> fallback_;
    bool haveRule_ = false;
    // The text of the paragraph converted last and its marked form, which a paragraph alike in
    // everything reuses.
    std::string raw_;
    std::string marked_;
    // What the paragraph converted last left, when one alike to it leaves the same again: its
    // element, of which it is one more copy, or nothing at all. Not for a list paragraph,
    // whose markers stand around its element.
    enum class Left { Unknown, Element, Nothing };
    Left left_ = Left::Unknown;
    NodeId leftElement_ = kNoNode;
    std::chrono::steady_clock::time_point lastReport_;
    std::int64_t lastReported_ = 0;
};

// How often the status line and the progress bar hear of the run: at the first and the last
// paragraph, and in between at most every so many paragraphs and so much time (a line per
// paragraph would cost more than converting an empty one).
constexpr std::int64_t kReportEvery = 16;
constexpr auto kReportInterval = std::chrono::milliseconds(100);
// The finished part of the tree is saved every so many paragraphs.
constexpr std::int64_t kSaveEvery = 32;

RunResult Run::build(std::string& working) {
    const std::int64_t count = input_.paragraphCount;
    if (count > 0 && (!input_.document || input_.document->paragraphCount() < count)) {
        const std::string error = "the source document is not open any more; analyse it again";
        return stop(RunOutcome::Failed, error, error);
    }
    reporter_.progressMaximum(count + 5);
    if (count > 0) {
        // An element and a text for each paragraph, with tag names and markers beside them.
        const auto characters =
            static_cast<std::size_t>(input_.document->paragraphBounds(count).end -
                                     input_.document->paragraphBounds(1).start);
        // The tree holds the latest top-level element and what hangs under it; the rest is
        // saved as the run goes.
        tree_.reserve(
            std::min<std::size_t>(static_cast<std::size_t>(count) + 1, 1 << 16),
            std::min<std::size_t>(characters * 3 / 2 + static_cast<std::size_t>(count) * 24,
                                  std::size_t{1} << 24));
    }

    if (!IsXmlName(rules_.txtRootElement)) {
        const std::string error =
            "Root-Tag \"" + rules_.txtRootElement + "\" is not a valid XML element name";
        return stop(RunOutcome::InvalidName, error, error);
    }
    if (const std::string error = badOptionField(rules_); !error.empty()) {
        return stop(RunOutcome::InvalidName, error, error);
    }
    const NodeId root =
        tree_.appendChild(kDocumentNode, tree_.createElement(rules_.txtRootElement));
    levels_.element[0] = root;
    // The tree is laid out as it is saved: its text is never held a second time to be laid
    // out, and a run of copies is laid out once.
    LayoutWriter laidOut(working);
    StringSink asItIs(working);
    TextSink& out = rules_.mnuWhitespace != 0 ? static_cast<TextSink&>(laidOut) : asItIs;

    std::int64_t savedAt = 0;
    for (std::int64_t i = 1; i <= count; ++i) {
        RunResult result = convertParagraph(i);
        if (result.outcome != RunOutcome::Written) return result;
        // The paragraphs alike to it that follow leave what it left, all at once.
        if (left_ != Left::Unknown) {
            const std::int64_t alike = std::min(input_.document->alikeFollowing(i), count - i);
            if (alike > 0) {
                if (left_ == Left::Element)
                    tree_.addCopiesBefore(leftElement_, static_cast<std::uint64_t>(alike));
                i += alike;
                reportProgress(i, raw_);
            }
        }
        if (i - savedAt < kSaveEvery) continue;
        savedAt = i;
        // Later paragraphs change only the open levels' elements and the open list's parent,
        // or add at the root's end: the top-level elements before those are saved and
        // forgotten.
        std::array<NodeId, kLevels + 1> live{};
        for (int level = 1; level <= kLevels; ++level)
            live[level - 1] = levels_.open[level] ? levels_.element[level] : kNoNode;
        live[kLevels] = lists_.openListParent();
        tree_.saveFinishedPart(out, live);
        // Room for the whole text as the part so far foretells it, rather than doubling.
        if (i >= 1024 && working.size() > working.capacity() / 4 * 3)
            working.reserve(working.size() / static_cast<std::size_t>(i) *
                                static_cast<std::size_t>(count) / 8 * 9 +
                            (std::size_t{1} << 16));
    }
    if (rules_.chkLists == 1) lists_.finish(tree_);
    tree_.save(out);
    laidOut.finish();
    return {RunOutcome::Written, {}, 0};
}

void Run::reportProgress(std::int64_t i, std::string_view raw) {
    const std::int64_t count = input_.paragraphCount;
    if (i != 1 && i != count) {
        if (i - lastReported_ < kReportEvery) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport_ < kReportInterval) return;
    }
    lastReport_ = std::chrono::steady_clock::now();
    lastReported_ = i;
    reporter_.status("paragraph" + NumberWithBlank(i) + " (total" + NumberWithBlank(count) +
                     ") : '" + firstCharacters(raw, 20) + "...'");
    reporter_.progressValue(i);
}

// The rule of a style, with the checks of its names; kept for the paragraphs that follow.
RunResult Run::findRule(const std::string& style) {
    haveRule_ = false;
    ruleStyle_ = style;
    rowNumber_ = rules_.FindRuleRow(style);
    fallback_.reset();
    if (rowNumber_ == 0 && input_.fallbackRule) fallback_ = input_.fallbackRule(style);
    if (rowNumber_ == 0 && !fallback_) return {RunOutcome::RuleError, {}, 0};
    const StyleRule& row = fallback_ ? *fallback_ : rules_.row(rowNumber_);
    const std::string& tag = row.tagText;
    const std::string where = fallback_ ? "the rule for style \"" + style + "\""
                                        : "rule row " + std::to_string(rowNumber_);
    if (!IsXmlName(tag)) {
        const std::string error = where + " (style \"" + style + "\"): the tag \"" + tag +
                                  "\" is not a valid XML element name";
        return stop(RunOutcome::InvalidName, error, error);
    }
    if (!row.childElement.empty() && !fallback_ && !IsTagText(row.childElement)) {
        const std::string error = where + " (style \"" + style + "\"): the child element " +
                                  QuotedText(row.childElement) + " " + kNoTag;
        return stop(RunOutcome::InvalidName, error, error);
    }
    haveRule_ = true;
    return {RunOutcome::Written, {}, 0};
}

RunResult Run::convertParagraph(std::int64_t i) {
    const WordDocument& document = *input_.document;
    // A paragraph alike in everything to the one before reuses its rule and marked text. Such
    // a paragraph comes here only after a list paragraph: build() takes the others whole.
    const bool repeat = haveRule_ && document.sameAsPrevious(i);
    left_ = Left::Unknown;
    if (!repeat) {
        const std::string& style = document.paragraphStyle(i);
        if (!haveRule_ || style != ruleStyle_) {
            RunResult found = findRule(style);
            if (found.outcome == RunOutcome::RuleError) {
                return stop(RunOutcome::RuleError,
                            "paragraph " + std::to_string(i) + ": no rule row holds the style \"" +
                                style + "\"",
                            "Logic Error in Rules! Please redefine rules");
            }
            if (found.outcome != RunOutcome::Written) return found;
        }
    }
    const int rowNumber = rowNumber_;
    const std::optional<StyleRule>& fallback = fallback_;
    const StyleRule& row = fallback ? *fallback : rules_.row(rowNumber);
    const auto where = [&] {
        return fallback ? "the rule for style \"" + ruleStyle_ + "\""
                        : "rule row " + std::to_string(rowNumber);
    };
    const int level = row.levelNumber();

    if (!repeat) {
        raw_ = document.paragraphText(i);
        marked_ = MarkInlineFormats(input_, i, raw_);
    }
    const std::string& raw = raw_;
    reportProgress(i, raw);
    static const std::string kNoText;
    const std::string& marked = row.ignoreText == 1 ? kNoText : marked_;

    const NodeId element = tree_.createElement(row.tagText);
    const LevelTable before = levels_;

    // A paragraph whose parent level is not open hangs under the deepest open element above
    // its level, so that the output keeps the document's order.
    int parentLevel = level - 1;
    if (!levels_.open[parentLevel]) {
        while (parentLevel > 0 && !levels_.open[parentLevel]) --parentLevel;
        if (level > 1 && !levelWarned_) {
            reporter_.message(
                "problems with your rules in 'level'-definition - automatic corretion");
            levelWarned_ = true;
        }
    }
    const NodeId parent = levels_.element[parentLevel];
    tree_.appendChild(parent, element);
    levels_.place(level, element);

    bool listed = false;
    if (rules_.chkLists == 1) {
        const ListInfo list = document.listInfo(i);
        listed = list.inList();
        lists_.paragraph(tree_, list, parent, element);
    }

    bool dynamic = false;
    std::optional<std::string> attributeText;  // plain text: markers in a value would be raw tags
    for (int s = 1; s <= StyleRule::kSlots; ++s) {
        const AttributeRule& slot = row.slot(s);
        if (slot.name.empty()) continue;
        if (!IsXmlName(slot.name)) {
            const std::string error = where() + ", attribute " + std::to_string(s) +
                                      ": the name \"" + slot.name +
                                      "\" is not a valid XML attribute name";
            return stop(RunOutcome::InvalidName, error, error);
        }
        if (slot.isDynamic()) {
            dynamic = true;
            if (!attributeText)
                attributeText = PrepareParagraphText(input_, i, raw, InlineOutput::PlainText);
            tree_.setAttribute(element, slot.name, *attributeText);
        } else {
            tree_.setAttribute(element, slot.name, slot.value);
        }
    }

    if (dynamic) {
        // The text went into an attribute, where no link or footnote element can stand: the
        // element holds them alone, ahead of what later paragraphs hang under it.
        tree_.setText(element, NotesAlone(input_, i, raw));
    } else if (!row.childElement.empty() && !fallback) {
        tree_.setText(element,
                      markers::ChildStart(rowNumber) + marked + markers::ChildEnd(rowNumber));
    } else if (rules_.mnuIgnoreEmptyP == 0 || !isEmptyForRemoval(marked)) {
        tree_.setText(element, marked);
    } else {
        // The paragraph leaves no element; the levels go back to what they were without it,
        // so the paragraphs that follow are not hung under an element that is gone.
        tree_.discard(parent, element);
        levels_ = before;
        if (!listed) left_ = Left::Nothing;
        return {RunOutcome::Written, {}, 0};
    }
    if (!listed) {
        left_ = Left::Element;
        leftElement_ = element;
    }
    return {RunOutcome::Written, {}, 0};
}

// The target "-" is standard output, for pipelines; any other is replaced whole or not at all.
void writeTarget(const std::string& target, std::string_view output) {
    if (target != "-") {
        WriteFileAtomically(target, output);
        return;
    }
    while (!output.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, output.data(), output.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileWriteError(std::string("cannot write to standard output: ") +
                                 std::strerror(errno));
        }
        output.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

namespace {

// The text with what must not reach the marking stage taken out: the markers' delimiters
// (control characters, which the saved form blanks anyway) become blanks, so that document text
// can never pass for a marker; with footnotes off, a reference mark becomes an optional hyphen,
// which the clean-up drops, so that offsets still hold. Empty when nothing needs a change.
std::string withoutMarkerCharacters(const ConversionInput& input, std::int64_t paragraph,
                                    std::string_view rawText) {
    std::span<const FootnoteRef> notes;
    if (input.rules.chkFussnote != 1 && input.document)
        notes = input.document->footnotes(paragraph);
    const bool delimiters = rawText.find(markers::kOpen) != std::string_view::npos ||
                            rawText.find(markers::kClose) != std::string_view::npos;
    if (notes.empty() && !delimiters) return {};

    std::string out;
    out.reserve(rawText.size());
    std::size_t next = 0;
    std::int64_t place = 0;
    for (std::size_t pos = 0; pos < rawText.size(); ++place) {
        std::size_t end = pos + 1;
        while (end < rawText.size() && (static_cast<unsigned char>(rawText[end]) & 0xC0) == 0x80)
            ++end;
        while (next < notes.size() && notes[next].offset < place) ++next;
        const char c = rawText[pos];
        if (next < notes.size() && notes[next].offset == place) {
            out.push_back('\x1F');
        } else if (c == markers::kOpen || c == markers::kClose) {
            out.push_back(' ');
        } else {
            out.append(rawText, pos, end - pos);
        }
        pos = end;
    }
    return out;
}

// The clean-up after the marking: dashes as hyphens, optional hyphens out, line breaks as
// markers (blanks in an attribute value).
// One pass, with the result of replacing the em and en dashes, then dropping the optional
// hyphens, then replacing the line breaks, one after the other (a dash is one that stands in
// the text before any hyphen is dropped).
void cleanUp(std::string& text, const RuleSet& rules, InlineOutput output) {
    std::string_view lineBreak = "\x0B";
    if (output == InlineOutput::PlainText) {
        lineBreak = " ";
    } else if (!rules.cmbSpezialLineBreak.empty()) {
        lineBreak = markers::kLineBreak;
    }
    const auto special = [](unsigned char c) { return c == 0xE2 || c == 0x1F || c == 0x0B; };
    const auto mayHoldSpecial = [](std::uint64_t word) {
        return WordHasByteBelow(word, 0x20) || WordHasByte(word, 0xE2);
    };
    const std::size_t size = text.size();
    std::size_t pos = FindFirstByte(text, 0, mayHoldSpecial, special);
    if (pos == size) return;
    std::string out;
    out.reserve(size + size / 8);
    out.append(text, 0, pos);
    while (pos < size) {
        const char c = text[pos];
        if (c == '\x1F') {
            ++pos;
        } else if (c == '\x0B') {
            out += lineBreak;
            ++pos;
        } else if (c == '\xE2' && size - pos >= 3 && text[pos + 1] == '\x80' &&
                   (text[pos + 2] == '\x94' || text[pos + 2] == '\x93')) {
            out += '-';
            pos += 3;
        } else {
            const std::size_t from = pos++;
            pos = FindFirstByte(text, pos, mayHoldSpecial, special);
            out.append(text, from, pos - from);
        }
    }
    text.swap(out);
}

}  // namespace

std::string PrepareParagraphText(const ConversionInput& input, std::int64_t paragraph,
                                 std::string_view rawText, InlineOutput output) {
    const RuleSet& rules = input.rules;
    const std::string cleaned = withoutMarkerCharacters(input, paragraph, rawText);
    if (!cleaned.empty()) rawText = cleaned;
    std::string text;
    if ((rules.chkSpecial == 1 || rules.chkFussnote == 1 || rules.chkHyperlinks == 1) &&
        input.document) {
        text = WriteInlineMarkers(*input.document, paragraph, rules, rawText, output);
    } else {
        text = std::string(rawText);
    }
    cleanUp(text, rules, output);
    return text;
}

std::string NotesAlone(const ConversionInput& input, std::int64_t paragraph,
                       std::string_view rawText) {
    if ((input.rules.chkFussnote != 1 && input.rules.chkHyperlinks != 1) || !input.document)
        return {};
    return PrepareParagraphText(input, paragraph, rawText, InlineOutput::Beside);
}

std::string MarkInlineFormats(const ConversionInput& input, std::int64_t paragraph,
                              std::string_view rawText) {
    return PrepareParagraphText(input, paragraph, rawText, InlineOutput::Markers);
}

RunResult Convert(const ConversionInput& input, RunReporter& reporter, std::string& output) {
    std::string working;
    RunResult result;
    try {
        Run run(input, reporter);
        result = run.build(working);
    } catch (const std::bad_alloc&) {
        const std::string error = "the conversion stopped: there is not enough memory to convert " +
                                  QuotedText(input.sourcePath) + "; nothing was written";
        reporter.message(error);
        return {RunOutcome::Failed, error, 0};
    } catch (const std::exception& e) {
        // A reader that cannot answer for a paragraph: stop before anything is written.
        const std::string error = std::string("the conversion stopped: ") + e.what();
        reporter.message(error);
        return {RunOutcome::Failed, error, 0};
    }
    if (result.outcome != RunOutcome::Written) return result;

    std::int64_t progress = input.paragraphCount;
    PostProcess(
        working, input.rules,
        [&](int steps) {
            progress += steps;
            reporter.progressValue(progress);
        },
        true);
    if (input.rules.chkUml == 1) {
        if (!input.entities.problem.empty()) {
            // Output without its entities would pass for a good one: stop instead.
            reporter.message(input.entities.problem);
            return {RunOutcome::Failed, input.entities.problem, 0};
        }
        ApplyCharTable(working, input.entities.table);
    }
    output = FrameWithTemplate(input.frame, std::move(working));
    return result;
}

RunResult ConvertToFile(const ConversionInput& input, const std::string& target,
                        RunReporter& reporter) {
    const auto started = std::chrono::steady_clock::now();
    std::string output;
    RunResult result = Convert(input, reporter, output);
    if (result.outcome == RunOutcome::Written) {
        try {
            writeTarget(target, output);
            reporter.progressValue(input.paragraphCount + 5);
        } catch (const FileWriteError& e) {
            result = {RunOutcome::Failed, e.what(), 0};
            reporter.message(e.what());
        }
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    reporter.status("finished (" + secondsText(result.seconds) + " seconds)");
    reporter.elapsed(result.seconds);
    return result;
}

}  // namespace tagloom
