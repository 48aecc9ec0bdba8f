#pragma once
// A small read-only XML element tree whose nodes scripts address by integer
// handles, and XPath selection over it (remote/xpath.h).
#include "model/xml_reader.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvn::net {

struct XmlNode;

// One child entry: a text piece, or an owned element (never both).
struct XmlChild {
    std::string text;
    std::unique_ptr<XmlNode> element;
};

struct XmlNode {
    std::string name;  // local name; empty for the document node
    std::vector<std::pair<std::string, std::string>> attributes;  // local names, document order
    std::vector<XmlChild> children;
    XmlNode* parent = nullptr;  // none for the document node
};

// Deepest element nesting a parsed text may have (the reader's cap); deeper
// texts do not parse.
using kvn::kMaxXmlDepth;

// The document node of an XML text, or null when the text is not well-formed
// (or nests deeper than kMaxXmlDepth). Any thread.
std::unique_ptr<XmlNode> parseXmlTree(std::string_view text);

// All text pieces below `node`, in document order.
std::string stringValue(const XmlNode& node);

// One item of a selection: an element's handle with an empty text, or -1 and
// a value (an attribute value or a text piece).
struct XmlSelection {
    int handle = -1;
    std::string text;

    bool operator==(const XmlSelection&) const = default;
};

// A parsed document with its handles: 0 is the document node, then every
// element in document order (pre-order). Never changes after parsing; every
// operation may run on any thread.
class XmlDoc {
public:
    // Null when the text is not well-formed.
    static std::shared_ptr<const XmlDoc> parse(std::string_view text);

    // The items `path` selects with the node of `handle` as context, in the
    // order of the node-set; empty for an invalid handle or a blank path.
    // Throws std::runtime_error with the XPath error texts.
    std::vector<XmlSelection> select(int handle, std::string_view path) const;

    // Invalid handles give empty results (-1 for parent).
    std::vector<std::pair<std::string, std::string>> attributes(int handle) const;
    std::vector<int> children(int handle) const;  // element children only
    std::string name(int handle) const;
    int parent(int handle) const;  // -1 for the document node
    std::string text(int handle) const;
    // The node's XML with its own tags, or only its content with `inner`;
    // handle 0 always gives its content.
    std::string xml(int handle, bool inner) const;
    int handleCount() const { return int(handles_.size()); }

private:
    const XmlNode* node(int handle) const;

    std::unique_ptr<XmlNode> root_;
    std::vector<const XmlNode*> handles_;
    std::map<const XmlNode*, int> handleOf_;
};

}  // namespace kvn::net
