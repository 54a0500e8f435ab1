#include "source/StoredDocument.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/Utf8.h"

namespace tagloom {

namespace {

// Runs clipped to [0, length], sorted, gaps filled with plain text, equal neighbours merged,
// into out (cleared first). Readers give their runs in order, so the sorting rarely copies.
void normaliseRuns(std::span<const FormatRun> given, std::int64_t length,
                   std::vector<FormatRun>& sorted, std::vector<FormatRun>& out) {
    const auto byStart = [](const FormatRun& a, const FormatRun& b) { return a.start < b.start; };
    std::span<const FormatRun> runs = given;
    if (!std::is_sorted(given.begin(), given.end(), byStart)) {
        sorted.assign(given.begin(), given.end());
        std::stable_sort(sorted.begin(), sorted.end(), byStart);
        runs = sorted;
    }
    out.clear();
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
}

// The code points of well-formed UTF-8 text, or -1 when it is not well-formed: one pass that
// both checks and counts, ASCII eight bytes at a time.
std::int64_t validLength(std::string_view text) {
    std::int64_t count = 0;
    std::size_t pos = 0;
    const std::size_t size = text.size();
    while (pos < size) {
        while (size - pos >= 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + pos, 8);
            if (word & 0x8080808080808080u) break;
            pos += 8;
            count += 8;
        }
        if (pos == size) break;
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
        } else if (!utf8::NextValid(text, pos)) {
            return -1;
        }
        ++count;
    }
    return count;
}

bool validUtf8(std::string_view text) {
    return validLength(text) >= 0;
}

std::uint64_t formatBits(const CharFormat& f) {
    return (f.bold ? 1u : 0u) | (f.italic ? 2u : 0u) | (f.smallCaps ? 4u : 0u) |
           (std::uint64_t{f.underline} << 8);
}

}  // namespace

void ParagraphData::reset() {
    text.clear();
    style.clear();
    list = ListInfo{};
    runs.clear();
    footnotes.clear();
    hyperlinks.clear();
}

void StoredDocument::reserve(std::size_t paragraphs, std::size_t textBytes) {
    entries_.reserve(paragraphs);
    text_.reserve(textBytes);
}

void StoredDocument::warn(const std::string& message) {
    if (warnings_.size() >= kMaxWarnings) return;
    if (std::find(warnings_.begin(), warnings_.end(), message) != warnings_.end()) return;
    warnings_.push_back(utf8::Sanitize(message));
}

std::span<const std::string> StoredDocument::warnings() const {
    return warnings_;
}

std::uint32_t StoredDocument::kindIndex(const std::string& style, const ListInfo& list) {
    // Paragraphs come in long stretches of one style: the last kind first.
    if (!kinds_.empty()) {
        const Kind& last = kinds_[lastKind_];
        if (last.list == list && styles_[last.style] == style) return lastKind_;
    }
    std::uint32_t styleIndex;
    if (const auto found = styleIndexByName_.find(style); found != styleIndexByName_.end()) {
        styleIndex = found->second;
    } else {
        styleIndex = static_cast<std::uint32_t>(styles_.size());
        styleIndexByName_.emplace(style, styleIndex);
        styles_.push_back(style);
    }
    const Kind kind{styleIndex, list};
    // Few kinds in any real document; a crafted one with many only searches longer.
    const auto found = std::find(kinds_.rbegin(), kinds_.rend(), kind);
    if (found != kinds_.rend()) {
        lastKind_ = static_cast<std::uint32_t>(kinds_.rend() - found - 1);
    } else {
        lastKind_ = static_cast<std::uint32_t>(kinds_.size());
        kinds_.push_back(kind);
    }
    return lastKind_;
}

std::uint32_t StoredDocument::sharedRuns(std::span<const FormatRun> runs, std::int64_t length) {
    if (runs.size() == 1 && length < (std::int64_t{1} << 40)) {
        const std::uint64_t key =
            (static_cast<std::uint64_t>(length) << 16) | formatBits(runs[0].format);
        const auto [found, added] =
            singleRunIndex_.try_emplace(key, static_cast<std::uint32_t>(runs_.size()));
        if (added) runs_.push_back(runs[0]);
        return found->second;
    }
    const auto first = static_cast<std::uint32_t>(runs_.size());
    runs_.insert(runs_.end(), runs.begin(), runs.end());
    return first;
}

