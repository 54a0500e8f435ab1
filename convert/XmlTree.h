// The element tree of a run and its exact saved form.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tagloom {

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = 0xFFFFFFFFu;
inline constexpr NodeId kDocumentNode = 0;  // the document itself; parent of the root element

// A name the tree refuses.
class XmlNameError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// True for an XML 1.0 Name (UTF-8).
bool IsXmlName(std::string_view name);

// A tag text as the options hold it: an element name, optionally followed by attributes
// (blank, name, "=", a value in double or single quotes without "<", with characters XML
// allows and with "&" only in references to characters or to the five predefined entities),
// each name once, blanks allowed at the end.
bool IsTagText(std::string_view text);
// The names of a tag text's attributes in order; nullopt when it is no tag text.
std::optional<std::vector<std::string_view>> TagTextAttributes(std::string_view text);

// Where an escaped text stands: element text, or an attribute value in double or single quotes.
enum class XmlQuote : char { None = 0, Double = '"', Single = '\'' };

// Appends text escaped for where it stands. Everywhere "&", "<", ">" become entity references,
// U+FFFE and U+FFFF blanks and each byte of broken UTF-8 U+FFFD. In an attribute value '"'
// becomes &quot; and, in single quotes, "'" &apos;; tab, LF and CR become character
// references (a parser would read them as blanks), every other control character a blank. In
// element text quotes, tab, LF and CR stay, and so do code 1 (an embedded object) and the
// markers' delimiters (14, 15), which the post-processing replaces; other control characters
// become blanks.
void AppendXmlEscaped(std::string& out, std::string_view text, XmlQuote quote);

// Where saved text goes, in pieces: as it is, or changed on the way (a LayoutWriter).
class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void append(std::string_view text) = 0;
    // The same text count times over; a sink may do better than appending it count times.
    virtual void appendCopies(std::string_view text, std::uint64_t count);
};

// The text kept as it comes.
class StringSink : public TextSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    void append(std::string_view text) override { out_ += text; }
    void appendCopies(std::string_view text, std::uint64_t count) override;

private:
    std::string& out_;
};

// Makes the last tailSize characters of out stand there count times in all (count >= 1), in a
// few large copies rather than count small ones.
void RepeatTail(std::string& out, std::size_t tailSize, std::uint64_t count);

// Nodes live in one array and are named by their index; removing a node only unlinks it.
// Names, texts and attribute values are kept in one pool of characters, so a tree of a
// million elements costs a few allocations, not millions.
//
// Saved form: everything on one line, no declaration; "<name attr=\"value\">", "</name>",
// "<!--text-->"; texts and attribute values escaped by AppendXmlEscaped.
class XmlTree {
public:
    XmlTree();

    NodeId createElement(std::string_view name);  // throws XmlNameError
    NodeId createComment(std::string_view text);
    // Appends node as parent's last child; returns node.
    NodeId appendChild(NodeId parent, NodeId node);
    // Puts node immediately before reference, a child of parent.
    NodeId insertBefore(NodeId parent, NodeId node, NodeId reference);
    void removeChild(NodeId parent, NodeId child);
    // Replaces an attribute of the same name. Throws XmlNameError for a bad name.
    void setAttribute(NodeId element, std::string_view name, std::string_view value);
    // The element's content becomes this text (earlier children are dropped).
    void setText(NodeId element, std::string_view text);

    // Room for this many nodes and characters of names, texts and values, so that building
    // a large tree does not copy it over and over.
    void reserve(std::size_t nodes, std::size_t characters);

    // The element stands for count more copies of itself, attributes and text, in front of
    // it: a run of alike paragraphs costs one node. Only for an element without children.
    void addCopiesBefore(NodeId element, std::uint64_t count);

    // Appends the saved form of the document to out.
    void save(std::string& out) const;
    void save(TextSink& out) const;

    // Saving while the tree grows: appends to out the root element's start tag and text and
    // the root's children before the first that holds one of the live nodes (or before the
    // last child, when none does), and forgets them, their room to be reused. For a tree
    // whose root keeps its attributes and text, and whose changes all fall into live nodes or
    // at the root's end; save() then appends the rest, so that out ends as save() alone would
    // have made it.
    void saveFinishedPart(std::string& out, std::span<const NodeId> live);
    void saveFinishedPart(TextSink& out, std::span<const NodeId> live);
    // Unlinks a node that is in no way referred to any more and forgets it with its subtree.
    void discard(NodeId parent, NodeId node);

private:
    enum class Kind : std::uint8_t { Document, Element, Comment, Free };
    struct Span {
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
    };
    struct Node {
        Kind kind;
        NodeId parent = kNoNode;
        NodeId firstChild = kNoNode;
        NodeId lastChild = kNoNode;
        NodeId prev = kNoNode;
        NodeId next = kNoNode;
        std::uint32_t firstAttribute = kNoNode;
        Span value;                      // element name or comment text
        Span text;                       // an element's text, which stands before its children
        std::uint64_t copiesBefore = 0;  // see addCopiesBefore
    };
    struct Attribute {
        Span name;
        Span value;
        std::uint32_t next = kNoNode;
    };
    NodeId newNode(Kind kind, std::string_view value);
    Span store(std::string_view text);
    std::string_view view(const Span& span) const {
        return std::string_view(pool_).substr(span.offset, span.length);
    }
    void unlink(NodeId node);
    // Saving goes through a piece of text handed to the sink now and then.
    void saveNode(NodeId node, std::string& piece, TextSink& out) const;
    void saveChildren(NodeId node, std::string& piece, TextSink& out) const;
    void saveStartTag(const Node& node, std::string& out) const;
    void saveEndTag(const Node& node, std::string& out) const;
    void forget(NodeId node);  // with its subtree, which is unlinked already
    void compactPool();

    std::vector<Node> nodes_;
    std::vector<Attribute> attributes_;
    std::string pool_;
    // Room of forgotten nodes and attributes, and how many characters of the pool they held.
    std::vector<NodeId> freeNodes_;
    std::vector<std::uint32_t> freeAttributes_;
    std::size_t poolGarbage_ = 0;
    bool rootStarted_ = false;  // saveFinishedPart wrote the root's start tag and text
};

}  // namespace tagloom
