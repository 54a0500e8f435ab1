// A source document held in arrays: what every reader builds and the converter reads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "source/WordDocument.h"

namespace tagloom {

// Everything a reader knows of one paragraph, offsets relative to the paragraph.
struct ParagraphData {
    std::string text;  // UTF-8, without the paragraph mark
    std::string style;
    ListInfo list;
    std::vector<FormatRun> runs;  // may leave gaps (plain text); the mark is offset text length
    std::vector<FootnoteRef> footnotes;
    std::vector<HyperlinkSpan> hyperlinks;

    // Makes it a new, empty paragraph that keeps the room of its texts and lists.
    void reset();
};

class StoredDocument : public WordDocument {
public:
    // Appends a copy of a paragraph: a reader may clear and fill the same ParagraphData for
    // the next one, its buffers reused. Runs are clipped to the paragraph, gaps become plain
    // runs and equal neighbours merge; notes and links outside the text are dropped, links
    // are sorted and cut so that they never overlap. Invalid UTF-8 becomes U+FFFD.
    void appendParagraph(const ParagraphData& paragraph);
    // Appends once more the paragraph appended last, as appendParagraph would with the same
    // data; that paragraph must have had no notes and no links (std::logic_error).
    void appendAgain();
    void reserve(std::size_t paragraphs, std::size_t textBytes);
    // Notes damage the reader lived with; a message given before is not repeated, and only
    // the first kMaxWarnings are kept.
    void warn(const std::string& message);
    void addWarning(const std::string& warning) { warn(warning); }
    static constexpr std::size_t kMaxWarnings = 100;

    std::int64_t paragraphCount() const override;
    std::int64_t characterCount() const override;
    const std::string& paragraphStyle(std::int64_t paragraph) const override;
    CharRange paragraphBounds(std::int64_t paragraph) const override;
    std::string rangeText(std::int64_t start, std::int64_t end) const override;
    std::string paragraphText(std::int64_t paragraph) const override;
    ListInfo listInfo(std::int64_t paragraph) const override;
    std::span<const FormatRun> formatRuns(std::int64_t paragraph) const override;
    std::span<const FootnoteRef> footnotes(std::int64_t paragraph) const override;
    std::span<const HyperlinkSpan> hyperlinks(std::int64_t paragraph) const override;
    std::span<const std::string> warnings() const override;
    bool sameAsPrevious(std::int64_t paragraph) const override;
    std::int64_t alikeFollowing(std::int64_t paragraph) const override;

private:
    // Paragraphs in a row that are alike in everything (text, style, list, formats, and no
    // notes or links) share one entry: a million empty paragraphs cost one. Entries follow
    // each other in text_, each text followed by "\r".
    struct Entry {
        std::int64_t charStart;        // of the entry's first paragraph
        std::uint64_t byteStart;       // of its text in text_
        std::uint32_t firstParagraph;  // 0-based
        std::uint32_t kind;            // in kinds_
        std::uint32_t firstRun, runCount;
    };
    struct Kind {
        std::uint32_t style;
        ListInfo list;
        friend bool operator==(const Kind& a, const Kind& b) {
            return a.style == b.style && a.list == b.list;
        }
    };
    // Notes and links of the few entries that have any.
    struct Extras {
        std::uint32_t entry;
        std::uint32_t firstNote, noteCount;
        std::uint32_t firstLink, linkCount;
    };
    // One paragraph: its entry, which of the entry's paragraphs it is, its text's length.
    struct Place {
        std::size_t entry;
        std::int64_t repeat;
        std::int64_t length;  // characters without the mark
    };
    Place place(std::int64_t paragraph) const;          // 1-based; throws std::out_of_range
    std::size_t entryOf(std::int64_t paragraph) const;  // the entry alone, the same way
    std::int64_t entryParagraphs(std::size_t entry) const;
    std::int64_t entryLength(std::size_t entry) const;  // of one of its paragraphs
    std::size_t entryBytes(std::size_t entry) const;    // its text, without the mark
    const Extras* extras(std::size_t entry) const;
    std::uint32_t kindIndex(const std::string& style, const ListInfo& list);
    std::uint32_t sharedRuns(std::span<const FormatRun> runs, std::int64_t length);

    std::string text_;
    std::int64_t lastLength_ = 0;  // of the paragraph appended last, in characters
    std::int64_t characterCount_ = 0;
    std::int64_t paragraphCount_ = 0;
    std::vector<Entry> entries_;
    std::vector<Kind> kinds_;
    std::vector<std::string> styles_;
    std::unordered_map<std::string, std::uint32_t> styleIndexByName_;
    std::uint32_t lastKind_ = 0;
    std::vector<FormatRun> runs_;
    // One run over a whole paragraph, shared by all paragraphs of that length and format.
    std::unordered_map<std::uint64_t, std::uint32_t> singleRunIndex_;
    std::vector<Extras> extras_;
    std::vector<FootnoteRef> notes_;
    std::vector<HyperlinkSpan> links_;
    std::vector<std::string> warnings_;
    // Room the appending reuses from one paragraph to the next.
    std::vector<FormatRun> sortedRuns_, normalRuns_;
    std::vector<const FootnoteRef*> sortedNotes_;
    std::vector<const HyperlinkSpan*> sortedLinks_;
};

}  // namespace tagloom