void StoredDocument::appendParagraph(const ParagraphData& p) {
    std::string_view text = p.text;
    std::int64_t length = validLength(text);
    std::string sanitized;
    if (length < 0) {
        sanitized = utf8::Sanitize(text);
        text = sanitized;
        length = utf8::Length(text);
    }
    const ListInfo list = p.list.inList() ? p.list : ListInfo{};
    const std::uint32_t kind =
        validUtf8(p.style) ? kindIndex(p.style, list) : kindIndex(utf8::Sanitize(p.style), list);

    std::span<const FormatRun> runs = p.runs;
    if (runs.size() != 1 || runs[0].start != 0 || runs[0].length != length + 1) {
        normaliseRuns(p.runs, length + 1, sortedRuns_, normalRuns_);
        runs = normalRuns_;
    }

    const auto firstNote = static_cast<std::uint32_t>(notes_.size());
    std::uint32_t noteCount = 0;
    if (!p.footnotes.empty()) {
        sortedNotes_.clear();
        for (const FootnoteRef& note : p.footnotes) sortedNotes_.push_back(&note);
        std::stable_sort(
            sortedNotes_.begin(), sortedNotes_.end(),
            [](const FootnoteRef* a, const FootnoteRef* b) { return a->offset < b->offset; });
        for (const FootnoteRef* note : sortedNotes_) {
            if (note->offset < 0 || note->offset >= length) continue;
            if (noteCount > 0 && notes_.back().offset == note->offset) continue;
            notes_.push_back(*note);
            if (!validUtf8(note->text)) notes_.back().text = utf8::Sanitize(note->text);
            ++noteCount;
        }
    }

    const auto firstLink = static_cast<std::uint32_t>(links_.size());
    std::uint32_t linkCount = 0;
    if (!p.hyperlinks.empty()) {
        sortedLinks_.clear();
        for (const HyperlinkSpan& link : p.hyperlinks) sortedLinks_.push_back(&link);
        std::stable_sort(
            sortedLinks_.begin(), sortedLinks_.end(),
            [](const HyperlinkSpan* a, const HyperlinkSpan* b) { return a->start < b->start; });
        std::int64_t linkCovered = 0;
        for (const HyperlinkSpan* given : sortedLinks_) {
            const std::int64_t start = std::max(given->start, linkCovered);
            const std::int64_t end = std::min(given->start + given->length, length);
            if (end <= start) continue;
            HyperlinkSpan& link = links_.emplace_back(*given);
            link.start = start;
            link.length = end - start;
            if (!validUtf8(link.address)) link.address = utf8::Sanitize(link.address);
            if (!validUtf8(link.displayText)) link.displayText = utf8::Sanitize(link.displayText);
            ++linkCount;
            linkCovered = end;
        }
    }

    if (paragraphCount_ >= 0xFFFFFFFF)
        throw std::length_error("more paragraphs than can be stored");
    // The same as the paragraph before: one more paragraph of its entry.
    if (noteCount == 0 && linkCount == 0 && !entries_.empty()) {
        const Entry& last = entries_.back();
        const std::size_t lastIndex = entries_.size() - 1;
        if (last.kind == kind && !extras(lastIndex) && entryLength(lastIndex) == length &&
            last.runCount == runs.size() &&
            std::equal(runs.begin(), runs.end(), runs_.begin() + last.firstRun,
                       [](const FormatRun& a, const FormatRun& b) {
                           return a.start == b.start && a.length == b.length &&
                                  a.format == b.format;
                       }) &&
            std::string_view(text_).substr(last.byteStart, text_.size() - 1 - last.byteStart) ==
                text) {
            ++paragraphCount_;
            characterCount_ += length + 1;
            lastLength_ = length;
            return;
        }
    }

    Entry e{};
    e.charStart = characterCount_;
    e.byteStart = text_.size();
    e.firstParagraph = static_cast<std::uint32_t>(paragraphCount_);
    e.kind = kind;
    e.runCount = static_cast<std::uint32_t>(runs.size());
    e.firstRun = sharedRuns(runs, length);
    if (noteCount > 0 || linkCount > 0)
        extras_.push_back({static_cast<std::uint32_t>(entries_.size()), firstNote, noteCount,
                           firstLink, linkCount});
    text_ += text;
    text_ += '\r';
    characterCount_ += length + 1;
    ++paragraphCount_;
    lastLength_ = length;
    entries_.push_back(e);
}

void StoredDocument::appendAgain() {
    const std::size_t last = entries_.size() - 1;
    if (entries_.empty() || (!extras_.empty() && extras_.back().entry == last))
        throw std::logic_error("no paragraph without notes and links to append again");
    if (paragraphCount_ >= 0xFFFFFFFF)
        throw std::length_error("more paragraphs than can be stored");
    characterCount_ += lastLength_ + 1;
    ++paragraphCount_;
}

std::int64_t StoredDocument::entryParagraphs(std::size_t entry) const {
    const std::int64_t next =
        entry + 1 < entries_.size() ? entries_[entry + 1].firstParagraph : paragraphCount_;
    return next - entries_[entry].firstParagraph;
}

std::int64_t StoredDocument::entryLength(std::size_t entry) const {
    const std::int64_t next =
        entry + 1 < entries_.size() ? entries_[entry + 1].charStart : characterCount_;
    return (next - entries_[entry].charStart) / entryParagraphs(entry) - 1;
}

std::size_t StoredDocument::entryBytes(std::size_t entry) const {
    const std::size_t next =
        entry + 1 < entries_.size() ? entries_[entry + 1].byteStart : text_.size();
    return next - 1 - entries_[entry].byteStart;
}

