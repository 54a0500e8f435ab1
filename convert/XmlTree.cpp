/*
 * Keeps an XML tree in flat arrays and writes it out as text. Nodes sit in a vector addressed by
 * NodeId and are linked by parent, child and sibling ids; each element's attributes form a list in
 * a second vector; every name and text is appended to one character pool and referred to by offset
 * and length. Freed nodes and attribute slots are reused, and their characters are counted until
 * compactPool rebuilds the pool. Saving fills a piece buffer that goes to a TextSink every 64 KiB,
 * and saveFinishedPart can stream and free the root's finished children before the final save.
 */
#include "convert/XmlTree.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/Utf8.h"

namespace tagloom {

namespace {

// The code points XML 1.0 allows as the first character of a name; isNameChar adds the ones
// allowed only after it.
bool isNameStartChar(char32_t c) {
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c) {
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Characters XML 1.0 does not allow anywhere (controls but tab, LF, CR; U+FFFE, U+FFFF).
bool isForbidden(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
}

// The bytes the escaping looks at; the rest is copied as it stands.
struct EscapeTable {
    // Bytes that stop the plain copy in element text: every byte from 0x80 on, so UTF-8 gets
    // checked, the three markup characters, and most control bytes.
    std::array<bool, 256> text{};
    // The same for attribute values, which also stop at every control byte, tab, LF and CR
    // included, and at both quotes.
    std::array<bool, 256> value{};
    // A constexpr constructor for a constexpr object, so both tables are filled at compile time.
    constexpr EscapeTable() {
        for (int c = 0; c < 256; ++c) {
            const bool always = c >= 0x80 || c == '&' || c == '<' || c == '>';
            text[c] = always || (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 1 &&
                                 c != 0x0E && c != 0x0F);
            value[c] = always || c < 0x20 || c == '"' || c == '\'';
        }
    }
};
constexpr EscapeTable kEscape;

}  // namespace

void AppendXmlEscaped(std::string& out, std::string_view text, XmlQuote quote) {
    const bool attribute = quote != XmlQuote::None;
    const std::array<bool, 256>& special = attribute ? kEscape.value : kEscape.text;
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size) {
        // Most text needs no change: copy the stretches that need none whole.
        std::size_t plain = pos;
        while (plain < size && !special[static_cast<unsigned char>(data[plain])]) ++plain;
        out.append(data + pos, plain - pos);
        pos = plain;
        if (pos == size) break;

        const auto c = static_cast<unsigned char>(data[pos]);
        // A high byte starts a UTF-8 sequence: a valid one is copied whole, the noncharacters
        // U+FFFE and U+FFFF become a blank, and a byte that starts no valid sequence becomes
        // U+FFFD, one per such byte.
        if (c >= 0x80) {
            const std::size_t start = pos;
            if (const std::optional<char32_t> cp = utf8::NextValid(text, pos)) {
                if (*cp == 0xFFFE || *cp == 0xFFFF) {
                    out.push_back(' ');
                } else {
                    out.append(data + start, pos - start);
                }
            } else {
                out += "\xEF\xBF\xBD";  // U+FFFD
                ++pos;
            }
            continue;
        }
        // Which bytes reach the switch depends on the table in use, so quotes and tab, LF, CR only
        // get here in attribute values; control bytes can come from either.
        ++pos;
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                // An apostrophe needs escaping only inside single quotes; inside double quotes it
                // stays.
                out += quote == XmlQuote::Single ? "&apos;" : "'";
                break;
            // Tab, LF and CR in a value are written as character references because a parser would
            // turn them into blanks when normalising the attribute value.
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                out.push_back(' ');  // a control character XML forbids (or cannot keep here)
        }
    }
}

bool IsXmlName(std::string_view name) {
    if (name.empty()) return false;
    std::size_t pos = 0;
    bool first = true;
    while (pos < name.size()) {
        const std::size_t before = pos;
        const char32_t c = utf8::Next(name, pos);
        // utf8::Next gives U+FFFD for a byte it cannot decode; only a one-byte step from a high
        // byte counts as malformed, since a real U+FFFD takes three bytes and is a name character.
        if (c == 0xFFFD && pos - before == 1 && static_cast<unsigned char>(name[before]) >= 0x80)
            return false;  // malformed UTF-8
        if (first ? !isNameStartChar(c) : !isNameChar(c)) return false;
        first = false;
    }
    return true;
}

