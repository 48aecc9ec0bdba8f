/*
 * Parses a vendor's XML into a tree of XNode values, offers lookups and edits on it, and writes it
 * back as indented or compact text. The reader's events go to a VendorTree, which charges each
 * element to the thread's innermost VendorOpen, the state that calls on one thread share. Chosen
 * children of the root can stay as ready UTF-8 text instead of trees; the indented writer copies
 * that text when depth and options match, and otherwise it is parsed again. The helpers near the
 * end convert flags and floats to and from text and limit a file's start tags when it is read.
 */
#include "interop/xml_tree.h"

#include "model/beside_gui.h"
#include "model/bounded_file.h"
#include "model/xml_reader.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace kvn::vmixio {

// The fallback stands for an absent attribute only: one that is present but empty gives its empty
// value.
QString XNode::attribute(const QString& n, const QString& fallback) const {
    for (const auto& a : attributes)
        if (a.first == n) return a.second;
    return fallback;
}

bool XNode::hasAttribute(const QString& n) const {
    for (const auto& a : attributes)
        if (a.first == n) return true;
    return false;
}

void XNode::setAttribute(const QString& n, const QString& value) {
    for (auto& a : attributes)
        if (a.first == n) { a.second = value; return; }
    attributes.append({n, value});
}

// Returns right after the removal, since the indices behind it have shifted; a second attribute of
// the same name would stay.
void XNode::removeAttribute(const QString& n) {
    for (qsizetype i = 0; i < attributes.size(); ++i)
        if (attributes[i].first == n) { attributes.removeAt(i); return; }
}

XNode* XNode::findChild(const QString& n) {
    for (auto& c : children)
        if (c.name == n) return &c;
    return nullptr;
}

const XNode* XNode::findChild(const QString& n) const {
    for (const auto& c : children)
        if (c.name == n) return &c;
    return nullptr;
}

int XNode::childIndex(const QString& n) const {
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].name == n) return int(i);
    return -1;
}

// The pointers lead into children itself, so adding or removing a child can leave them dangling.
std::vector<XNode*> XNode::childrenNamed(const QString& n) {
    std::vector<XNode*> out;
    for (auto& c : children)
        if (c.name == n) out.push_back(&c);
    return out;
}

// Appending can move the whole children vector, so references to siblings taken earlier must not
// be used after this call.
XNode& XNode::ensureChild(const QString& n) {
    if (XNode* c = findChild(n)) return *c;
    XNode c;
    c.name = n;
    children.push_back(std::move(c));
    // An element with a child can no longer be written as "<a />".
    selfClosing = false;
    return children.back();
}

// A child that exists without text gives an empty string, not the fallback.
QString XNode::childText(const QString& n, const QString& fallback) const {
    const XNode* c = findChild(n);
    return c ? c->text : fallback;
}

void XNode::setChildText(const QString& n, const QString& value) {
    // Asked before ensureChild, which would make the answer always yes.
    const bool existed = findChild(n) != nullptr;
    XNode& c = ensureChild(n);
    // A child already written as a pair of tags stays one: setting "" on "<a>x</a>" gives an empty
    // pair, while a new or self-closing child set to "" becomes "<a />".
    if (existed && !c.selfClosing && c.children.empty()) {
        c.text = value;
        return;
    }
    c.children.clear();
    c.text = value;
    c.selfClosing = value.isEmpty();
}

// Unlike setChildText, an empty value leaves a pair of tags here, never the self-closing form.
void XNode::setText(const QString& value) {
    children.clear();
    text = value;
    selfClosing = false;
}

// Attribute order is kept: an existing attribute changes in place, and a new one goes behind the
// first anchor, in the order of anchors, that the node has. With attributes a, b, c and anchors
// {x, b}, the new one lands between b and c; with no anchor found it goes last.
void setAttributeAfter(XNode& node, const QString& name, const QString& value, const QStringList& anchors) {
    for (auto& a : node.attributes)
        if (a.first == name) {
            if (a.second != value) a.second = value;
            return;
        }
    for (const QString& anchor : anchors)
        for (qsizetype i = 0; i < node.attributes.size(); ++i)
            if (node.attributes[i].first == anchor) {
                node.attributes.insert(i + 1, {name, value});
                return;
            }
    node.attributes.append({name, value});
}