const StoredDocument::Extras* StoredDocument::extras(std::size_t entry) const {
    const auto found =
        std::lower_bound(extras_.begin(), extras_.end(), entry,
                         [](const Extras& x, std::size_t value) { return x.entry < value; });
    return found != extras_.end() && found->entry == entry ? &*found : nullptr;
}

std::size_t StoredDocument::entryOf(std::int64_t paragraph) const {
    if (paragraph < 1 || paragraph > paragraphCount_)
        throw std::out_of_range("paragraph " + std::to_string(paragraph) + " does not exist");
    const auto index = static_cast<std::uint64_t>(paragraph - 1);
    if (static_cast<std::int64_t>(entries_.size()) == paragraphCount_) return index;
    const auto after = std::upper_bound(
        entries_.begin(), entries_.end(), index,
        [](std::uint64_t value, const Entry& e) { return value < e.firstParagraph; });
    return static_cast<std::size_t>(after - entries_.begin()) - 1;
}

StoredDocument::Place StoredDocument::place(std::int64_t paragraph) const {
    const std::size_t entry = entryOf(paragraph);
    return {entry, paragraph - 1 - static_cast<std::int64_t>(entries_[entry].firstParagraph),
            entryLength(entry)};
}

std::int64_t StoredDocument::paragraphCount() const {
    return paragraphCount_;
}

std::int64_t StoredDocument::characterCount() const {
    return characterCount_;
}

const std::string& StoredDocument::paragraphStyle(std::int64_t paragraph) const {
    return styles_[kinds_[entries_[entryOf(paragraph)].kind].style];
}

CharRange StoredDocument::paragraphBounds(std::int64_t paragraph) const {
    const Place p = place(paragraph);
    const std::int64_t start = entries_[p.entry].charStart + p.repeat * (p.length + 1);
    return {start, start + p.length + 1};
}

std::string StoredDocument::rangeText(std::int64_t start, std::int64_t end) const {
    start = std::max<std::int64_t>(start, 0);
    end = std::min(end, characterCount());
    std::string out;
    if (end <= start) return out;
    // The entry holding start: the last one whose charStart is not above it.
    auto entry = static_cast<std::size_t>(
        std::upper_bound(entries_.begin(), entries_.end(), start,
                         [](std::int64_t value, const Entry& e) { return value < e.charStart; }) -
        entries_.begin() - 1);
    std::int64_t at = start;
    for (; at < end && entry < entries_.size(); ++entry) {
        const Entry& e = entries_[entry];
        const std::string_view text(text_.data() + e.byteStart, entryBytes(entry) + 1);
        const std::int64_t step = entryLength(entry) + 1;
        const std::int64_t count = entryParagraphs(entry);
        for (std::int64_t k = (at - e.charStart) / step; k < count && at < end; ++k) {
            const std::int64_t paragraphStart = e.charStart + k * step;
            const std::int64_t to = std::min(end - paragraphStart, step);
            const std::size_t from = utf8::OffsetOf(text, at - paragraphStart);
            const std::size_t upTo =
                from + utf8::OffsetOf(text.substr(from), to - (at - paragraphStart));
            out.append(text.substr(from, upTo - from));
            at = paragraphStart + to;
        }
    }
    return out;
}

std::string StoredDocument::paragraphText(std::int64_t paragraph) const {
    const std::size_t entry = entryOf(paragraph);
    return text_.substr(entries_[entry].byteStart, entryBytes(entry));
}

ListInfo StoredDocument::listInfo(std::int64_t paragraph) const {
    return kinds_[entries_[entryOf(paragraph)].kind].list;
}

std::span<const FormatRun> StoredDocument::formatRuns(std::int64_t paragraph) const {
    const Entry& e = entries_[entryOf(paragraph)];
    return {runs_.data() + e.firstRun, e.runCount};
}

bool StoredDocument::sameAsPrevious(std::int64_t paragraph) const {
    return paragraph > 1 && paragraph <= paragraphCount_ &&
           static_cast<std::int64_t>(entries_[entryOf(paragraph)].firstParagraph) < paragraph - 1;
}

std::span<const FootnoteRef> StoredDocument::footnotes(std::int64_t paragraph) const {
    const Extras* x = extras(entryOf(paragraph));
    if (!x) return {};
    return {notes_.data() + x->firstNote, x->noteCount};
}

std::span<const HyperlinkSpan> StoredDocument::hyperlinks(std::int64_t paragraph) const {
    const Extras* x = extras(entryOf(paragraph));
    if (!x) return {};
    return {links_.data() + x->firstLink, x->linkCount};
}

std::int64_t StoredDocument::alikeFollowing(std::int64_t paragraph) const {
    const std::size_t entry = entryOf(paragraph);
    // The entry's last paragraph, counted from 1: its successor's first, counted from 0.
    const std::int64_t last =
        entry + 1 < entries_.size() ? entries_[entry + 1].firstParagraph : paragraphCount_;
    return last - paragraph;
}

}  // namespace tagloom
