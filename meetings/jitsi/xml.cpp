#include "meetings/jitsi/xml.h"

#include <QXmlStreamReader>

namespace kvn::jitsi {

Xml::Xml(const QString& elementName, const QString& xmlns) : name(elementName)
{
    if (!xmlns.isEmpty())
        attributes.emplace_back(QStringLiteral("xmlns"), xmlns);
}

Xml& Xml::set(const QString& attribute, const QString& value)
{
    for (auto& [key, held] : attributes)
        if (key == attribute) {
            held = value;
            return *this;
        }
    attributes.emplace_back(attribute, value);
    return *this;
}

Xml& Xml::add(Xml child)
{
    children.push_back(std::move(child));
    return children.back();
}

const Xml* Xml::child(const QString& childName, const QString& xmlns) const
{
    for (const Xml& c : children)
        if (c.name == childName && (xmlns.isEmpty() || c.attr(QStringLiteral("xmlns")) == xmlns))
            return &c;
    return nullptr;
}

QString Xml::attr(const QString& attribute, const QString& fallback) const
{
    for (const auto& [key, value] : attributes)
        if (key == attribute)
            return value;
    return fallback;
}

std::vector<const Xml*> Xml::childrenNamed(const QString& childName) const
{
    std::vector<const Xml*> found;
    for (const Xml& c : children)
        if (c.name == childName)
            found.push_back(&c);
    return found;
}

QString Xml::toString() const
{
    QString out = QLatin1Char('<') + name;
    for (const auto& [key, value] : attributes)
        out += QLatin1Char(' ') + key + QStringLiteral("=\"") + value.toHtmlEscaped() + QLatin1Char('"');
    if (children.empty() && text.isEmpty())
        return out + QStringLiteral("/>");
    out += QLatin1Char('>') + text.toHtmlEscaped();
    for (const Xml& c : children)
        out += c.toString();
    return out + QStringLiteral("</") + name + QLatin1Char('>');
}

bool parseXml(const QByteArray& bytes, Xml& out)
{
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    std::vector<Xml*> open;
    bool found = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (open.empty() && found)
                return false;  // a second root
            if (int(open.size()) >= kMaxXmlDepth)
                return false;
            Xml element(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& a : reader.attributes())
                element.attributes.emplace_back(a.qualifiedName().toString(), a.value().toString());
            if (open.empty()) {
                out = std::move(element);
                found = true;
                open.push_back(&out);
            } else {
                open.push_back(&open.back()->add(std::move(element)));
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty() && !reader.isWhitespace())
                open.back()->text += reader.text();
            break;
        default:
            break;
        }
    }
    return found && !reader.hasError();
}

}  // namespace kvn::jitsi
