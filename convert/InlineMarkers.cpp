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

// A footnote's text goes into element text on one line: the marks of a note's further
// paragraphs become blanks, and nothing in it can pass for a marker.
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
// apostrophe as it is, the clean-up would make dashes hyphens, drop an optional hyphen and make
// a line break a marker, and an object character would become a comment inside the value.
std::string addressValue(const RuleSet& rules, std::string address) {
    if (!rules.txtHyperlinkReplace.empty())
        address = replaceDocExtension(address, rules.txtHyperlinkReplace);
    std::string out;
    out.reserve(address.size());
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        if (c == '\'') {
            out += markers::kApostrophe;
        } else if (c == '\t') {
            out += markers::kTab;
        } else if (c == '\x01' || c == '\x0B' || c == '\x1F' || c == '\r' || c == '\n' ||
                   c == markers::kOpen || c == markers::kClose) {
            out.push_back(' ');
        } else if (c == '\xE2' && address.compare(i + 1, 2, "\x80\x93") == 0) {
            out += markers::kEnDash;
            i += 2;
        } else if (c == '\xE2' && address.compare(i + 1, 2, "\x80\x94") == 0) {
            out += markers::kEmDash;
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

class Marker {
public:
    Marker(const RuleSet& rules, std::string_view text, InlineOutput output)
        : rules_(rules),
          text_(text),
          output_(output),
          optionalHyphens_(text.find('\x1F') != std::string_view::npos) {
        out_.reserve(text.size() + text.size() / 8 + 64);
    }

    std::string build(std::vector<FormatSpan> spans, const std::vector<LinkPlace>& links,
                      const std::vector<const FootnoteRef*>& notes);

private:
    void emitNote(const FootnoteRef& note);
    void copyTo(std::int64_t place);
    void closeFormat(std::string_view start, std::string_view end);
    void skipTo(std::int64_t place);
    void closeAt(std::int64_t place, std::vector<int>& reopen);
    void open(std::vector<int>& openers);
    void openLink(const HyperlinkSpan& link);

    const RuleSet& rules_;
    std::string_view text_;
    InlineOutput output_;
    bool optionalHyphens_;  // the text holds some, which go here as in the clean-up
    std::string out_;
    std::size_t byte_ = 0;    // in text_
    std::int64_t place_ = 0;  // characters of text_ before byte_
    std::vector<FormatSpan> spans_;
    std::vector<int> open_;  // indexes into spans_, outermost first
};

void Marker::copyTo(std::int64_t place) {
    const std::size_t from = byte_;
    skipTo(place);
    const std::size_t at = out_.size();
    out_.append(text_.substr(from, byte_ - from));
    // Dropped here already, so that a run over nothing else is seen to be empty.
    if (optionalHyphens_)
        out_.erase(std::remove(out_.begin() + at, out_.end(), '\x1F'), out_.end());
}

// Ends a format's element; one with nothing in it is not written at all.
void Marker::closeFormat(std::string_view start, std::string_view end) {
    if (out_.ends_with(start)) {
        out_.resize(out_.size() - start.size());
    } else {
        out_ += end;
    }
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
        const FormatKind& kind = kFormats[static_cast<std::size_t>(span.format)];
        closeFormat(kind.start, kind.end);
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

void Marker::openLink(const HyperlinkSpan& link) {
    out_ += markers::kLinkStart;
    if (!rules_.txtHyperlinkAttribute.empty()) {
        out_ += ' ';
        out_ += rules_.txtHyperlinkAttribute;
        out_ += "='";
        out_ += addressValue(rules_, link.address);
        out_ += '\'';
    }
    out_ += markers::kLinkSpitz;
}

// Walks the text from place to place. A link is written around its own characters, which
// keep their formats and footnotes; format runs never cross a link's edge (the caller has
// split them there), so a run either lies inside one link or holds every link it touches.
std::string Marker::build(std::vector<FormatSpan> spans, const std::vector<LinkPlace>& links,
                          const std::vector<const FootnoteRef*>& notes) {
    spans_ = std::move(spans);
    std::sort(spans_.begin(), spans_.end(), [](const FormatSpan& a, const FormatSpan& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    const bool marked = output_ != InlineOutput::PlainText;  // links written
    std::size_t nextSpan = 0;
    std::size_t nextNote = 0;
    std::size_t nextLink = 0;
    const LinkPlace* inLink = nullptr;
    std::vector<int> openers;
    std::vector<int> inner;
    while (true) {
        std::int64_t place = kNowhere;
        if (nextSpan < spans_.size()) place = spans_[nextSpan].start;
        for (int index : open_)
            place = std::min(place, spans_[static_cast<std::size_t>(index)].end);
        if (nextNote < notes.size()) place = std::min(place, notes[nextNote]->offset);
        if (inLink) {
            place = std::min(place, inLink->end);
        } else if (nextLink < links.size()) {
            place = std::min(place, links[nextLink].start);
        }
        if (place == kNowhere) break;

        if (inLink || output_ != InlineOutput::Beside) {
            copyTo(place);
        } else {
            skipTo(place);
        }
        openers.clear();
        closeAt(place, openers);
        if (inLink && inLink->end <= place) {
            if (marked) out_ += markers::kLinkEnd;
            inLink = nullptr;
        }
        while (nextSpan < spans_.size() && spans_[nextSpan].start <= place) {
            openers.push_back(static_cast<int>(nextSpan));
            ++nextSpan;
        }
        if (!inLink && nextLink < links.size() && links[nextLink].start <= place) {
            inLink = &links[nextLink++];
            // Runs that hold the link open outside it, the others inside.
            inner.clear();
            std::erase_if(openers, [&](int index) {
                const bool inside = spans_[static_cast<std::size_t>(index)].end <= inLink->end;
                if (inside) inner.push_back(index);
                return inside;
            });
            open(openers);
            if (marked) openLink(*inLink->link);
            openers.swap(inner);
        }
        open(openers);
        openers.clear();
        closeAt(place, openers);  // empty runs: they opened last, so they close alone

        if (nextNote < notes.size() && notes[nextNote]->offset <= place) {
            emitNote(*notes[nextNote++]);
            skipTo(place + 1);
        }
    }
    if (output_ != InlineOutput::Beside) copyTo(kNowhere);
    return std::move(out_);
}

// Cuts the runs of one format at the edges of the links they cross, so that each piece lies
// inside a link, outside every link, or holds whole links. A cut can make a piece end where a
// link it held ends (links may touch), so the cutting goes on until no piece crosses an edge.
void splitAtLinks(std::vector<FormatSpan>& spans, std::size_t first,
                  const std::vector<LinkPlace>& links) {
    std::vector<FormatSpan> pieces;
    std::vector<std::int64_t> cuts;
    // The first place inside [start, end) where a link that the piece does not hold begins or
    // ends; kNowhere when there is none.
    const auto crossedEdge = [&links](std::int64_t start, std::int64_t end) {
        auto link =
            std::upper_bound(links.begin(), links.end(), start,
                             [](std::int64_t place, const LinkPlace& l) { return place < l.end; });
        for (; link != links.end() && link->start < end; ++link) {
            if (start < link->start && link->end < end) continue;  // held whole
            if (start < link->start) return link->start;
            if (link->end < end) return link->end;
        }
        return kNowhere;
    };
    for (std::size_t i = first; i < spans.size(); ++i) {
        const FormatSpan span = spans[i];
        cuts.clear();
        for (bool cut = true; cut;) {
            cut = false;
            std::int64_t start = span.start;
            for (std::size_t k = 0; k <= cuts.size(); ++k) {
                const std::int64_t end = k < cuts.size() ? cuts[k] : span.end;
                const std::int64_t edge = crossedEdge(start, end);
                if (edge != kNowhere) {
                    cuts.insert(cuts.begin() + static_cast<std::ptrdiff_t>(k), edge);
                    cut = true;
                    break;
                }
                start = end;
            }
        }
        std::int64_t start = span.start;
        for (std::int64_t cut : cuts) {
            pieces.push_back({start, cut, span.format});
            start = cut;
        }
        pieces.push_back({start, span.end, span.format});
    }
    spans.resize(first);
    spans.insert(spans.end(), pieces.begin(), pieces.end());
}

}  // namespace

std::string WriteInlineMarkers(const WordDocument& document, std::int64_t paragraph,
                               const RuleSet& rules, std::string_view rawText,
                               InlineOutput output) {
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

    // Footnotes in order, one per place, within the text.
    std::vector<const FootnoteRef*> notes;
    if (rules.chkFussnote == 1) {
        std::int64_t covered = 0;
        for (const FootnoteRef& note : document.footnotes(paragraph)) {
            if (note.offset < covered || note.offset >= length) continue;
            covered = note.offset + 1;
            notes.push_back(&note);
        }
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
            if (!links.empty()) splitAtLinks(spans, first, links);
        }
    }

    return Marker(rules, rawText, output).build(std::move(spans), links, notes);
}

}  // namespace tagloom