namespace {

// Only the blank separates a tag text's parts: its end name is what stands before the first one.
bool isBlank(char c) {
    return c == ' ';
}

// The name at pos (up to a blank, "=", a quote or the end), advancing pos; empty when none.
std::string_view nameAt(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < text.size() && !isBlank(text[pos]) && text[pos] != '=' && text[pos] != '"' &&
           text[pos] != '\'')
        ++pos;
    return text.substr(start, pos - start);
}

// "&name;" for one of the five names every XML parser knows, "&#digits;" or "&#xhex;" for a
// character XML allows, at pos (which holds "&"), advancing pos past it.
bool referenceAt(std::string_view text, std::size_t& pos) {
    // The reference runs to the next ";" wherever it stands; pos moves past it even when the check
    // then fails, which ends the caller's parse anyway.
    const std::size_t end = text.find(';', pos);
    if (end == std::string_view::npos) return false;
    const std::string_view body = text.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    if (!body.starts_with("#")) {
        return body == "amp" || body == "lt" || body == "gt" || body == "quot" || body == "apos";
    }
    const bool hex = body.starts_with("#x");
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // At most eight digits keep value within 32 bits (99999999 in decimal, 0xFFFFFFFF in hex), so
    // the range check sees the true number; "#X" is not taken as hex and fails on the X.
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t value = 0;
    for (char c : digits) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        value = value * (hex ? 16 : 10) + digit;
    }
    // For example "&#x41;" passes, while "&#0;", "&#xD800;" (a surrogate) and "&#x110000;" do not.
    return value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF) && !isForbidden(value);
}

}  // namespace

// Checks text shaped like a start tag without its brackets, a name then name="value" pairs, and
// returns the attribute names in order as views into text, or nullopt when any part breaks the
// rules. "p class='x' id=\"y\"" gives class and id; "p" gives an empty list; "p a='1'b='2'", a
// repeated name, an unquoted or unclosed value, a less-than sign in a value or a bad reference
// give nullopt. A leading blank makes the element name empty and so invalid.
std::optional<std::vector<std::string_view>> TagTextAttributes(std::string_view text) {
    std::size_t pos = 0;
    if (!IsXmlName(nameAt(text, pos))) return std::nullopt;
    std::vector<std::string_view> names;
    while (pos < text.size()) {
        const std::size_t blanks = pos;
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        // Blanks behind the last value end the text without another attribute.
        if (pos == text.size()) break;
        if (pos == blanks) return std::nullopt;  // an attribute needs a blank in front
        const std::string_view name = nameAt(text, pos);
        if (!IsXmlName(name)) return std::nullopt;
        if (std::find(names.begin(), names.end(), name) != names.end()) return std::nullopt;
        names.push_back(name);
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        if (pos == text.size() || text[pos] != '=') return std::nullopt;
        ++pos;
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        if (pos == text.size() || (text[pos] != '"' && text[pos] != '\'')) return std::nullopt;
        const char quote = text[pos++];
        while (pos < text.size() && text[pos] != quote) {
            if (text[pos] == '<') return std::nullopt;
            // An ampersand must open a reference referenceAt accepts; it moves pos past the ";",
            // so the loop goes on behind it.
            if (text[pos] == '&') {
                if (!referenceAt(text, pos)) return std::nullopt;
                continue;
            }
            const std::size_t before = pos;
            const char32_t c = utf8::Next(text, pos);
            if (isForbidden(c)) return std::nullopt;
            if (c == 0xFFFD && pos - before == 1 &&
                static_cast<unsigned char>(text[before]) >= 0x80)
                return std::nullopt;  // malformed UTF-8
        }
        // The closing quote was never found.
        if (pos == text.size()) return std::nullopt;
        ++pos;
    }
    return names;
}

bool IsTagText(std::string_view text) {
    return TagTextAttributes(text).has_value();
}

void TextSink::appendCopies(std::string_view text, std::uint64_t count) {
    // The plain way for any sink: count separate appends.
    for (std::uint64_t k = 0; k < count; ++k) append(text);
}

void StringSink::appendCopies(std::string_view text, std::uint64_t count) {
    // One copy is added by hand, then RepeatTail doubles it up to count copies.
    if (count == 0 || text.empty()) return;
    out_ += text;
    RepeatTail(out_, text.size(), count);
}

