#include "source/docx/XmlBatches.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "source/SourceError.h"
#include "source/docx/Package.h"

namespace tagloom::docx {

namespace {

// Open elements the cutting follows; the readers refuse far fewer.
constexpr std::size_t kMaxOpenElements = 100000;

enum class Item { StartTag, EmptyTag, EndTag, Other, End };

// Finds the markup of an XML text one item after the other: tags with their names, and
// comments, processing instructions, CDATA sections and declarations as "other".
class Scanner {
public:
    Scanner(const char* data, std::size_t size, std::size_t start, const BatchedPart& part)
        : data_(data), size_(size), pos_(start), part_(part) {}

    Item next();

    [[noreturn]] void fail(const std::string& what, std::size_t offset) const {
        throw SourceError(part_.displayName, "part " + part_.partName +
                                                 " is not well-formed XML: " + what +
                                                 " at offset " + std::to_string(offset));
    }

    std::size_t begin = 0, end = 0;  // the item's bytes
    std::size_t nameOffset = 0;      // a tag's qualified name
    std::string_view name;

private:
    // A comment, CDATA section, processing instruction or declaration; i is behind its '<'.
    Item other(std::size_t i);
    // Where a tag ends: its '>' from k on, quoted values skipped; size_ when it does not.
    std::size_t tagEnd(std::size_t k) const;
    bool at(std::size_t i, std::string_view text) const {
        return size_ - i >= text.size() && std::memcmp(data_ + i, text.data(), text.size()) == 0;
    }
    // Behind the first occurrence of the terminator from i on; fails naming what is unclosed.
    std::size_t behind(std::string_view terminator, std::size_t i, const char* what) const {
        const std::string_view rest(data_ + i, size_ - i);
        const std::size_t found = rest.find(terminator);
        if (found == std::string_view::npos) fail(what, begin);
        return i + found + terminator.size();
    }

