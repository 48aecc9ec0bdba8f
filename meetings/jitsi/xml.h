#pragma once
// One XMPP stanza, or an element inside one, as the Jitsi client builds and
// reads it: a name (prefix kept), its own text, attributes in order and
// child elements in order. Not namespace-aware: a namespace is the
// element's own "xmlns" attribute. A plain value type.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace kvn::jitsi {

struct Xml {
    QString name;
    QString text;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<Xml> children;

    Xml() = default;
    // An element with an "xmlns" attribute when `xmlns` is not empty.
    explicit Xml(const QString& name, const QString& xmlns = QString());

    // Replaces the first attribute of that name in place, else appends it.
    Xml& set(const QString& attribute, const QString& value);
    // Appends the child; the reference is valid until the children change.
    Xml& add(Xml child);
    // The first child of that name whose own "xmlns" equals `xmlns` (any
    // namespace when it is empty); null when none.
    const Xml* child(const QString& name, const QString& xmlns = QString()) const;
    // The first attribute of that name, else `fallback`.
    QString attr(const QString& attribute, const QString& fallback = QString()) const;
    // Every child of that name, in order, whatever its namespace.
    std::vector<const Xml*> childrenNamed(const QString& name) const;

    // No declaration, no indentation; "&", "<", ">" and '"' escaped; an
    // element without children and text closes itself ("<x/>").
    QString toString() const;
};

// Elements nested deeper than this do not parse.
inline constexpr int kMaxXmlDepth = 64;

// One complete document into `out`: false for malformed or partial XML,
// more than one root, no element, or nesting deeper than kMaxXmlDepth.
// Whitespace-only text is dropped; text around children is joined.
bool parseXml(const QByteArray& bytes, Xml& out);

}  // namespace kvn::jitsi
