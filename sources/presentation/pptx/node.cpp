#include "sources/presentation/pptx/node.h"

#include <QXmlStreamReader>

namespace kvn::pptx {

const Node* Node::child(const QString& localName) const
{
    for (const Node& c : children)
        if (c.name == localName)
            return &c;
    return nullptr;
}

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

void readAttributes(QXmlStreamReader& xml, Node& node)
{
    for (const QXmlStreamAttribute& a : xml.attributes())
        node.attributes[a.qualifiedName().toString()] = a.value().toString();  // a repeat keeps the last
}

// Skips the current element with everything inside it, without recursion.
void skipElement(QXmlStreamReader& xml)
{
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
}

// Reads the element the reader stands on into `node`; an explicit stack
// keeps the depth cap independent of the thread's stack size.
void readElement(QXmlStreamReader& xml, Node& root)
{
    root.name = xml.name().toString();
    readAttributes(xml, root);
    std::vector<Node*> open{&root};
    while (!open.empty() && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (int(open.size()) >= kMaxXmlDepth) {
                skipElement(xml);
                break;
            }
            open.back()->children.emplace_back();
            open.push_back(&open.back()->children.back());
            open.back()->name = xml.name().toString();
            readAttributes(xml, *open.back());
            break;
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            open.back()->text += xml.text();
            break;
        default:
            break;
        }
    }
}

}  // namespace

Node parseXml(const QByteArray& bytes)
{
    Node root;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            readElement(xml, root);
            break;
        }
    }
    return root;
}

}  // namespace kvn::pptx
