/*
 * Turns the XML of a part into a tree of Node values and answers lookups on it. parseXml hands a
 * PartTree to the reader, whose start, text and end events fill the tree through a stack of open
 * elements. The lookups report absence by null, a fallback or an empty optional, so callers can
 * chain them without exceptions.
 */
#include "sources/presentation/pptx/node.h"

#include "model/xml_reader.h"

#include <QStringList>

namespace kvn::pptx {

const Node* Node::child(const QString& localName) const
{
    for (const Node& c : children)
        if (c.name == localName)
            return &c;
    return nullptr;
}

// Does not backtrack: if the first "a" has no "b", "a/b" is null even when a second "a" has one.
// Empty steps are skipped, so an empty path gives this node itself.
const Node* Node::path(const QString& steps) const
{
    const Node* at = this;
    for (const QString& step : steps.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at = at->child(step);
        if (!at)
            return nullptr;
    }
    return at;
}

// An attribute that is present but empty returns its empty text, not the fallback.
QString Node::attribute(const QString& qualifiedName, const QString& otherwise) const
{
    const auto it = attributes.find(qualifiedName);
    return it == attributes.end() ? otherwise : it->second;
}

double Node::number(const QString& qualifiedName, double otherwise) const
{
    const auto it = attributes.find(qualifiedName);
    if (it == attributes.end())
        return otherwise;
    bool ok = false;
    // The whole text must parse, so "50%" gives the fallback. "nan" and "inf" do parse, so callers
    // that need a finite value must bound it.
    const double value = it->second.toDouble(&ok);
    return ok ? value : otherwise;
}

std::optional<bool> Node::flag(const QString& qualifiedName) const
{
    const auto it = attributes.find(qualifiedName);
    if (it == attributes.end())
        return std::nullopt;
    return it->second == QLatin1String("1") || it->second == QLatin1String("true");
}

namespace {

// The document element by local names, attributes by qualified names (a
// repeat keeps the last); elements below kMaxXmlDepth are dropped with
// their content, and the reader stops past its own cap.
class PartTree : public XmlTreeBuilder {
public:
    explicit PartTree(Node& root) : root_(root) {}

    bool finished() const override { return done_; }

    void startElement(const XmlElementView& e) override
    {
        // Once one element is dropped, those inside it are only counted, so that endElement can
        // pair each end with its start.
        if (dropped_ > 0 || int(open_.size()) >= kMaxXmlDepth) {
            ++dropped_;
            return;
        }
        Node* node = &root_;
        if (!open_.empty()) {
            // Growing this vector may move earlier siblings, but those are already closed. The
            // stack points only at ancestors, whose own vectors do not grow while a child is open,
            // so its pointers stay valid.
            open_.back()->children.emplace_back();
            node = &open_.back()->children.back();
        }
        node->name = e.name.toString();
        for (const XmlAttributeView& a : e.attributes)
            node->attributes[a.qualifiedName.toString()] = a.value.toString();
        open_.push_back(node);
    }
    void endElement(bool) override
    {
        if (dropped_ > 0) {
            --dropped_;
            return;
        }
        open_.pop_back();
        done_ = open_.empty();
    }
    void characters(QStringView text) override
    {
        // Text around child elements is joined: "a<b/>c" leaves "ac" on the parent.
        if (dropped_ == 0 && !open_.empty())
            open_.back()->text += text;
    }

private:
    Node& root_;
    std::vector<Node*> open_;  // an explicit stack: the depth cap does not depend on the thread's stack
    int dropped_ = 0;          // open elements below the cap
    bool done_ = false;
};

}  // namespace

Node parseXml(const QByteArray& bytes)
{
    Node root;
    PartTree tree(root);
    readXml(bytes, tree);
    return root;
}

}  // namespace kvn::pptx
