#include "titles/datasources/xml_tree.h"

#include <stdexcept>

namespace kvn {

namespace {

// Elements and attributes by qualified name; the text of an element is all
// its character data in one.
class XNodeBuilder : public XmlTreeBuilder {
public:
    explicit XNodeBuilder(XNode& root) : current_(&root) {}

    void startElement(const XmlElementView& element) override
    {
        auto node = std::make_unique<XNode>();
        node->name = element.qualifiedName.toString();
        for (const XmlAttributeView& a : element.attributes)
            node->attributes[a.qualifiedName.toString()] = a.value.toString();
        node->parent = current_;
        current_->children.push_back(std::move(node));
        current_ = current_->children.back().get();
    }
    void endElement(bool) override
    {
        if (current_->parent)
            current_ = current_->parent;
    }
    void characters(QStringView text) override { current_->text += text; }

private:
    XNode* current_;
};

bool nameMatches(const XNode& node, const QString& step)
{
    return step == node.name || step == localName(node.name);
}

// Walks `node`'s children trying step `index` on each; with `anyDepth` the
// same step is tried below each child as well. `depth` bounds the walk for
// trees built by hand.
void visit(const XNode& node, const QStringList& steps, int index, bool anyDepth, std::vector<const XNode*>& out,
           int depth);

void select(const XNode& node, const QStringList& steps, int index, bool anyDepth, std::vector<const XNode*>& out,
            int depth)
{
    if (index >= steps.size()) {
        out.push_back(&node);
        return;
    }
    if (steps[index].isEmpty()) {
        select(node, steps, index + 1, true, out, depth);
        return;
    }
    visit(node, steps, index, anyDepth, out, depth);
}

void visit(const XNode& node, const QStringList& steps, int index, bool anyDepth, std::vector<const XNode*>& out,
           int depth)
{
    if (depth > kMaxXmlDepth)
        return;
    const QString& step = steps[index];
    for (const auto& c : node.children) {
        if (step == QLatin1String("*") || nameMatches(*c, step))
            select(*c, steps, index + 1, false, out, depth + 1);
        if (anyDepth)
            visit(*c, steps, index, true, out, depth + 1);
    }
}

}  // namespace

QString localName(const QString& name)
{
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

const XNode* XNode::child(const QString& wanted) const
{
    for (const auto& c : children)
        if (nameMatches(*c, wanted))
            return c.get();
    return nullptr;
}

QString XNode::fullText() const
{
    // Depth first without recursion: the stack holds the children still to visit.
    QString out;
    std::vector<std::pair<const XNode*, std::size_t>> stack{{this, 0}};
    out += text;
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next == node->children.size()) {
            stack.pop_back();
            continue;
        }
        const XNode* c = node->children[next++].get();
        out += c->text;
        stack.push_back({c, 0});
    }
    return out;
}

std::unique_ptr<XNode> parseXml(const QByteArray& bytes)
{
    auto root = std::make_unique<XNode>();
    root->name = QStringLiteral("#document");
    XNodeBuilder builder(*root);
    const XmlReadResult read = readXml(bytes, builder);
    // A document that breaks off after its first element yields what was
    // read; one nested too deep, or refused, yields nothing.
    const bool broken = read.end == XmlEnd::Malformed || read.end == XmlEnd::Cut;
    if (read.end == XmlEnd::TooDeep || read.end == XmlEnd::Refused || (broken && root->children.empty()))
        throw std::runtime_error(read.error);
    return root;
}

void selectPath(const XNode& node, const QStringList& steps, int index, bool anyDepth, std::vector<const XNode*>& out)
{
    select(node, steps, index, anyDepth, out, 0);
}

std::string firstChildText(const XNode& node, const QStringList& candidates)
{
    for (const QString& name : candidates)
        if (const XNode* c = node.child(name))
            return c->fullText().trimmed().toStdString();
    return {};
}

}  // namespace kvn
