#include "titles/datasources/xml_tree.h"

#include <QXmlStreamReader>
#include <stdexcept>

namespace kvn {

namespace {

// Characters one document's entity references may expand to in all.
constexpr int kEntityExpansionLimit = 1 << 16;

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
    XNode* current = root.get();
    int depth = 0;
    QXmlStreamReader reader(bytes);
    reader.setEntityExpansionLimit(kEntityExpansionLimit);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > kMaxXmlDepth)
                throw std::runtime_error("XML elements nest deeper than " + std::to_string(kMaxXmlDepth) + " levels");
            auto node = std::make_unique<XNode>();
            node->name = reader.qualifiedName().toString();
            for (const QXmlStreamAttribute& a : reader.attributes())
                node->attributes[a.qualifiedName().toString()] = a.value().toString();
            node->parent = current;
            current->children.push_back(std::move(node));
            current = current->children.back().get();
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (current->parent)
                current = current->parent;
            break;
        case QXmlStreamReader::Characters:
            current->text += reader.text();
            break;
        default:
            break;  // declarations, comments, instructions, unresolved entities
        }
    }
    if (reader.hasError() && root->children.empty())
        throw std::runtime_error(reader.errorString().toStdString());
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
