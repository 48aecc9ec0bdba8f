#pragma once
// A subset of XPath 1.0 over the XML tree, evaluated in one pass over the
// path text: location paths (child, attribute, self, parent, text(),
// node(), "//"), predicates with comparisons, "and", "or" and a few
// functions. The XPath requests of the control API and the scripts' XML
// calls use it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn::net {

struct XmlNode;

// One entry of a node-set: an element (node set, text empty) or a value
// (node null: an attribute value or a text piece).
struct XPathItem {
    const XmlNode* node = nullptr;
    std::string text;
};

using XPathNodeSet = std::vector<XPathItem>;

// The work one evaluation may do (nodes visited, candidates tested, values
// compared); beyond it the evaluation fails with "XPath: query too complex",
// so no query holds the GUI thread for more than a few milliseconds.
inline constexpr std::size_t kXPathWorkLimit = 200000;

// The items `path` selects, with `root` (the document node) as the start of
// absolute paths and `context` as the context item; the path is trimmed of
// blanks, tabs and line breaks first. Throws std::runtime_error with the
// XPath error text ("XPath syntax error", "XPath: unbalanced [", ...). With
// `work`, reports the units of work spent, also when it throws. Any thread.
XPathNodeSet evaluateXPath(const XmlNode& root, const XmlNode& context, std::string_view path,
                           std::size_t* work = nullptr);

// The string value of the first item `path` selects in the XML text; no value
// when the trimmed path is empty, the text is not well-formed, nothing is
// selected or the evaluation fails. Any thread.
std::optional<std::string> xpathText(std::string_view xml, std::string_view path);

// xpathText over a fresh XML state document of the current show. GUI thread.
std::optional<std::string> xmlText(std::string_view path);

}  // namespace kvn::net
