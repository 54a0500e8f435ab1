#include "source/StoredDocument.h"

#include <algorithm>
#include <stdexcept>

#include "base/Utf8.h"

namespace tagloom {

namespace {

// Runs clipped to [0, length], sorted, gaps filled with plain text, equal neighbours merged.
std::vector<FormatRun> normaliseRuns(std::vector<FormatRun> runs, std::int64_t length) {
    std::stable_sort(runs.begin(), runs.end(),
                     [](const FormatRun& a, const FormatRun& b) { return a.start < b.start; });
    std::vector<FormatRun> out;
    std::int64_t covered = 0;
    const auto push = [&out](std::int64_t start, std::int64_t len, const CharFormat& format) {
        if (len <= 0) return;
        if (!out.empty() && out.back().format == format &&
            out.back().start + out.back().length == start) {
            out.back().length += len;
        } else {
            out.push_back({start, len, format});
        }
    };
    for (const FormatRun& run : runs) {
        std::int64_t start = std::max(run.start, covered);
        const std::int64_t end = std::min(run.start + run.length, length);
        if (end <= start) continue;
        push(covered, start - covered, CharFormat{});
        push(start, end - start, run.format);
        covered = end;
    }
    push(covered, length - covered, CharFormat{});
    return out;
}

}  // namespace

void StoredDocument::reserve(std::size_t paragraphs, std::size_t textBytes) {
    paragraphs_.reserve(paragraphs);
    text_.reserve(textBytes);
}

std::uint32_t StoredDocument::styleIndex(std::string name) {
    auto found = styleIndexByName_.find(name);
    if (found != styleIndexByName_.end()) return found->second;
    const auto index = static_cast<std::uint32_t>(styles_.size());
    styleIndexByName_.emplace(name, index);
    styles_.push_back(std::move(name));
    return index;
}

void StoredDocument::appendParagraph(ParagraphData p) {
    std::string text = utf8::sanitize(p.text);
    const std::int64_t length = utf8::length(text);

    Entry e{};
    e.charStart = characterCount_;
    e.byteStart = text_.size();
    e.style = styleIndex(utf8::sanitize(p.style));
    e.list = p.list;
    if (e.list.type <= 0) e.list = ListInfo{};

    std::vector<FormatRun> runs = normaliseRuns(std::move(p.runs), length + 1);
    e.firstRun = static_cast<std::uint32_t>(runs_.size());
    e.runCount = static_cast<std::uint32_t>(runs.size());
    runs_.insert(runs_.end(), runs.begin(), runs.end());

    std::stable_sort(
        p.footnotes.begin(), p.footnotes.end(),
        [](const FootnoteRef& a, const FootnoteRef& b) { return a.offset < b.offset; });
    e.firstNote = static_cast<std::uint32_t>(notes_.size());
    for (FootnoteRef& note : p.footnotes) {
        if (note.offset < 0 || note.offset >= length) continue;
        if (e.noteCount > 0 && notes_.back().offset == note.offset) continue;
        note.text = utf8::sanitize(note.text);
        notes_.push_back(std::move(note));
        ++e.noteCount;
    }

    std::stable_sort(
        p.hyperlinks.begin(), p.hyperlinks.end(),
        [](const HyperlinkSpan& a, const HyperlinkSpan& b) { return a.start < b.start; });
    e.firstLink = static_cast<std::uint32_t>(links_.size());
    std::int64_t linkCovered = 0;
    for (HyperlinkSpan& link : p.hyperlinks) {
        const std::int64_t start = std::max(link.start, linkCovered);
        const std::int64_t end = std::min(link.start + link.length, length);
        if (end <= start) continue;
        link.start = start;
        link.length = end - start;
        link.address = utf8::sanitize(link.address);
        link.displayText = utf8::sanitize(link.displayText);
        links_.push_back(std::move(link));
        ++e.linkCount;
        linkCovered = end;
    }

    text_ += text;
    text_ += '\r';
    characterCount_ += length + 1;
    paragraphs_.push_back(e);
}

const StoredDocument::Entry& StoredDocument::entry(std::int64_t paragraph) const {
    if (paragraph < 1 || paragraph > static_cast<std::int64_t>(paragraphs_.size()))
        throw std::out_of_range("paragraph " + std::to_string(paragraph) + " does not exist");
    return paragraphs_[static_cast<std::size_t>(paragraph - 1)];
}

std::size_t StoredDocument::byteEnd(std::size_t index) const {
    return index + 1 < paragraphs_.size() ? paragraphs_[index + 1].byteStart : text_.size();
}

std::int64_t StoredDocument::paragraphCount() const {
    return static_cast<std::int64_t>(paragraphs_.size());
}

std::int64_t StoredDocument::characterCount() const {
    return characterCount_;
}

const std::string& StoredDocument::paragraphStyle(std::int64_t paragraph) const {
    return styles_[entry(paragraph).style];
}

CharRange StoredDocument::paragraphBounds(std::int64_t paragraph) const {
    const Entry& e = entry(paragraph);
    const auto index = static_cast<std::size_t>(paragraph - 1);
    const std::int64_t next =
        index + 1 < paragraphs_.size() ? paragraphs_[index + 1].charStart : characterCount();
    return {e.charStart, next};
}

std::string StoredDocument::rangeText(std::int64_t start, std::int64_t end) const {
    start = std::max<std::int64_t>(start, 0);
    end = std::min(end, characterCount());
    if (end <= start) return {};
    // The paragraph holding start: the last one whose charStart is not above it.
    auto it =
        std::upper_bound(paragraphs_.begin(), paragraphs_.end(), start,
                         [](std::int64_t value, const Entry& e) { return value < e.charStart; });
    --it;
    const std::string_view all(text_);
    std::size_t from =
        it->byteStart + utf8::offsetOf(all.substr(it->byteStart), start - it->charStart);
    std::size_t to = from + utf8::offsetOf(all.substr(from), end - start);
    return std::string(all.substr(from, to - from));
}

std::string StoredDocument::paragraphText(std::int64_t paragraph) const {
    const Entry& e = entry(paragraph);
    const std::size_t end = byteEnd(static_cast<std::size_t>(paragraph - 1));
    return text_.substr(e.byteStart, end - 1 - e.byteStart);
}

ListInfo StoredDocument::listInfo(std::int64_t paragraph) const {
    return entry(paragraph).list;
}

std::span<const FormatRun> StoredDocument::formatRuns(std::int64_t paragraph) const {
    const Entry& e = entry(paragraph);
    return {runs_.data() + e.firstRun, e.runCount};
}

std::span<const FootnoteRef> StoredDocument::footnotes(std::int64_t paragraph) const {
    const Entry& e = entry(paragraph);
    return {notes_.data() + e.firstNote, e.noteCount};
}

std::span<const HyperlinkSpan> StoredDocument::hyperlinks(std::int64_t paragraph) const {
    const Entry& e = entry(paragraph);
    return {links_.data() + e.firstLink, e.linkCount};
}

}  // namespace tagloom