namespace {

// Names, and short values, shared between the elements that repeat them: a
// large document repeats a few names millions of times, and each copy of
// its own would take an allocation. Bounded, so that a document of unique
// names costs no more than without.
class SharedTexts {
public:
    explicit SharedTexts(qsizetype longest) : longest_(longest) {}

    // Gives a QString that shares its characters with earlier equal texts. Texts over the limit
    // get a copy of their own without a lookup.
    QString operator()(QStringView text) {
        if (text.size() > longest_) return text.toString();
        const std::u16string_view key(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
        if (const auto it = texts_.find(key); it != texts_.end()) return it->second;
        QString kept = text.toString();
        // Once full, the table still serves the texts it holds; new ones are returned but not
        // remembered.
        if (texts_.size() >= kMostKept) return kept;
        // The key has to view the kept copy, not the caller's text, which may be gone after this
        // call. Moving the QString into the map hands over its buffer, so the view stays valid.
        const std::u16string_view stable(reinterpret_cast<const char16_t*>(kept.utf16()), std::size_t(kept.size()));
        return texts_.emplace(stable, std::move(kept)).first->second;
    }

private:
    static constexpr std::size_t kMostKept = 4096;
    qsizetype longest_;
    std::unordered_map<std::u16string_view, QString> texts_;  // keys view their values' characters
};

}  // namespace

namespace {

// The innermost open on this thread, null outside of one. Opens form a chain through outer_, so
// they must end on the thread they began on and in reverse order.
thread_local VendorOpen* currentOpen = nullptr;

}  // namespace

VendorOpen::VendorOpen() : outer_(currentOpen) { currentOpen = this; }

VendorOpen::~VendorOpen() { currentOpen = outer_; }

// Names the part being read for the message of a spent budget. It goes to the innermost open only
// and does nothing when there is none.
void VendorOpen::setPlace(const QString& place) {
    if (currentOpen) currentOpen->place_ = place;
}

// Charges one element to this open and to every open around it, so nested opens cannot add up to
// more than the outer one allows. Depths are summed: a root with three children costs 1 + 2 + 2 +
// 2 = 7 levels. Reaching a limit exactly is allowed; one more throws.
void VendorOpen::count(qsizetype attributes, int depth) {
    for (VendorOpen* open = this; open; open = open->outer_) {
        ++open->elements_;
        open->attributes_ += attributes;
        open->levels_ += depth;
        if (open->elements_ > kMaxVendorElements)
            open->spent("the file holds more than " + std::to_string(kMaxVendorElements) + " XML elements");
        if (open->attributes_ > kMaxVendorAttributes)
            open->spent("the file holds more than " + std::to_string(kMaxVendorAttributes) + " XML attributes");
        if (open->levels_ > kMaxVendorLevels)
            open->spent("the file's XML elements stand more than " + std::to_string(kMaxVendorLevels) + " levels deep in all");
    }
    // Asked at every 4096th element of this open, when the low twelve bits are zero, so that a
    // long parse ends soon after the program starts to quit without a check per element.
    if ((elements_ & 4095) == 0 && readersStopping()) throw CapReached("Kavren is quitting");
}

void VendorOpen::spent(const std::string& what) const {
    throw CapReached(place_.isEmpty() ? what : what + " (reached in " + place_.toStdString() + ")");
}

namespace {

// The tree of a vendor document as the one reader's events build it: the
// first root element, nothing after it. The root's children that `keep`
// names are kept as their written text instead: what writeIndented writes
// of their trees at depth 1, the indentation of each line written out
// where it stands rather than made a level at a time.
class VendorTree : public XmlTreeBuilder {
public:
    VendorTree(XNode& node, VendorOpen& open, const KeepWritten* keep)
        : node_(node), open_(open), keep_(keep), indent_(keep ? keep->options.indent.toUtf8().toStdString() : std::string()) {}

    bool started() const { return started_; }
    bool finished() const override { return done_; }

