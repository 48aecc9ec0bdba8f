#pragma once
// The one XML reader of the program, under every XML tree it builds from
// outside bytes (the control API's documents, the data sources and
// workbooks, GT titles, the other vendor's files, decks, XMPP stanzas):
// Qt's streaming reader behind one set of rules. A document that declares
// entities or a document type of its own is refused before it is parsed,
// as is a start tag of more than kMaxXmlAttributes attributes or
// kMaxXmlStartTagBytes (model/xml_gate.h); elements nest at most
// kMaxXmlDepth deep; external entities are never read. The reader decodes
// the bytes itself, so that the characters judged are the characters
// parsed. Each tree keeps its own node type and builds it from the events.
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

// What a tree does with the reader's events. A builder may throw; the
// read then ends with its exception.
class XmlTreeBuilder {
public:
    virtual ~XmlTreeBuilder() = default;
    virtual void startElement(const XmlElementView& element) = 0;
    // `emptyElement`: written as one tag ("<a/>").
    virtual void endElement(bool emptyElement) = 0;
    // Character data, white space between elements and CDATA sections, as
    // the reader cuts them.
    virtual void characters(QStringView text) = 0;
    // True once the tree takes nothing more: the read ends there, complete.
    virtual bool finished() const { return false; }
    // Before the parser is handed the next `bytes` of the document (as
    // UTF-8), which it holds about three times over while it reads them:
    // for a tree that counts the memory of its read.
    virtual void handing(qsizetype bytes) { (void)bytes; }
};

enum class XmlEnd {
    Complete,   // the whole document was read, or the tree took what it wanted
    Cut,        // the document ended before it was whole; the events before were sent
    Malformed,  // the reader stopped at an error; the events before it were sent
    TooDeep,    // an element opened below the nesting cap; it was not sent
    Refused,    // the gate refused the document (entities, a document type, a start tag); nothing after was sent
};

struct XmlReadResult {
    XmlEnd end = XmlEnd::Complete;
    std::string error;  // the reader's text, the nesting cap's or the gate's; empty when complete
    long long line = 0;  // where the reader stopped, for Cut, Malformed and TooDeep
};

// How bytes become characters: by their byte-order mark, else as UTF-16 or
// UTF-32 when the first character reads so, else by the encoding their
// declaration names (UTF-8 without one); or UTF-8 whatever they declare,
// ill-formed sequences read as U+FFFD (the other vendor's files, which
// declare "utf-16" on UTF-8).
enum class XmlBytes { Declared, Utf8 };

struct XmlReadOptions {
    int maxDepth = kMaxXmlDepth;  // may only lower the cap, for a tree whose own walk needs less
    bool namespaces = true;       // false: names as written, "xmlns" attributes kept as attributes
    XmlBytes bytes = XmlBytes::Declared;
};

// Reads a document (bytes, or a text already decoded) and sends its
// elements and text to `tree`. Declarations, comments, processing
// instructions and the DTD send nothing. Any thread; nothing is shared
// between calls.
XmlReadResult readXml(const QByteArray& bytes, XmlTreeBuilder& tree, const XmlReadOptions& options = {});
XmlReadResult readXml(const QString& text, XmlTreeBuilder& tree, const XmlReadOptions& options = {});

}  // namespace kvn