// Repeats the last tailSize characters of out until they stand there count times; out must end
// with at least tailSize characters and count must be at least 1. The copied stretch doubles each
// round: for count 5 the appends copy 1, 2 and 1 tails, so about log2(count) appends are made.
void RepeatTail(std::string& out, std::size_t tailSize, std::uint64_t count) {
    const std::size_t start = out.size() - tailSize;
    // A little more for what follows (end tags), so that it does not double the room.
    out.reserve(out.size() + static_cast<std::size_t>(count - 1) * tailSize +
                (std::size_t{1} << 16));
    for (std::uint64_t done = 1; done < count;) {
        const std::uint64_t more = std::min(done, count - done);
        // The room is reserved: the source stays where it is while it is copied.
        out.append(out.data() + start, static_cast<std::size_t>(more) * tailSize);
        done += more;
    }
}

XmlTree::XmlTree() {
    // The first node, id 0, is the Document node that holds the tree.
    newNode(Kind::Document, {});
}

XmlTree::Span XmlTree::store(std::string_view text) {
    // Spans keep the length in 32 bits; texts are only appended, so an old text stays in the pool
    // until compactPool drops what no span points at.
    if (text.size() > 0xFFFFFFFFu) throw std::length_error("a text of more than 4 GiB");
    Span span{pool_.size(), static_cast<std::uint32_t>(text.size())};
    pool_.append(text);
    return span;
}

NodeId XmlTree::newNode(Kind kind, std::string_view value) {
    Node node{.kind = kind};
    node.value = store(value);
    // Freed ids are reused last-freed first, and the whole node is overwritten, which clears any
    // links it had.
    if (!freeNodes_.empty()) {
        const NodeId id = freeNodes_.back();
        freeNodes_.pop_back();
        nodes_[id] = node;
        return id;
    }
    // kNoNode stays free as the no-node mark, so ids never reach it.
    if (nodes_.size() >= kNoNode) throw std::length_error("too many nodes");
    nodes_.push_back(node);
    return static_cast<NodeId>(nodes_.size() - 1);
}

NodeId XmlTree::createElement(std::string_view name) {
    if (!IsXmlName(name))
        throw XmlNameError("\"" + std::string(name) + "\" is not a valid XML name");
    return newNode(Kind::Element, name);
}

NodeId XmlTree::createComment(std::string_view text) {
    return newNode(Kind::Comment, text);
}

void XmlTree::unlink(NodeId id) {
    Node& node = nodes_[id];
    // A node without a parent is already detached; its own children stay with it.
    if (node.parent == kNoNode) return;
    Node& parent = nodes_[node.parent];
    if (node.prev != kNoNode) {
        nodes_[node.prev].next = node.next;
    } else {
        parent.firstChild = node.next;
    }
    if (node.next != kNoNode) {
        nodes_[node.next].prev = node.prev;
    } else {
        parent.lastChild = node.prev;
    }
    node.parent = node.prev = node.next = kNoNode;
}

NodeId XmlTree::appendChild(NodeId parentId, NodeId id) {
    // Unlinking first lets appendChild move a node that is already in the tree, also within the
    // same parent.
    unlink(id);
    Node& parent = nodes_[parentId];
    Node& node = nodes_[id];
    node.parent = parentId;
    node.prev = parent.lastChild;
    if (parent.lastChild != kNoNode) {
        nodes_[parent.lastChild].next = id;
    } else {
        parent.firstChild = id;
    }
    parent.lastChild = id;
    return id;
}

NodeId XmlTree::insertBefore(NodeId parentId, NodeId id, NodeId reference) {
    // No reference node means append at the end.
    if (reference == kNoNode) return appendChild(parentId, id);
    if (nodes_[reference].parent != parentId)
        throw std::logic_error("insertBefore: the reference node is not a child of the parent");
    unlink(id);
    Node& node = nodes_[id];
    Node& ref = nodes_[reference];
    node.parent = parentId;
    node.next = reference;
    node.prev = ref.prev;
    if (ref.prev != kNoNode) {
        nodes_[ref.prev].next = id;
    } else {
        nodes_[parentId].firstChild = id;
    }
    ref.prev = id;
    return id;
}

void XmlTree::removeChild(NodeId parentId, NodeId child) {
    if (nodes_[child].parent != parentId)
        throw std::logic_error("removeChild: the node is not a child of the parent");
    unlink(child);
}

