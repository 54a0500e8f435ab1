#include "convert/InlineMarkers.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "convert/Markers.h"
#include "convert/TextReplace.h"

namespace tagloom {

namespace {

constexpr std::int64_t kNowhere = std::numeric_limits<std::int64_t>::max();

// The four formats in the order in which they are marked. Where runs of several formats start
// and end at the same places, the later format is the outer element.
struct FormatKind {
    const std::string RuleSet::*tag;
    std::string_view start;
    std::string_view end;
    bool (*isOn)(const CharFormat&);
    bool (*isOff)(const CharFormat&);  // ends a run; for underline only "none" does
};

const std::array<FormatKind, 4> kFormats = {{
    {&RuleSet::cmbSpecialBold, markers::kBoldStart, markers::kBoldEnd,
     [](const CharFormat& f) { return f.bold; }, [](const CharFormat& f) { return !f.bold; }},
    {&RuleSet::cmbSpecialItalics, markers::kItalicStart, markers::kItalicEnd,
     [](const CharFormat& f) { return f.italic; }, [](const CharFormat& f) { return !f.italic; }},
    {&RuleSet::cmbSpezialUnderline, markers::kUnderlineStart, markers::kUnderlineEnd,
     [](const CharFormat& f) { return f.underline == UnderlineSingle; },
     [](const CharFormat& f) { return f.underline == UnderlineNone; }},
    {&RuleSet::cmbSpecialSmallCaps, markers::kSmallCapsStart, markers::kSmallCapsEnd,
     [](const CharFormat& f) { return f.smallCaps; },
     [](const CharFormat& f) { return !f.smallCaps; }},
}};

// A marked run of one format between two places of the text (places count characters from
// the paragraph's start; place p lies in front of character p). start == end: an empty
// element, as for an empty paragraph whose mark has the format.
struct FormatSpan {
    std::int64_t start;
    std::int64_t end;
    int format;  // index into kFormats
};

// What stands in the text instead of characters: a footnote reference or a hyperlink, with
// the footnotes whose references lie inside that link.
struct Replacement {
    std::int64_t start;
    std::int64_t end;
    const FootnoteRef* note = nullptr;
    const HyperlinkSpan* link = nullptr;
    std::vector<const FootnoteRef*> notesInLink;
};

// The runs of one format over the characters 0..length (the mark is character length),
// as a scan from character to character finds them. Characters the runs leave out are plain.
void appendFormatSpans(std::span<const FormatRun> runs, int format, std::int64_t length,
                       std::vector<FormatSpan>& out) {
    const FormatKind& kind = kFormats[static_cast<std::size_t>(format)];
    bool on = false;
    std::int64_t start = 0;
    const auto visit = [&](std::int64_t place, bool isOn, bool isOff) {
        if (!on && isOn) {
            start = place;
            on = true;
        } else if (on && isOff) {
            out.push_back({start, place, format});
            on = false;
        }
    };
    std::int64_t covered = 0;
    for (const FormatRun& run : runs) {
        if (covered > length) break;
        const std::int64_t runEnd = std::min(run.start + run.length, length + 1);
        const std::int64_t from = std::max(run.start, covered);
        if (from >= runEnd) continue;
        if (from > covered) visit(covered, false, true);
        visit(from, kind.isOn(run.format), kind.isOff(run.format));
        covered = runEnd;
    }
    if (covered <= length) visit(covered, false, true);
    if (on) out.push_back({start, length, format});
}

// A link's characters within the paragraph's text.
struct LinkPlace {
    std::int64_t start;
    std::int64_t end;
    const HyperlinkSpan* link;
};

// The link whose characters hold the place strictly inside, or null.
const LinkPlace* linkAround(const std::vector<LinkPlace>& links, std::int64_t place) {
    auto after = std::upper_bound(links.begin(), links.end(), place,
                                  [](std::int64_t p, const LinkPlace& l) { return p < l.start; });
    if (after == links.begin()) return nullptr;
    const LinkPlace& link = *(after - 1);
    return link.start < place && place < link.end ? &link : nullptr;
}

// A footnote's text or a link's display text goes into element text on one line: the marks of
// a note's further paragraphs become blanks.
std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\r' || c == '\n' || c == markers::kOpen || c == markers::kClose) c = ' ';
    }
    return out;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// The address with a ".doc" or ".docx" extension of its path replaced: at the end of the path
// (before any query or fragment), in any letter case, never in the host name.
std::string replaceDocExtension(const std::string& address, const std::string& replacement) {
    const std::size_t pathEnd = std::min(address.find_first_of("?#"), address.size());
    const std::string_view path(address.data(), pathEnd);
    if (const std::size_t scheme = path.find("://"); scheme != std::string_view::npos) {
        if (path.find('/', scheme + 3) == std::string_view::npos) return address;  // host only
    }
    std::size_t cut = 0;
    if (endsWithNoCase(path, ".docx")) {
        cut = 5;
    } else if (endsWithNoCase(path, ".doc")) {
        cut = 4;
    } else {
        return address;
    }
    return address.substr(0, pathEnd - cut) + replacement + address.substr(pathEnd);
}

// A link address for "attribute='address'" inside element text: the saved form leaves an
// apostrophe as it is, and the clean-up would make a line break a marker and an object
// character a comment inside the value.
std::string addressValue(const RuleSet& rules, std::string address) {
    if (!rules.txtHyperlinkReplace.empty())
        address = replaceDocExtension(address, rules.txtHyperlinkReplace);
    std::string out;
    out.reserve(address.size());
    for (char c : address) {
        if (c == '\'') {
            out += markers::kApostrophe;
        } else if (c == '\x01' || c == '\x0B' || c == '\r' || c == '\n' || c == markers::kOpen ||
                   c == markers::kClose) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

class Marker {
public:
    Marker(const RuleSet& rules, std::string_view text, InlineOutput output)
        : rules_(rules), text_(text), output_(output) {
        out_.reserve(text.size() + text.size() / 8 + 64);
    }

    std::string build(std::vector<FormatSpan> spans, const std::vector<Replacement>& replacements);

private:
    void copyTo(std::int64_t place);
    void skipTo(std::int64_t place);
    void closeAt(std::int64_t place, std::vector<int>& reopen);
    void open(std::vector<int>& openers);
    void emit(const Replacement& replacement);
    void emitNote(const FootnoteRef& note);

    const RuleSet& rules_;
    std::string_view text_;
    InlineOutput output_;
    std::string out_;
    std::size_t byte_ = 0;    // in text_
    std::int64_t place_ = 0;  // characters of text_ before byte_
    std::vector<FormatSpan> spans_;
    std::vector<int> open_;  // indexes into spans_, outermost first
};

void Marker::copyTo(std::int64_t place) {
    const std::size_t from = byte_;
    skipTo(place);
    out_.append(text_.substr(from, byte_ - from));
}

void Marker::skipTo(std::int64_t place) {
    while (place_ < place && byte_ < text_.size()) {
        ++byte_;
        while (byte_ < text_.size() && (static_cast<unsigned char>(text_[byte_]) & 0xC0) == 0x80)
            ++byte_;
        ++place_;
    }
}

// Ends the runs that end at this place. A run that ends while a run opened inside it goes on
// is closed together with that inner run, which is reopened afterwards.
void Marker::closeAt(std::int64_t place, std::vector<int>& reopen) {
    std::size_t deepest = open_.size();
    for (std::size_t i = 0; i < open_.size(); ++i) {
        if (spans_[static_cast<std::size_t>(open_[i])].end <= place) {
            deepest = i;
            break;
        }
    }
    if (deepest == open_.size()) return;
    for (std::size_t i = open_.size(); i-- > deepest;) {
        const FormatSpan& span = spans_[static_cast<std::size_t>(open_[i])];
        out_ += kFormats[static_cast<std::size_t>(span.format)].end;
        if (span.end > place) reopen.push_back(open_[i]);
    }
    open_.resize(deepest);
}

// Opens runs at one place: the one that ends last first, so that the fewest runs need to be
// closed and reopened later.
void Marker::open(std::vector<int>& openers) {
    std::sort(openers.begin(), openers.end(), [this](int a, int b) {
        const FormatSpan& x = spans_[static_cast<std::size_t>(a)];
        const FormatSpan& y = spans_[static_cast<std::size_t>(b)];
        return x.end != y.end ? x.end > y.end : x.format > y.format;
    });
    for (int index : openers) {
        out_ += kFormats[static_cast<std::size_t>(spans_[static_cast<std::size_t>(index)].format)]
                    .start;
        open_.push_back(index);
    }
}

// Lower-case Roman numerals, as Word numbers endnotes by default ("iv", "xii").
std::string lowerRoman(std::int64_t number) {
    static constexpr std::pair<std::int64_t, const char*> kDigits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::string out;
    for (const auto& [value, digits] : kDigits) {
        while (number >= value) {
            out += digits;
            number -= value;
        }
    }
    return out;
}

void Marker::emitNote(const FootnoteRef& note) {
    if (output_ == InlineOutput::PlainText) return;
    out_ += markers::kFootnoteStart;
    if (rules_.chkFussnoteNr == 1 && !rules_.cmbFussnoteNr.empty()) {
        out_ += ' ';
        out_ += rules_.cmbFussnoteNr;
        out_ += "='";
        // Endnotes count apart and in Roman numerals, so the two kinds never share a number.
        out_ += note.endnote ? " " + lowerRoman(note.number) : NumberWithBlank(note.number);
        out_ += '\'';
    }
    out_ += markers::kFootnoteSpitz;
    // A note is written at its first reference; a further one gives only its mark.
    if (!note.repeat) out_ += oneLine(note.text);
    out_ += markers::kFootnoteEnd;
}

void Marker::emit(const Replacement& replacement) {
    if (replacement.note) {
        emitNote(*replacement.note);
        return;
    }
    const HyperlinkSpan& link = *replacement.link;
    if (output_ == InlineOutput::PlainText) {
        out_ += oneLine(link.displayText);
        return;
    }
    out_ += markers::kLinkStart;
    if (!rules_.txtHyperlinkAttribute.empty()) {
        out_ += ' ';
        out_ += rules_.txtHyperlinkAttribute;
        out_ += "='";
        out_ += addressValue(rules_, link.address);
        out_ += '\'';
    }
    out_ += markers::kLinkSpitz;
    out_ += oneLine(link.displayText);
    out_ += markers::kLinkEnd;
    for (const FootnoteRef* note : replacement.notesInLink) emitNote(*note);
}

std::string Marker::build(std::vector<FormatSpan> spans,
                          const std::vector<Replacement>& replacements) {
    spans_ = std::move(spans);
    std::sort(spans_.begin(), spans_.end(), [](const FormatSpan& a, const FormatSpan& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    std::size_t nextSpan = 0;
    std::size_t nextReplacement = 0;
    std::vector<int> openers;
    while (true) {
        std::int64_t place = kNowhere;
        if (nextSpan < spans_.size()) place = spans_[nextSpan].start;
        for (int index : open_)
            place = std::min(place, spans_[static_cast<std::size_t>(index)].end);
        if (nextReplacement < replacements.size())
            place = std::min(place, replacements[nextReplacement].start);
        if (place == kNowhere) break;

        copyTo(place);
        openers.clear();
        closeAt(place, openers);
        while (nextSpan < spans_.size() && spans_[nextSpan].start <= place) {
            openers.push_back(static_cast<int>(nextSpan));
            ++nextSpan;
        }
        open(openers);
        openers.clear();
        closeAt(place, openers);  // empty runs: they opened last, so they close alone

        if (nextReplacement < replacements.size() && replacements[nextReplacement].start <= place) {
            const Replacement& replacement = replacements[nextReplacement++];
            emit(replacement);
            skipTo(replacement.end);
        }
    }
    copyTo(kNowhere);
    return std::move(out_);
}

}  // namespace

std::string MarkInlineMarkup(const WordDocument& document, std::int64_t paragraph,
                             const RuleSet& rules, std::string_view rawText, InlineOutput output) {
    std::int64_t length = 0;
    for (unsigned char c : rawText) length += (c & 0xC0) != 0x80 ? 1 : 0;

    // Links in order, cut to the text; one that overlaps an earlier one is left out.
    std::vector<LinkPlace> links;
    if (rules.chkHyperlinks == 1) {
        std::int64_t covered = 0;
        for (const HyperlinkSpan& link : document.hyperlinks(paragraph)) {
            const std::int64_t end = std::min(link.start + link.length, length);
            if (link.start < covered || end <= link.start) continue;
            links.push_back({link.start, end, &link});
            covered = end;
        }
    }

    std::vector<Replacement> replacements;
    replacements.reserve(links.size());
    for (const LinkPlace& link : links)
        replacements.push_back({link.start, link.end, nullptr, link.link, {}});
    if (rules.chkFussnote == 1) {
        std::int64_t covered = 0;
        std::size_t linkIndex = 0;
        for (const FootnoteRef& note : document.footnotes(paragraph)) {
            if (note.offset < covered || note.offset >= length) continue;
            covered = note.offset + 1;
            while (linkIndex < links.size() && links[linkIndex].end <= note.offset) ++linkIndex;
            if (linkIndex < links.size() && links[linkIndex].start <= note.offset) {
                replacements[linkIndex].notesInLink.push_back(&note);
            } else {
                replacements.push_back({note.offset, note.offset + 1, &note, nullptr, {}});
            }
        }
        std::stable_sort(
            replacements.begin(), replacements.end(),
            [](const Replacement& a, const Replacement& b) { return a.start < b.start; });
    }

    std::vector<FormatSpan> spans;
    const bool anyFormat = std::any_of(kFormats.begin(), kFormats.end(), [&](const FormatKind& k) {
        return !(rules.*k.tag).empty();
    });
    if (rules.chkSpecial == 1 && anyFormat && output == InlineOutput::Markers) {
        const std::span<const FormatRun> runs = document.formatRuns(paragraph);
        for (int format = 0; format < static_cast<int>(kFormats.size()); ++format) {
            if ((rules.*kFormats[static_cast<std::size_t>(format)].tag).empty()) continue;
            const std::size_t first = spans.size();
            appendFormatSpans(runs, format, length, spans);
            if (links.empty()) continue;
            // A run that starts or ends inside a link covers the whole link; runs of the
            // format that then overlap or touch become one.
            std::size_t kept = first;
            for (std::size_t i = first; i < spans.size(); ++i) {
                FormatSpan span = spans[i];
                if (const LinkPlace* link = linkAround(links, span.start)) span.start = link->start;
                if (const LinkPlace* link = linkAround(links, span.end)) span.end = link->end;
                if (kept > first && span.start <= spans[kept - 1].end) {
                    spans[kept - 1].end = std::max(spans[kept - 1].end, span.end);
                } else {
                    spans[kept++] = span;
                }
            }
            spans.resize(kept);
        }
    }

    return Marker(rules, rawText, output).build(std::move(spans), replacements);
}

}  // namespace tagloom
