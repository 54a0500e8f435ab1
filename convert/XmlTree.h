// The element tree of a run and its exact saved form.
#pragma once

#include <cstdint>
#include <deque>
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

// Nodes live in one container and are named by their index; removing a node only unlinks it.
//
// Saved form: everything on one line, no declaration; "<name attr=\"value\">", "</name>",
// "<!--text-->"; in text and attribute values "&", "<", ">" (and '"' in values) become entity
// references; characters XML 1.0 forbids (controls but tab, LF, CR; U+FFFE, U+FFFF) become a
// blank, except code 1 (an embedded object), which the post-processing turns into a comment.
class XmlTree {
public:
    enum class Kind : std::uint8_t { Document, Element, Comment, Text };

    XmlTree();

    NodeId createElement(std::string_view name);  // throws XmlNameError
    NodeId createComment(std::string text);
    // Appends node as parent's last child; returns node.
    NodeId appendChild(NodeId parent, NodeId node);
    // Puts node immediately before reference, a child of parent.
    NodeId insertBefore(NodeId parent, NodeId node, NodeId reference);
    void removeChild(NodeId parent, NodeId child);
    // Replaces an attribute of the same name. Throws XmlNameError for a bad name.
    void setAttribute(NodeId element, std::string_view name, std::string value);
    // The element's content becomes this text (earlier children are dropped).
    void setText(NodeId element, std::string text);

    Kind kind(NodeId node) const { return nodes_[node].kind; }
    NodeId parent(NodeId node) const { return nodes_[node].parent; }
    NodeId firstChild(NodeId node) const { return nodes_[node].firstChild; }
    NodeId lastChild(NodeId node) const { return nodes_[node].lastChild; }
    NodeId nextSibling(NodeId node) const { return nodes_[node].next; }
    NodeId previousSibling(NodeId node) const { return nodes_[node].prev; }
    // Element name, comment text or text content.
    const std::string& value(NodeId node) const { return nodes_[node].value; }
    const std::vector<std::pair<std::string, std::string>>& attributes(NodeId node) const {
        return nodes_[node].attributes;
    }

    // Appends the saved form of the document to out.
    void save(std::string& out) const;

private:
    struct Node {
        Kind kind;
        NodeId parent = kNoNode;
        NodeId firstChild = kNoNode;
        NodeId lastChild = kNoNode;
        NodeId prev = kNoNode;
        NodeId next = kNoNode;
        std::string value;
        std::vector<std::pair<std::string, std::string>> attributes;
    };
    NodeId newNode(Kind kind, std::string value);
    void unlink(NodeId node);
    void saveNode(NodeId node, std::string& out) const;

    std::deque<Node> nodes_;
};

}  // namespace tagloom
