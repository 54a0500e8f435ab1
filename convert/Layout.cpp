#include "convert/Layout.h"

#include <algorithm>
#include <cstring>

#include "base/ByteScan.h"

namespace tagloom {

void LayoutWriter::layOut(std::string_view text, std::size_t from, std::size_t upTo) {
    // Written through a pointer into a buffer that holds the most a block can become (a "<"
    // becomes five characters): most parts are a tag's few characters.
    constexpr std::size_t kBlock = std::size_t{1} << 15;
    if (buffer_.empty()) buffer_.resize(kBlock * 5);
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t pos = from;
    while (pos < upTo) {
        const std::size_t blockEnd = std::min(upTo, pos + kBlock);
        char* to = buffer_.data();
        while (pos < blockEnd) {
            std::size_t stop = pos;
            // Tags stand close together: a plain loop, eight bytes at a time, finds the next
            // one sooner than a library search started anew for each.
            while (blockEnd - stop >= 8) {
                const std::uint64_t word = LoadWord(data + stop);
                if (WordHasByte(word, '<') || WordHasByte(word, '>')) break;
                stop += 8;
            }
            while (stop < blockEnd && data[stop] != '<' && data[stop] != '>') ++stop;
            std::memcpy(to, data + pos, stop - pos);
            to += stop - pos;
            pos = stop;
            if (stop == blockEnd) break;
            if (data[stop] == '>') {
                *to++ = '>';
                const bool endTagFollows =
                    stop + 2 < size && data[stop + 1] == '<' && data[stop + 2] == '/';
                if (!endTagFollows) {
                    *to++ = '\r';
                    *to++ = '\n';
                }
            } else if (stop + 1 < size && data[stop + 1] == '/') {
                const char previous = stop > 0 ? data[stop - 1] : before_;
                if (previous != '>') {
                    *to++ = '\r';
                    *to++ = '\n';
                }
                *to++ = '<';
            } else {
                for (const char c : {'\r', '\n', '\r', '\n', '<'}) *to++ = c;
            }
            ++pos;
        }
        out_.append(buffer_.data(), static_cast<std::size_t>(to - buffer_.data()));
    }
}

void LayoutWriter::hold(std::string_view text, std::size_t from) {
    if (from > 0) before_ = text[from - 1];
    held_.assign(text.substr(from));
}

void LayoutWriter::append(std::string_view text) {
    // A character is laid out once the two after it are known: the last two wait.
    if (held_.size() + text.size() < 3) {
        held_ += text;
        return;
    }
    if (!held_.empty()) {
        std::string head = held_;
        head += text.substr(0, 2);
        const std::size_t ready = std::min(held_.size(), head.size() - 2);
        layOut(head, 0, ready);
        if (ready < held_.size()) {  // the text is in head, and its end waits
            hold(head, ready);
            return;
        }
        before_ = held_.back();
        held_.clear();
    }
    layOut(text, 0, text.size() - 2);
    hold(text, text.size() - 2);
}

void LayoutWriter::appendCopies(std::string_view text, std::uint64_t count) {
    if (count == 0) return;
    append(text);
    if (count == 1) return;
    if (text.size() < 3) {
        TextSink::appendCopies(text, count - 1);
        return;
    }
    // From the second copy on, each one meets what the one before left (its last characters
    // held back), so each is laid out alike: the second one's layout stands for the rest.
    const std::size_t start = out_.size();
    append(text);
    RepeatTail(out_, out_.size() - start, count - 1);
}

void LayoutWriter::finish() {
    layOut(held_, 0, held_.size());
    held_.clear();
    before_ = 0;
}

void LayOut(std::string& working, std::string& scratch) {
    scratch.clear();
    // A line end or two for most tags; the string grows where that is not enough.
    scratch.reserve(working.size() + working.size() / 2 + (std::size_t{1} << 16));
    LayoutWriter writer(scratch);
    writer.append(working);
    writer.finish();
    working.swap(scratch);
}

}  // namespace tagloom