    void startElement(const XmlElementView& e) override {
        // Charged before anything is stored, so the element that passes a limit is not built. The
        // depth counts the open elements plus this one: 1 for the root, 2 for its children, kept
        // or not.
        open_.count(e.attributes.size(), int(nodes_.size() + kept_.size()) + 1);
        // Keeping starts only at a child of the root, but then takes in all its descendants,
        // whatever their names.
        if (!kept_.empty() || (keep_ && nodes_.size() == 1 && keep_->kept(e.qualifiedName))) {
            startKept(e);
            return;
        }
        XNode* target;
        if (nodes_.empty()) {
            // The caller's node is reset only when a root arrives: input without any element
            // leaves it untouched, while an error further in leaves a partly built tree.
            node_ = XNode{};
            target = &node_;
            started_ = true;
        } else {
            // Pointers into children stay valid while only the innermost element grows:
            // a new child is appended only to nodes_.back(), whose own storage is fixed.
            XNode* parent = nodes_.back();
            parent->children.emplace_back();
            parent->selfClosing = false;
            target = &parent->children.back();
        }
        // Names are shared up to 256 UTF-16 units, values only up to 16, since longer values
        // seldom repeat.
        target->name = names_(e.qualifiedName);
        target->attributes.reserve(qsizetype(e.attributes.size()));
        for (const XmlAttributeView& a : e.attributes) target->attributes.append({names_(a.qualifiedName), values_(a.value)});
        nodes_.push_back(target);
    }

    void characters(QStringView text) override {
        if (!kept_.empty()) {
            // Text behind a child is dropped, because an element with children is written without
            // its text.
            if (!kept_.back().hasChildren) kept_.back().text += text;
        } else if (!nodes_.empty()) {
            // Appended, as the text of one element may come in several pieces.
            nodes_.back()->text += text;
            nodes_.back()->selfClosing = false;
        }
    }

    void endElement(bool emptyElement) override {
        if (!kept_.empty()) {
            endKept(emptyElement);
            return;
        }
        XNode* e = nodes_.back();
        // Children win over text: "<a>x<b/>y</a>" keeps b and loses x and y.
        if (!e->children.empty()) {
            e->children.shrink_to_fit();  // its growth's slack, once it is whole
            e->text.clear();
        } else if (emptyElement) {
            e->selfClosing = true;
            e->text.clear();
        } else {
            e->selfClosing = false;
            // Blank text with a line break counts as layout and is dropped; blanks without one are
            // content, so "<a>  </a>" keeps its two spaces.
            if (!e->text.isEmpty() && e->text.trimmed().isEmpty() && e->text.contains(u'\n')) e->text.clear();
        }
        nodes_.pop_back();
        done_ = nodes_.empty();  // nothing after the root is looked at
    }

    // A document cut off inside a kept element keeps what was read of it.
    void closeKept() {
        while (!kept_.empty()) endKept(kept_.back().text.isEmpty() && !kept_.back().hasChildren);
    }

private:
    // An element of the root being kept as text: one of its open elements.
    struct KeptFrame {
        QString name;
        // The indentation level in the output, 1 for a child of the root; one less than the depth
        // charged to the open.
        int depth = 1;
        // Set when the first child starts. Until then the start tag stands without its ">",
        // because only the end tells whether " />" or ">" follows.
        bool hasChildren = false;
        // Held back until the end, as a child arriving later makes it void.
        QString text;
    };

    void add(QStringView piece) {
        const QByteArray utf8 = piece.toUtf8();
        text_.append(utf8.constData(), std::size_t(utf8.size()));
    }
    void pad(int depth) {
        for (int i = 0; i < depth; ++i) text_ += indent_;
    }

    void startKept(const XmlElementView& e) {
        // The tree still gets a node with the name, so that the element can be found among the
        // root's children; its attributes and content exist only in the written text.
        if (kept_.empty()) {
            XNode* parent = nodes_.back();
            parent->children.emplace_back();
            parent->selfClosing = false;
            keptNode_ = &parent->children.back();
            keptNode_->name = names_(e.qualifiedName);
            text_.clear();
        } else if (!kept_.back().hasChildren) {
            // Finishes the parent's start tag, now known to have content. With a two-space indent,
            // a kept k holding an empty a becomes "  <k", then ">", a line end, "    <a", " />", a
            // line end and "  </k>".
            add(u">\r\n");
            kept_.back().hasChildren = true;
        }
        KeptFrame frame{.name = e.qualifiedName.toString(), .depth = int(kept_.size()) + 1};
        pad(frame.depth);
        add(u"<");
        add(frame.name);
        for (const XmlAttributeView& a : e.attributes) {
            add(u" ");
            add(a.qualifiedName);
            add(u"=\"");
            add(escapeAttribute(a.value.toString()));
            add(u"\"");
        }
        kept_.push_back(std::move(frame));
    }

