#include "model/xml_reader.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace kvn {

namespace {

// Characters one document's entity references may expand to in all: room
// for real documents, while a billion laughs ends early and small.
constexpr int kEntityExpansionLimit = 1 << 16;

XmlReadResult readAll(QXmlStreamReader& reader, XmlTreeBuilder& tree, int maxDepth)
{
    maxDepth = std::min(maxDepth, kMaxXmlDepth);
    reader.setEntityExpansionLimit(kEntityExpansionLimit);
    std::vector<XmlAttributeView> attributes;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > maxDepth)
                return {XmlEnd::TooDeep, "XML elements nest deeper than " + std::to_string(maxDepth) + " levels"};
            const QXmlStreamAttributes list = reader.attributes();
            attributes.clear();
            for (const QXmlStreamAttribute& a : list)
                attributes.push_back({a.name(), a.qualifiedName(), a.value()});
            tree.startElement({reader.name(), reader.qualifiedName(), attributes});
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            tree.endElement();
            break;
        case QXmlStreamReader::Characters:
            tree.characters(reader.text());
            break;
        default:
            break;  // declarations, comments, instructions, the DTD, unresolved entities
        }
    }
    if (reader.hasError())
        return {XmlEnd::Malformed, reader.errorString().toStdString()};
    return {};
}

}  // namespace

XmlReadResult readXml(const QByteArray& bytes, XmlTreeBuilder& tree, int maxDepth)
{
    QXmlStreamReader reader(bytes);
    return readAll(reader, tree, maxDepth);
}

XmlReadResult readXml(const QString& text, XmlTreeBuilder& tree, int maxDepth)
{
    QXmlStreamReader reader(text);
    return readAll(reader, tree, maxDepth);
}

}  // namespace kvn
