#include "meetings/jitsi/xml.h"

#include "model/xml_reader.h"

#include <algorithm>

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

namespace {

// A stanza's elements by their names as written, whitespace-only text dropped.
class StanzaTree : public XmlTreeBuilder {
public:
    explicit StanzaTree(Xml& out) : out_(out) {}

    bool found() const { return found_; }
    bool secondRoot() const { return secondRoot_; }
    bool finished() const override { return secondRoot_; }

    void startElement(const XmlElementView& e) override
    {
        if (open_.empty() && found_) {
            secondRoot_ = true;
            return;
        }
        Xml element(e.qualifiedName.toString());
        for (const XmlAttributeView& a : e.attributes)
            element.attributes.emplace_back(a.qualifiedName.toString(), a.value.toString());
        if (open_.empty()) {
            out_ = std::move(element);
            found_ = true;
            open_.push_back(&out_);
        } else {
            open_.push_back(&open_.back()->add(std::move(element)));
        }
    }
    void endElement(bool) override
    {
        if (!open_.empty())
            open_.pop_back();
    }
    void characters(QStringView text) override
    {
        const bool blank = std::all_of(text.begin(), text.end(), [](QChar c) {
            return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
        });
        if (!open_.empty() && !blank)
            open_.back()->text += text;
    }

private:
    Xml& out_;
    std::vector<Xml*> open_;
    bool found_ = false;
    bool secondRoot_ = false;
};

}  // namespace

bool parseXml(const QByteArray& bytes, Xml& out)
{
    StanzaTree tree(out);
    const XmlReadResult read = readXml(bytes, tree, {.maxDepth = kMaxXmlDepth, .namespaces = false});
    return read.end == XmlEnd::Complete && tree.found() && !tree.secondRoot();
}

}  // namespace kvn::jitsi