    // The end of the innermost kept element, as writeIndented writes it.
    void endKept(bool selfClosing) {
        KeptFrame frame = std::move(kept_.back());
        kept_.pop_back();
        if (frame.hasChildren) {
            pad(frame.depth);
        } else if (selfClosing) {
            add(u" />");
        } else {
            // The same layout rule as in endElement, so kept text and a written tree agree.
            if (!frame.text.isEmpty() && frame.text.trimmed().isEmpty() && frame.text.contains(u'\n')) frame.text.clear();
            add(u">");
            if (!frame.text.isEmpty()) {
                add(escapeText(frame.text));
            } else if (keep_->options.closeOnNewLine) {
                add(u"\r\n");
                pad(frame.depth);
            }
        }
        if (frame.hasChildren || !selfClosing) {
            add(u"</");
            add(frame.name);
            add(u">");
        }
        if (!kept_.empty()) {
            add(u"\r\n");  // after each child, as a tree is written
            return;
        }
        // Gives memory back only when the slack is worth a copy: 10000 bytes are shrunk once the
        // capacity passes 24096.
        if (text_.capacity() > 2 * text_.size() + 4096) text_.shrink_to_fit();
        // Depth and options travel with the text, so that a writer can tell whether it may copy it
        // as it is.
        keptNode_->written = std::make_shared<const WrittenElement>(WrittenElement{.utf8 = std::move(text_), .depth = 1, .options = keep_->options});
        // A moved-from string has no specified content, so it is emptied before the next kept
        // element.
        text_ = {};
        keptNode_ = nullptr;
    }