    const char* data_;
    std::size_t size_;
    std::size_t pos_;
    const BatchedPart& part_;
};

// What a byte is to a tag: the end of its name, or a byte the rest of the tag stops at.
enum : std::uint8_t { kNameEnd = 1, kTagStop = 2 };
constexpr std::array<std::uint8_t, 256> kTagBytes = [] {
    std::array<std::uint8_t, 256> bytes{};
    for (const char c : {' ', '\t', '\r', '\n', '/'})
        bytes[static_cast<unsigned char>(c)] = kNameEnd;
    bytes['>'] = kNameEnd | kTagStop;
    bytes['"'] = bytes['\''] = kTagStop;
    return bytes;
}();

Item Scanner::next() {
    // Markup mostly follows markup closely: a few bytes are looked at before memchr is asked.
    std::size_t lt = pos_;
    const std::size_t near = std::min(size_, pos_ + 8);
    while (lt < near && data_[lt] != '<') ++lt;
    if (lt == near) {
        const void* found = lt < size_ ? std::memchr(data_ + lt, '<', size_ - lt) : nullptr;
        if (!found) {
            begin = end = pos_ = size_;
            return Item::End;
        }
        lt = static_cast<std::size_t>(static_cast<const char*>(found) - data_);
    }
    begin = lt;
    const std::size_t i = begin + 1;
    const char first = i < size_ ? data_[i] : '\0';
    if (first == '!' || first == '?') return other(i);
    const bool closing = first == '/';
    nameOffset = closing ? i + 1 : i;
    std::size_t k = nameOffset;
    while (k < size_ && !(kTagBytes[static_cast<unsigned char>(data_[k])] & kNameEnd)) ++k;
    if (k == nameOffset)
        fail(closing ? "Error parsing end element tag" : "Error parsing start element tag", i);
    name = std::string_view(data_ + nameOffset, k - nameOffset);
    k = tagEnd(k);
    if (k >= size_) fail("Error parsing start element tag", begin);
    end = pos_ = k + 1;
    if (closing) return Item::EndTag;
    return data_[k - 1] == '/' ? Item::EmptyTag : Item::StartTag;
}

std::size_t Scanner::tagEnd(std::size_t k) const {
    for (; k < size_; ++k) {
        const char c = data_[k];
        if (!(kTagBytes[static_cast<unsigned char>(c)] & kTagStop)) continue;
        if (c == '>') break;
        // A quoted attribute value, which may hold '>'.
        const void* quote = std::memchr(data_ + k + 1, c, size_ - k - 1);
        if (!quote) {
            k = size_;
            break;
        }
        k = static_cast<std::size_t>(static_cast<const char*>(quote) - data_);
    }
    return k;
}

Item Scanner::other(std::size_t i) {
    if (at(i, "!--")) {
        end = pos_ = behind("-->", i + 3, "Error parsing comment");
        return Item::Other;
    }
    if (at(i, "![CDATA[")) {
        end = pos_ = behind("]]>", i + 8, "Error parsing CDATA section");
        return Item::Other;
    }
    if (at(i, "?")) {
        end = pos_ =
            behind("?>", i + 1, "Error parsing document declaration/processing instruction");
        return Item::Other;
    }
    // A DOCTYPE with its internal subset.
    int brackets = 0;
    char quote = 0;
    std::size_t j = i + 1;
    for (; j < size_; ++j) {
        const char c = data_[j];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            break;
        }
    }
    if (j >= size_) fail("Error parsing document type declaration", begin);
    end = pos_ = j + 1;
    return Item::Other;
}

// Where the XML starts when it is UTF-8 (behind a BOM), or npos when it is in another
// encoding.
std::size_t utf8Start(const std::vector<char>& bytes) {
    const auto byte = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u;
    };
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return 3;
    if (byte(0) == 0 || byte(1) == 0 || byte(0) == 0xFE || byte(0) == 0xFF)
        return std::string::npos;  // UTF-16 or UTF-32
    const std::string_view text(bytes.data(), bytes.size());
    if (text.substr(0, 5) != "<?xml") return 0;
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos) return 0;
    const std::size_t quote = declaration.find_first_of("\"'", key);
    if (quote == std::string_view::npos) return 0;
    const std::size_t close = declaration.find(declaration[quote], quote + 1);
    std::string value(declaration.substr(quote + 1, close - quote - 1));
    for (char& c : value) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return value == "utf-8" || value == "utf8" ? 0 : std::string::npos;
}

// The part in another encoding: parsed whole, the container handed over as one batch.
void readWhole(const BatchedPart& part,
               const std::function<std::string(pugi::xml_node root)>& onRoot,
               const std::function<void(pugi::xml_node fragment)>& onBatch) {
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer_inplace(
        part.bytes->data(), part.bytes->size(), kXmlParseOptions, pugi::encoding_auto);
    if (!result)
        throw SourceError(part.displayName, "part " + part.partName +
                                                " is not well-formed XML: " + result.description() +
                                                " at offset " + std::to_string(result.offset));
    const pugi::xml_node root = document.document_element();
    const std::string container = onRoot(root);
    if (container.empty()) {
        onBatch(root);
    } else if (const pugi::xml_node node = root.child(container.c_str())) {
        onBatch(node);
    }
}

// Batches parsed on a thread of their own while the caller reads the ones before: the caller
// gets them in document order, one after the other, as without the thread, and an error of the
// cutting or parsing after the batches before it. At most kInFlight parsed batches exist at once.
class Handover {
public:
    static constexpr std::size_t kInFlight = 3;

    Handover() {
        for (std::size_t i = 0; i < kInFlight; ++i)
            spare_.push_back(std::make_unique<pugi::xml_document>());
    }

