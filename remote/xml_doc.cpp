/*
 * Builds an owned element tree from the XML reader's events and numbers its nodes, so that callers
 * can hold plain integers. Parsing fills the tree first and then two tables that are each other's
 * inverse, handle to node and node to handle. Queries turn a handle into a node through one range
 * check, walk the tree, and turn nodes they return back into handles. The tables hold plain
 * pointers into the tree, so they are valid only as long as the document that owns it.
 */
#include "remote/xml_doc.h"

#include "remote/xml_values.h"
#include "remote/xpath.h"

#include <QByteArray>

namespace kvn::net {

namespace {

std::string utf8(QStringView text) { return text.toUtf8().toStdString(); }

// Elements by local name with their attributes by local name; every piece
// of text a child of its own.
class XmlNodeBuilder : public XmlTreeBuilder {
public:
    // The root must outlive the builder. It is the first open element, so current_ is never null.
    explicit XmlNodeBuilder(XmlNode& root) : current_(&root) {}

    void startElement(const XmlElementView& element) override
    {
        auto node = std::make_unique<XmlNode>();
        node->name = utf8(element.name);
        for (const XmlAttributeView& a : element.attributes)
            node->attributes.emplace_back(utf8(a.name), utf8(a.value));
        node->parent = current_;
        // Taken before the move, which leaves node empty. The element joins its parent at its
        // start tag, which keeps children in document order.
        XmlNode* raw = node.get();
        current_->children.push_back({{}, std::move(node)});
        current_ = raw;
    }
    void endElement(bool) override
    {
        // The document node has no parent, so current_ stays there rather than becoming null.
        if (current_->parent)
            current_ = current_->parent;
    }
    // The null element is what marks this entry as text for the walks below.
    void characters(QStringView text) override { current_->children.push_back({utf8(text), nullptr}); }

private:
    XmlNode* current_;
};

void appendText(const XmlNode& node, std::string& out)
{
    // Descends where an element stands, so text "a", an element holding "c", then text "d" gives
    // "acd". The reader's nesting cap bounds the recursion.
    for (const XmlChild& child : node.children) {
        if (child.element)
            appendText(*child.element, out);
        else
            out += child.text;
    }
}

// Declared ahead because the two writers call each other, one level of nesting at a time.
void appendXml(const XmlNode& node, std::string& out);

void appendContent(const XmlNode& node, std::string& out)
{
    for (const XmlChild& child : node.children) {
        if (child.element)
            appendXml(*child.element, out);
        else
            appendEscaped(out, child.text);
    }
}

void appendXml(const XmlNode& node, std::string& out)
{
    out += '<';
    out += node.name;
    for (const auto& [name, value] : node.attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        // Values were stored unescaped, so they are escaped again on the way out, as text is.
        appendEscaped(out, value);
        out += '"';
    }
    // An element without children gets the short form, however the source wrote it.
    if (node.children.empty()) {
        out += " />";
        return;
    }
    out += '>';
    appendContent(node, out);
    out += "</";
    out += node.name;
    out += '>';
}

void number(const XmlNode& node, std::vector<const XmlNode*>& handles, std::map<const XmlNode*, int>& handleOf)
{
    // The size before the push is the new node's index, which keeps both tables in step. Numbering
    // a node before its children gives pre-order: for a top element a holding b and c, the
    // document is 0, a is 1, b is 2 and c is 3.
    handleOf.emplace(&node, int(handles.size()));
    handles.push_back(&node);
    for (const XmlChild& child : node.children) {
        if (child.element)
            number(*child.element, handles, handleOf);
    }
}

}  // namespace

std::unique_ptr<XmlNode> parseXmlTree(std::string_view text)
{
    auto root = std::make_unique<XmlNode>();
    XmlNodeBuilder builder(*root);
    // Any error drops the whole tree: a document is all there or not at all.
    if (readXml(QByteArray(text.data(), qsizetype(text.size())), builder).end != XmlEnd::Complete)
        return nullptr;
    return root;
}

std::string stringValue(const XmlNode& node)
{
    std::string out;
    appendText(node, out);
    return out;
}

std::shared_ptr<const XmlDoc> XmlDoc::parse(std::string_view text)
{
    auto root = parseXmlTree(text);
    if (!root)
        return nullptr;
    // Filled while still private to this call and returned as const, so readers on other threads
    // need no lock.
    auto doc = std::make_shared<XmlDoc>();
    doc->root_ = std::move(root);
    number(*doc->root_, doc->handles_, doc->handleOf_);
    return doc;
}

const XmlNode* XmlDoc::node(int handle) const
{
    // The one place where handles are checked. Negative ones are refused before the cast, which
    // would turn them into huge indexes.
    return handle >= 0 && handle < int(handles_.size()) ? handles_[size_t(handle)] : nullptr;
}

std::vector<XmlSelection> XmlDoc::select(int handle, std::string_view path) const
{
    const XmlNode* context = node(handle);
    if (!context)
        return {};
    std::vector<XmlSelection> out;
    // Element items become handles; the lookup with at() relies on the nodes coming from this
    // document's own tree. Other items carry their text, which is moved out of the temporary
    // result.
    for (XPathItem& item : evaluateXPath(*root_, *context, path)) {
        if (item.node)
            out.push_back({handleOf_.at(item.node), {}});
        else
            out.push_back({-1, std::move(item.text)});
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> XmlDoc::attributes(int handle) const
{
    const XmlNode* n = node(handle);
    return n ? n->attributes : std::vector<std::pair<std::string, std::string>>();
}

std::vector<int> XmlDoc::children(int handle) const
{
    std::vector<int> out;
    if (const XmlNode* n = node(handle)) {
        // Text pieces have no handle and are skipped.
        for (const XmlChild& child : n->children) {
            if (child.element)
                out.push_back(handleOf_.at(child.element.get()));
        }
    }
    return out;
}

std::string XmlDoc::name(int handle) const
{
    const XmlNode* n = node(handle);
    return n ? n->name : std::string();
}

int XmlDoc::parent(int handle) const
{
    const XmlNode* n = node(handle);
    // The top element's parent is the document node, so it gives 0, not -1.
    return n && n->parent ? handleOf_.at(n->parent) : -1;
}

std::string XmlDoc::text(int handle) const
{
    const XmlNode* n = node(handle);
    return n ? stringValue(*n) : std::string();
}

std::string XmlDoc::xml(int handle, bool inner) const
{
    const XmlNode* n = node(handle);
    if (!n)
        return {};
    std::string out;
    // The document node has no name, so writing it with tags would not give XML; its content is
    // written instead.
    if (inner || handle == 0)
        appendContent(*n, out);
    else
        appendXml(*n, out);
    return out;
}

}  // namespace kvn::net