    XNode& node_;
    VendorOpen& open_;
    const KeepWritten* keep_;
    const std::string indent_;  // keep's, as UTF-8
    // While an element is being kept this holds just the root, so the root's children do not grow
    // and keptNode_ stays valid.
    std::vector<XNode*> nodes_;  // the open elements from the root down
    SharedTexts names_{256}, values_{16};
    bool started_ = false;
    bool done_ = false;
    XNode* keptNode_ = nullptr;
    std::vector<KeptFrame> kept_;
    std::string text_;  // the kept element's text so far
};

template <class Source>
bool parsePieces(const Source& source, XNode& node, QString* error, const KeepWritten* keep = nullptr) {
    // Outside an open, each document has a budget of its own; past it,
    // it is no document.
    std::optional<VendorOpen> alone;
    // Constructing the open also makes it current, so currentOpen is never null in the next line.
    if (!currentOpen) alone.emplace();
    VendorTree tree(node, *currentOpen, keep);
    XmlReadResult read;
    try {
        read = readXml(source, tree, {.namespaces = false, .bytes = XmlBytes::Utf8});
        // A cut-off document counts as read: its open kept elements are closed here, and the
        // switch below lets it through as success.
        if (read.end == XmlEnd::Cut) tree.closeKept();
    } catch (const CapReached& e) {
        // Inside a wider open the budget belongs to all its documents, so the exception must pass
        // on; only a document with its own budget turns it into an error text.
        if (!alone) throw;  // the open under way ends
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    const auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    // A refused input keeps the reader's own reason, even when no element was seen.
    if (!tree.started() && read.end != XmlEnd::Refused) return fail(QStringLiteral("No XML element"));
    switch (read.end) {
    case XmlEnd::Complete:
    case XmlEnd::Cut:
        break;
    case XmlEnd::Refused:
        return fail(QString::fromStdString(read.error));
    case XmlEnd::Malformed:
    case XmlEnd::TooDeep:
        return fail(QStringLiteral("%1 (line %2)").arg(QString::fromStdString(read.error)).arg(read.line));
    }
    return true;
}

}  // namespace

bool parseXmlBytes(const QByteArray& bytes, XNode& node, QString* error) { return parsePieces(bytes, node, error); }

bool parseXmlBytes(const QByteArray& bytes, XNode& node, const KeepWritten& keep, QString* error) {
    return parsePieces(bytes, node, error, &keep);
}

bool parseXml(const QString& input, XNode& node, QString* error) { return parsePieces(input, node, error); }

bool parseXmlText(const QString& text, XNode& node) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    return parseXml(t, node);
}

// The wrapper gives text with several top-level elements the single root a document needs. Parsing
// into scratch leaves node as it was on failure. Only the children are replaced, not the name or
// attributes.
bool setInnerXml(const QString& text, XNode& node) {
    XNode scratch;
    if (!parseXml(QStringLiteral("<w>") + text + QStringLiteral("</w>"), scratch)) return false;
    node.children = std::move(scratch.children);
    node.selfClosing = node.children.empty();
    return true;
}

// Returns the raw attribute and puts its parsed form in out. A missing, empty or unparsable value
// gives the fallback, which also overwrites whatever a failed parse had left in out.
QString attributeXml(const XNode& node, const QString& name, const XNode& fallback, XNode& out) {
    const QString value = node.attribute(name);
    if (value.isEmpty() || !parseXmlText(value, out)) out = fallback;
    return value;
}

QString escapeAttribute(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        // Written raw, tabs and line breaks in an attribute would come back as spaces, since XML
        // parsers normalise them; character references survive.
        case '\t': out += u"&#x9;"; break;
        case '\n': out += u"&#xA;"; break;
        case '\r': out += u"&#xD;"; break;
        case '"': out += u"&quot;"; break;
        case '&': out += u"&amp;"; break;
        case '<': out += u"&lt;"; break;
        case '>': out += u"&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

QString escapeText(const QString& input) {
    QString text = input;
    // Both kinds of line end become LF first, so that each gets exactly one CR below; otherwise CR
    // LF would grow to CR CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\n': out += u"\r\n"; break;
        case '&': out += u"&amp;"; break;
        case '<': out += u"&lt;"; break;
        case '>': out += u"&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// Where a writer puts its text: UTF-16 (toXml) or UTF-8 (toXmlUtf8).
struct Utf16Out {
    QString& text;
    void add(QStringView piece) { text += piece; }
    void add(QChar c) { text += c; }
    void addUtf8(const std::string& utf8) { text += QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
};
struct Utf8Out {
    std::string& text;
    void add(QStringView piece) {
        const QByteArray utf8 = piece.toUtf8();
        text.append(utf8.constData(), std::size_t(utf8.size()));
    }
    // For ASCII marks only: half of a surrogate pair cannot be converted alone. Names and values
    // go through the view overload as a whole.
    void add(QChar c) { add(QStringView(&c, 1)); }
    void addUtf8(const std::string& utf8) { text += utf8; }
};

bool sameWriting(const WrittenElement& kept, int depth, const WriteOptions& o) {
    return kept.depth == depth && kept.options.indent == o.indent && kept.options.closeOnNewLine == o.closeOnNewLine;
}

// The tree of an element kept as written text, for a writing it was not
// written for.
XNode writtenTree(const WrittenElement& kept) {
    // Skips the indentation the kept text begins with, so that parsing starts at the "<".
    std::size_t at = 0;
    while (at < kept.utf8.size() && (kept.utf8[at] == ' ' || kept.utf8[at] == '\t' || kept.utf8[at] == '\r' || kept.utf8[at] == '\n')) ++at;
    XNode tree;
    // Parsed without a keep list, so the result holds no written text and the writers' recursion
    // into it ends.
    parseXmlBytes(QByteArray(kept.utf8.data() + at, qsizetype(kept.utf8.size() - at)), tree);
    return tree;
}

template <class Out>
void startTag(Out& out, const XNode& n) {
    out.add(u'<');
    out.add(n.name);
    for (const auto& a : n.attributes) {
        out.add(u' ');
        out.add(a.first);
        out.add(u"=\"");
        out.add(escapeAttribute(a.second));
        out.add(u'"');
    }
}

template <class Out>
void writeIndented(Out& out, const XNode& n, int depth, const WriteOptions& o) {
    // The line end behind an element is its parent's to write, for kept text as well as for trees.
    if (n.written) {
        if (sameWriting(*n.written, depth, o)) out.addUtf8(n.written->utf8);
        else writeIndented(out, writtenTree(*n.written), depth, o);
        return;
    }
    const QString pad = o.indent.repeated(depth);
    out.add(pad);
    startTag(out, n);
    // The order decides: children come before selfClosing, and selfClosing before text, so a node
    // with children is written without its text.
    if (!n.children.empty()) {
        out.add(u">\r\n");
        for (const auto& c : n.children) {
            writeIndented(out, c, depth + 1, o);
            out.add(u"\r\n");
        }
        out.add(pad);
    } else if (n.selfClosing) {
        out.add(u" />");
        return;
    } else if (n.text.isEmpty()) {
        out.add(u'>');
        if (o.closeOnNewLine) {
            out.add(u"\r\n");
            out.add(pad);
        }
    } else {
        out.add(u'>');
        out.add(escapeText(n.text));
    }
    out.add(u"</");
    out.add(n.name);
    out.add(u'>');
}

// No indentation or line ends between elements, and an empty pair of tags stays together, whatever
// options the kept text was written with.
template <class Out>
void writeCompact(Out& out, const XNode& n) {
    if (n.written) {
        writeCompact(out, writtenTree(*n.written));
        return;
    }
    startTag(out, n);
    if (!n.children.empty()) {
        out.add(u'>');
        for (const auto& c : n.children) writeCompact(out, c);
    } else if (n.selfClosing) {
        out.add(u" />");
        return;
    } else {
        out.add(u'>');
        out.add(escapeText(n.text));
    }
    out.add(u"</");
    out.add(n.name);
    out.add(u'>');
}

QString formatG(float f, int digits) {
    // Ample for the 7 or 9 digits asked for, with sign, point and exponent.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, double(f));
    return QString::fromLatin1(buf);
}

}  // namespace

QString toXml(const XNode& node, const WriteOptions& options) {
    QString text;
    Utf16Out out{text};
    if (options.declaration) out.add(u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n");
    writeIndented(out, node, 0, options);
    return text;
}

std::string toXmlUtf8(const XNode& node, const WriteOptions& options) {
    std::string text;
    Utf8Out out{text};
    if (options.declaration) out.add(u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n");
    writeIndented(out, node, 0, options);
    return text;
}

QString innerXml(const XNode& node) {
    QString text;
    Utf16Out out{text};
    for (const auto& c : node.children) writeCompact(out, c);
    return text;
}

QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
QString lowerBoolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Ignores case and surrounding blanks, so both "True" and "true" are read; anything but these
// words, 1 and 0 gives the fallback.
bool parseBool(const QString& text, bool fallback) {
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"1") return true;
    if (t == u"false" || t == u"0") return false;
    return fallback;
}

double parseNumber(const QString& text, double fallback) {
    // Characters outside Latin-1 become "?", which the check below rejects.
    const QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty()) return fallback;
    // Only sign, digits, point and exponent: no hex, "inf" or "nan" words.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) return fallback;
    bool ok = false;
    // The C locale keeps the point as decimal sign on every system; "1,5" has already gone to the
    // fallback. Input such as "+-" passes the character check but fails here.
    const double v = QLocale::c().toDouble(QString::fromLatin1(t), &ok);
    return ok ? v : fallback;
}

QString floatText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const float f = float(value);
    // Tested after narrowing to float, so negative zero and values too small for a float also give
    // "0".
    if (f == 0.0f) return QStringLiteral("0");
    return formatG(f, 7);
}

// Uses seven digits where they read back as the same float, else nine, which are enough for any
// float. 16777216 gives "1.677722E+07", which reads back as 16777220, so the result is "16777216".
QString roundTripFloatText(double value) {
    const QString seven = floatText(value);
    // NaN equals nothing, itself included, so without this exit it would fail the comparison and
    // be formatted again by formatG.
    if (std::isnan(value) || std::isinf(value) || float(value) == 0.0f) return seven;
    const float f = float(value);
    if (std::strtof(seven.toLatin1().constData(), nullptr) == f) return seven;
    return formatG(f, 9);
}

// Doubles that differ only beyond float precision count as equal; NaN is unequal even to itself.
bool sameFloat(double a, double b) { return float(a) == float(b); }

// A quick count without parsing: "<a><b/></a>" gives 2. A "<" inside a comment or CDATA section is
// counted too, so the result can exceed the real number of elements.
std::int64_t startTagCount(const QByteArray& bytes) {
    std::int64_t count = 0;
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    // Steps past each "<" before looking at the next byte; one at the very end of the data is not
    // counted and ends the loop.
    while ((at = static_cast<const char*>(std::memchr(at, '<', std::size_t(end - at)))) && ++at < end)
        if (*at != '/' && *at != '!' && *at != '?') ++count;
    return count;
}

QByteArray readVendorFile(const QString& path, std::int64_t cap, bool* othersFile) {
    QByteArray bytes = readBoundedFile(path, cap, othersFile);
    // Rejects an oversized document from its raw bytes, before memory is spent on a tree; the
    // limit is the one VendorOpen applies per element.
    if (startTagCount(bytes) > kMaxVendorElements)
        throw std::runtime_error("Unable to open " + path.toStdString() + ": the file holds more than " +
                                 std::to_string(kMaxVendorElements) + " XML elements");
    return bytes;
}

QString readTextFile(const QString& path, std::int64_t cap) {
    QByteArray bytes = readVendorFile(path, cap);
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

}  // namespace kvn::vmixio