    // Parsing side: a document to parse the next batch into; null when the reading stopped.
    std::unique_ptr<pugi::xml_document> take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || !spare_.empty(); });
        if (stopped_) return nullptr;
        auto document = std::move(spare_.back());
        spare_.pop_back();
        return document;
    }
    void give(std::unique_ptr<pugi::xml_document> batch) {
        {
            std::lock_guard lock(mutex_);
            ready_.push_back(std::move(batch));
        }
        changed_.notify_all();
    }
    void finish(std::exception_ptr error) {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
            error_ = std::move(error);
        }
        changed_.notify_all();
    }

    // Reading side: hands every batch to onBatch in turn; rethrows an error of the parsing side.
    void deliver(const std::function<void(pugi::xml_node fragment)>& onBatch) {
        for (;;) {
            std::unique_ptr<pugi::xml_document> batch;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return finished_ || !ready_.empty(); });
                if (ready_.empty()) {
                    if (error_) std::rethrow_exception(error_);
                    return;
                }
                batch = std::move(ready_.front());
                ready_.pop_front();
            }
            onBatch(*batch);
            {
                std::lock_guard lock(mutex_);
                spare_.push_back(std::move(batch));
            }
            changed_.notify_all();
        }
    }
    // The reading side gave up (its onBatch threw): the parsing stops at its next batch.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<pugi::xml_document>> ready_;
    std::vector<std::unique_ptr<pugi::xml_document>> spare_;
    bool finished_ = false;
    bool stopped_ = false;
    std::exception_ptr error_;
};

// The byte ranges of batches, cut and not yet parsed, from the cutting thread to the parsing
// one: in document order, then the end of the cutting with its error, if any.
class CutRanges {
public:
    // Cutting side: false when the parsing stopped.
    bool add(std::size_t from, std::size_t to) {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return false;
            ranges_.emplace_back(from, to);
        }
        changed_.notify_all();
        return true;
    }
    void finish(std::exception_ptr error) {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
            error_ = std::move(error);
        }
        changed_.notify_all();
    }

    // Parsing side: the next range; false when there is none left, error() then says why.
    bool next(std::pair<std::size_t, std::size_t>& range) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return finished_ || !ranges_.empty(); });
        if (ranges_.empty()) return false;
        range = ranges_.front();
        ranges_.pop_front();
        return true;
    }
    std::exception_ptr error() {
        std::lock_guard lock(mutex_);
        return error_;
    }
    // The parsing gave up: the cutting stops at its next batch.
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::size_t, std::size_t>> ranges_;
    bool finished_ = false;
    bool stopped_ = false;
    std::exception_ptr error_;
};

// Parts from this size on are cut and parsed on threads of their own: below it the threads
// cost more than they save.
constexpr std::size_t kThreadedFrom = std::size_t{4} << 20;

}  // namespace

