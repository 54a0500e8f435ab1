// A source document held in arrays: what every reader builds and the converter reads.
#pragma once

#include <cstdint>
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
};

class StoredDocument : public WordDocument {
public:
    // Appends a paragraph. Runs are clipped to the paragraph, gaps become plain runs and
    // equal neighbours merge; notes and links outside the text are dropped, links are
    // sorted and cut so that they never overlap. Invalid UTF-8 becomes U+FFFD.
    void appendParagraph(ParagraphData paragraph);
    void reserve(std::size_t paragraphs, std::size_t textBytes);
    void addWarning(std::string warning) { warnings_.push_back(std::move(warning)); }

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
    std::span<const std::string> warnings() const override { return warnings_; }

private:
    struct Entry {
        std::int64_t charStart;
        std::size_t
            byteStart;  // in text_; the text ends at the next entry's byteStart - 1 (the mark)
        std::uint32_t style;
        ListInfo list;
        std::uint32_t firstRun, runCount;
        std::uint32_t firstNote, noteCount;
        std::uint32_t firstLink, linkCount;
    };
    const Entry& entry(std::int64_t paragraph) const;  // 1-based; throws std::out_of_range
    std::size_t byteEnd(std::size_t index) const;      // behind the paragraph mark
    std::uint32_t styleIndex(std::string name);

    std::string text_;  // all paragraphs, each followed by "\r"
    std::int64_t characterCount_ = 0;
    std::vector<Entry> paragraphs_;
    std::vector<std::string> styles_;
    std::unordered_map<std::string, std::uint32_t> styleIndexByName_;
    std::vector<FormatRun> runs_;
    std::vector<FootnoteRef> notes_;
    std::vector<HyperlinkSpan> links_;
    std::vector<std::string> warnings_;
};

}  // namespace tagloom