void XmlTree::setAttribute(NodeId element, std::string_view name, std::string_view value) {
    if (!IsXmlName(name))
        throw XmlNameError("\"" + std::string(name) + "\" is not a valid XML name");
    // link points at the id that leads on, so a new attribute can be hooked in at the end; a name
    // already present only gets its new value and keeps its place.
    std::uint32_t* link = &nodes_[element].firstAttribute;
    while (*link != kNoNode) {
        Attribute& attribute = attributes_[*link];
        if (view(attribute.name) == name) {
            attribute.value = store(value);
            return;
        }
        link = &attribute.next;
    }
    std::uint32_t index;
    if (!freeAttributes_.empty()) {
        index = freeAttributes_.back();
        freeAttributes_.pop_back();
        // A recycled slot comes from forget and is filled anew.
        attributes_[index] = {store(name), store(value), kNoNode};
    } else {
        index = static_cast<std::uint32_t>(attributes_.size());
        attributes_.push_back({store(name), store(value), kNoNode});
    }
    // push_back may have moved the attributes, so find the end of the list again.
    link = &nodes_[element].firstAttribute;
    while (*link != kNoNode) link = &attributes_[*link].next;
    *link = index;
}

void XmlTree::setText(NodeId element, std::string_view text) {
    while (nodes_[element].firstChild != kNoNode) unlink(nodes_[element].firstChild);
    nodes_[element].text = store(text);
}

void XmlTree::reserve(std::size_t nodes, std::size_t characters) {
    nodes_.reserve(nodes);
    pool_.reserve(characters);
}

void XmlTree::save(std::string& out) const {
    // Escaping and tags add a little to the stored texts.
    out.reserve(out.size() + pool_.size() + pool_.size() / 4 + nodes_.size() * 8);
    StringSink sink(out);
    save(sink);
}

void XmlTree::save(TextSink& out) const {
    std::string piece;
    saveChildren(kDocumentNode, piece, out);
    // What is left in the piece after the last child goes out last.
    out.append(piece);
}

void XmlTree::addCopiesBefore(NodeId element, std::uint64_t count) {
    Node& node = nodes_[element];
    // copiesBefore copies of the element, each with its attributes and text, are written in front
    // of it on save; an empty element with count 2 comes out three times in a row. Counts from
    // several calls add up.
    if (node.kind != Kind::Element || node.firstChild != kNoNode)
        throw std::logic_error("addCopiesBefore: only an element without children is copied");
    if (count > UINT64_MAX - node.copiesBefore) throw std::length_error("too many copies");
    node.copiesBefore += count;
}

void XmlTree::saveStartTag(const Node& node, std::string& out) const {
    out += '<';
    out += view(node.value);
    // Values are escaped for the double quotes around them; names were checked when set.
    for (std::uint32_t a = node.firstAttribute; a != kNoNode; a = attributes_[a].next) {
        out += ' ';
        out += view(attributes_[a].name);
        out += "=\"";
        AppendXmlEscaped(out, view(attributes_[a].value), XmlQuote::Double);
        out += '"';
    }
    out += '>';
    // The element's own text follows the start tag, escaped as element text.
    AppendXmlEscaped(out, view(node.text), XmlQuote::None);
}

void XmlTree::saveChildren(NodeId id, std::string& piece, TextSink& out) const {
    // The piece goes to the sink between children once it is this long, so that it never
    // holds a large part of the text.
    constexpr std::size_t kPieceSize = std::size_t{1} << 16;
    for (NodeId child = nodes_[id].firstChild; child != kNoNode; child = nodes_[child].next) {
        saveNode(child, piece, out);
        if (piece.size() >= kPieceSize) {
            out.append(piece);
            piece.clear();
        }
    }
}

void XmlTree::saveNode(NodeId id, std::string& piece, TextSink& out) const {
    const Node& node = nodes_[id];
    switch (node.kind) {
        case Kind::Comment:
            piece += "<!--";
            // Comment text is written as stored, without escaping.
            piece += view(node.value);
            piece += "-->";
            return;
        case Kind::Document:
            saveChildren(id, piece, out);
            return;
        case Kind::Element:
            break;
        case Kind::Free:
            // Freed nodes produce nothing.
            return;
    }
    // Once saveFinishedPart has written the root's start tag and text, the root must not repeat
    // them, nor its copies.
    const bool rootStartedAlready = rootStarted_ && node.parent == kDocumentNode;
    if (node.copiesBefore > 0 && !rootStartedAlready) {
        // The piece is flushed before the copies so that the sink gets everything in document
        // order; one copy is built in the piece and repeated by the sink.
        out.append(piece);
        piece.clear();
        saveStartTag(node, piece);
        saveEndTag(node, piece);
        out.appendCopies(piece, node.copiesBefore);
        piece.clear();
    }
    // The root's start tag and text went out with the first finished part.
    if (!rootStartedAlready) saveStartTag(node, piece);
    // Recursion depth follows the tree depth.
    saveChildren(id, piece, out);
    saveEndTag(node, piece);
}

void XmlTree::saveEndTag(const Node& node, std::string& out) const {
    out += "</";
    out += view(node.value);
    out += '>';
}