void ReadInBatches(const BatchedPart& part,
                   const std::function<std::string(pugi::xml_node root)>& onRoot,
                   const std::function<void(pugi::xml_node fragment)>& onBatch) {
    std::vector<char>& bytes = *part.bytes;
    const std::size_t start = utf8Start(bytes);
    if (start == std::string::npos) {
        readWhole(part, onRoot, onBatch);
        return;
    }
    const char* data = bytes.data();
    Scanner scan(data, bytes.size(), start, part);

    Item item = scan.next();
    while (item == Item::Other) item = scan.next();
    if (item == Item::End) scan.fail("No document element found", scan.begin);
    if (item == Item::EndTag) scan.fail("Start-end tags mismatch", scan.nameOffset);

    // The root's start tag alone, made an empty element.
    std::string rootTag(data + scan.begin, scan.end - scan.begin);
    if (item == Item::StartTag) {
        rootTag.pop_back();
        rootTag += "/>";
    }
    pugi::xml_document rootDocument;
    const pugi::xml_parse_result parsed = rootDocument.load_buffer(
        rootTag.data(), rootTag.size(), kXmlParseOptions, pugi::encoding_utf8);
    if (!parsed) scan.fail(parsed.description(), scan.begin + parsed.offset);
    const std::string container = onRoot(rootDocument.document_element());
    if (item == Item::EmptyTag) return;

    // The names of the open elements, as offset and length (the batches parsed in place
    // change only bytes behind them).
    std::vector<std::pair<std::size_t, std::size_t>> open{{scan.nameOffset, scan.name.size()}};
    // The container's children are complete when this many elements are open.
    const std::size_t level = container.empty() ? 1 : 2;
    bool inContainer = container.empty();
    bool containerSeen = inContainer;
    std::size_t batchStart = scan.end;

    const auto parse = [&](pugi::xml_document& batch, std::size_t from, std::size_t to) {
        const pugi::xml_parse_result result =
            batch.load_buffer_inplace(bytes.data() + from, to - from,
                                      kXmlParseOptions | pugi::parse_fragment, pugi::encoding_utf8);
        if (!result)
            scan.fail(result.description(), from + static_cast<std::size_t>(result.offset));
    };
    // Where the cut batches go: parsed and straight to onBatch, or as ranges to a thread that
    // parses them and hands them over to this one, while the next ones are cut on a third.
    // Each range is parsed in place, apart from the bytes the cutting reads.
    const bool threaded = bytes.size() - scan.end >= std::min(kThreadedFrom, 2 * part.batchBytes);
    CutRanges ranges;
    Handover handover;
    pugi::xml_document single;
    bool stopped = false;
    const auto flush = [&](std::size_t from, std::size_t to) {
        if (to <= from || stopped) return;
        if (threaded) {
            stopped = !ranges.add(from, to);
        } else {
            parse(single, from, to);
            onBatch(single);
        }
        batchStart = to;
    };
    const auto isContainer = [&] {
        return open.size() == 1 && !containerSeen && scan.name == container;
    };
    const auto cutAll = [&] {
        while (!open.empty() && !stopped) {
            item = scan.next();
            switch (item) {
                case Item::Other:
                    break;
                case Item::End:
                    scan.fail("Start-end tags mismatch", scan.begin);
                case Item::StartTag:
                    if (open.size() >= kMaxOpenElements)
                        scan.fail("elements nested deeper than " +
                                      std::to_string(kMaxOpenElements) + " levels",
                                  scan.begin);
                    if (isContainer()) {
                        inContainer = containerSeen = true;
                        batchStart = scan.end;
                    }
                    open.emplace_back(scan.nameOffset, scan.name.size());
                    break;
                case Item::EmptyTag:
                    if (isContainer()) containerSeen = true;
                    if (inContainer && open.size() == level &&
                        scan.end - batchStart >= part.batchBytes)
                        flush(batchStart, scan.end);
                    break;
                case Item::EndTag: {
                    const auto [offset, length] = open.back();
                    if (std::string_view(data + offset, length) != scan.name)
                        scan.fail("Start-end tags mismatch", scan.nameOffset);
                    open.pop_back();
                    if (inContainer && open.size() == level - 1) {
                        flush(batchStart, scan.begin);
                        inContainer = false;
                    } else if (inContainer && open.size() == level &&
                               scan.end - batchStart >= part.batchBytes) {
                        flush(batchStart, scan.end);
                    }
                    break;
                }
            }
        }
    };
    if (!threaded) {
        cutAll();
        return;
    }
    std::thread cutter([&] {
        try {
            cutAll();
            ranges.finish(nullptr);
        } catch (...) {
            ranges.finish(std::current_exception());
        }
    });
    std::thread parser([&] {
        try {
            std::pair<std::size_t, std::size_t> range;
            while (ranges.next(range)) {
                std::unique_ptr<pugi::xml_document> batch = handover.take();
                if (!batch) break;
                parse(*batch, range.first, range.second);
                handover.give(std::move(batch));
            }
            handover.finish(ranges.error());
        } catch (...) {
            handover.finish(std::current_exception());
        }
        ranges.stop();
    });
    try {
        handover.deliver(onBatch);
    } catch (...) {
        handover.stop();
        parser.join();
        cutter.join();
        throw;
    }
    parser.join();
    cutter.join();
}

}  // namespace tagloom::docx
