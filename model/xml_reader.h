#pragma once
// The one XML reader under every XML tree the program builds (the control
// API's documents, the data sources, GT titles, and the imports to come):
// Qt's streaming reader with one nesting cap and bounded entity expansion.
// Each tree keeps its own node type and builds it from the reader's events.
#include <QStringView>

#include <span>
#include <string>

class QByteArray;
class QString;

namespace kvn {

// Deepest element nesting a document may have (the document element is
// level 1); deeper documents stop with an error, so the recursive walks over
// every tree stay far from the end of the stack.
inline constexpr int kMaxXmlDepth = 512;

struct XmlAttributeView {
    QStringView name;           // local name
    QStringView qualifiedName;  // as written, prefix included
    QStringView value;          // references resolved
};

// An element's start; the views are valid during the call only.
struct XmlElementView {
    QStringView name;           // local name
    QStringView qualifiedName;  // as written, prefix included
    std::span<const XmlAttributeView> attributes;  // in document order
};

// What a tree does with the reader's events.
class XmlTreeBuilder {
public:
    virtual ~XmlTreeBuilder() = default;
    virtual void startElement(const XmlElementView& element) = 0;
    virtual void endElement() = 0;
    // Character data, white space between elements and CDATA sections, as
    // the reader cuts them.
    virtual void characters(QStringView text) = 0;
};

enum class XmlEnd {
    Complete,   // the whole document was read
    Malformed,  // the reader stopped at an error; the events before it were sent
    TooDeep,    // an element opened below the nesting cap; it was not sent
};

struct XmlReadResult {
    XmlEnd end = XmlEnd::Complete;
    std::string error;  // the reader's text, or the nesting cap's; empty when complete
};

// Reads a document (bytes in the encoding they declare, or a text already
// decoded) and sends its elements and text to `tree`. Declarations, comments,
// processing instructions and the DTD send nothing; external entities are
// never read. `maxDepth` may only lower the cap, for a tree whose own walk
// needs less. Any thread; nothing is shared between calls.
XmlReadResult readXml(const QByteArray& bytes, XmlTreeBuilder& tree, int maxDepth = kMaxXmlDepth);
XmlReadResult readXml(const QString& text, XmlTreeBuilder& tree, int maxDepth = kMaxXmlDepth);

}  // namespace kvn