void XmlTree::saveFinishedPart(std::string& out, std::span<const NodeId> live) {
    StringSink sink(out);
    saveFinishedPart(sink, live);
}

void XmlTree::saveFinishedPart(TextSink& out, std::span<const NodeId> live) {
    const NodeId root = nodes_[kDocumentNode].firstChild;
    // Only a tree whose first document child is an element is streamed.
    if (root == kNoNode || nodes_[root].kind != Kind::Element) return;
    // The root's children that hold a live node; the last one stands for them when none does.
    std::array<NodeId, 16> held{};
    std::size_t heldCount = 0;
    for (NodeId node : live) {
        // At most 16 live nodes count; ids that are empty, the root itself, or not under the root
        // (the climb ends at kNoNode) are passed over.
        if (node == kNoNode || node == root || heldCount == held.size()) continue;
        while (node != kNoNode && nodes_[node].parent != root) node = nodes_[node].parent;
        if (node != kNoNode) held[heldCount++] = node;
    }
    // With no live node the last child is held back, since it may still grow.
    if (heldCount == 0) held[heldCount++] = nodes_[root].lastChild;
    const auto isHeld = [&](NodeId node) {
        return std::find(held.begin(), held.begin() + heldCount, node) != held.begin() + heldCount;
    };
    NodeId child = nodes_[root].firstChild;
    // Nothing is finished yet: the root's start tag is not written and rootStarted_ stays false.
    if (child == kNoNode || isHeld(child)) return;
    std::string piece;
    if (!rootStarted_) {
        saveStartTag(nodes_[root], piece);
        rootStarted_ = true;
    }
    // Only the leading run before the first held child is written, so the output keeps document
    // order; each written child is unlinked and freed, and the next one moves up. For root
    // children A, B, C with a live node inside C, A and B go out and C becomes the first child.
    while (child != kNoNode && !isHeld(child)) {
        saveNode(child, piece, out);
        unlink(child);
        forget(child);
        child = nodes_[root].firstChild;
    }
    out.append(piece);
    // The freed characters may now be enough for compactPool to run.
    compactPool();
}

void XmlTree::discard(NodeId parent, NodeId node) {
    removeChild(parent, node);
    forget(node);
    compactPool();
}

void XmlTree::forget(NodeId id) {
    // An explicit stack marks the node and its whole subtree Free, so a deep tree cannot exhaust
    // the call stack; the parent's links are not touched, so the node must already be unlinked.
    std::vector<NodeId> pending{id};
    while (!pending.empty()) {
        const NodeId n = pending.back();
        pending.pop_back();
        Node& node = nodes_[n];
        for (NodeId child = node.firstChild; child != kNoNode; child = nodes_[child].next)
            pending.push_back(child);
        for (std::uint32_t a = node.firstAttribute; a != kNoNode; a = attributes_[a].next) {
            poolGarbage_ += attributes_[a].name.length + attributes_[a].value.length;
            freeAttributes_.push_back(a);
        }
        poolGarbage_ += node.value.length + node.text.length;
        node.kind = Kind::Free;
        freeNodes_.push_back(n);
    }
}

void XmlTree::compactPool() {
    // Only once the forgotten characters outweigh the rest: the copying stays linear overall.
    if (poolGarbage_ < (std::size_t{1} << 20) || poolGarbage_ < pool_.size() / 2) return;
    // Attributes carry no kind mark, so the free list becomes a per-slot flag to skip freed ones.
    std::vector<bool> freeAttribute(attributes_.size(), false);
    for (const std::uint32_t a : freeAttributes_) freeAttribute[a] = true;
    std::string pool;
    pool.reserve(pool_.size() - poolGarbage_ + 64);
    // Each live span is copied to the new pool in turn and gets its new offset; characters no span
    // points at, such as replaced attribute values, are left behind.
    const auto move = [&](Span& span) {
        const std::string_view text = view(span);
        span.offset = pool.size();
        pool.append(text);
    };
    for (Node& node : nodes_) {
        // Nodes detached but not freed, such as children dropped by setText, keep their texts.
        if (node.kind == Kind::Free) continue;
        move(node.value);
        move(node.text);
    }
    for (std::size_t a = 0; a < attributes_.size(); ++a) {
        if (freeAttribute[a]) continue;
        move(attributes_[a].name);
        move(attributes_[a].value);
    }
    pool_.swap(pool);
    // Everything left in the pool is referenced now, so the garbage count starts again at zero.
    poolGarbage_ = 0;
}

}  // namespace tagloom
