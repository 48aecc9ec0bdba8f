#include "interop/xml_tree.h"

#include "model/beside_gui.h"
#include "model/bounded_file.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QXmlStreamReader>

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

std::vector<XNode*> XNode::childrenNamed(const QString& n) {
    std::vector<XNode*> out;
    for (auto& c : children)
        if (c.name == n) out.push_back(&c);
    return out;
}

XNode& XNode::ensureChild(const QString& n) {
    if (XNode* c = findChild(n)) return *c;
    XNode c;
    c.name = n;
    children.push_back(std::move(c));
    selfClosing = false;
    return children.back();
}

QString XNode::childText(const QString& n, const QString& fallback) const {
    const XNode* c = findChild(n);
    return c ? c->text : fallback;
}

void XNode::setChildText(const QString& n, const QString& value) {
    const bool existed = findChild(n) != nullptr;
    XNode& c = ensureChild(n);
    if (existed && !c.selfClosing && c.children.empty()) {
        c.text = value;
        return;
    }
    c.children.clear();
    c.text = value;
    c.selfClosing = value.isEmpty();
}

void XNode::setText(const QString& value) {
    children.clear();
    text = value;
    selfClosing = false;
}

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

    QString operator()(QStringView text) {
        if (text.size() > longest_) return text.toString();
        const std::u16string_view key(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
        if (const auto it = texts_.find(key); it != texts_.end()) return it->second;
        QString kept = text.toString();
        if (texts_.size() >= kMostKept) return kept;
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

thread_local VendorOpen* currentOpen = nullptr;

// Bytes handed to the reader at a time: the reader decodes what it is given
// whole, so the document is never held as text all at once.
constexpr qsizetype kChunkBytes = 64 * 1024;

// The first `most` bytes of `bytes` from `at`, ended before a character that
// would be cut; repaired when they are not UTF-8.
QByteArray nextChunk(const QByteArray& bytes, qsizetype& at) {
    qsizetype end = std::min(bytes.size(), at + kChunkBytes);
    if (end < bytes.size()) {
        qsizetype back = end;
        while (back > at && (uchar(bytes[back]) & 0xC0) == 0x80) --back;
        if (back > at) end = back;  // else a run of continuation bytes: repaired as it is
    }
    QByteArray chunk = bytes.mid(at, end - at);
    at = end;
    if (!QByteArrayView(chunk).isValidUtf8()) chunk = QString::fromUtf8(chunk).toUtf8();
    return chunk;
}

// Where the markup starts: after a leading byte-order mark and an XML
// declaration (whose encoding the vendor does not always tell truly), and
// a byte-order mark after that.
qsizetype markupStart(const QByteArray& bytes) {
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (QByteArrayView(bytes).sliced(at).startsWith("<?xml")) {
        const qsizetype end = bytes.indexOf("?>", at);
        if (end >= 0) at = end + 2;
    }
    if (QByteArrayView(bytes).sliced(at).startsWith("\xEF\xBB\xBF")) at += 3;
    return at;
}

}  // namespace

VendorOpen::VendorOpen() : outer_(currentOpen) { currentOpen = this; }

VendorOpen::~VendorOpen() { currentOpen = outer_; }

void VendorOpen::setPlace(const QString& place) {
    if (currentOpen) currentOpen->place_ = place;
}

void VendorOpen::count(qsizetype attributes) {
    for (VendorOpen* open = this; open; open = open->outer_) {
        ++open->elements_;
        open->attributes_ += attributes;
        if (open->elements_ > kMaxVendorElements)
            open->spent("the file holds more than " + std::to_string(kMaxVendorElements) + " XML elements");
        if (open->attributes_ > kMaxVendorAttributes)
            open->spent("the file holds more than " + std::to_string(kMaxVendorAttributes) + " XML attributes");
    }
    if ((elements_ & 4095) == 0 && readersStopping()) throw CapReached("Kavren is quitting");
}

void VendorOpen::spent(const std::string& what) const {
    throw CapReached(place_.isEmpty() ? what : what + " (reached in " + place_.toStdString() + ")");
}

namespace {

// The characters of `text` from `at` as UTF-8, at most kChunkBytes of them,
// ended before a surrogate pair would be cut.
QByteArray nextChunk(const QString& text, qsizetype& at) {
    qsizetype end = std::min(text.size(), at + kChunkBytes / 3);
    if (end < text.size() && end > at && text.at(end - 1).isHighSurrogate()) --end;
    const QByteArray chunk = QStringView(text).sliced(at, end - at).toUtf8();
    at = end;
    return chunk;
}

// Where the markup of a text starts, as markupStart for bytes.
qsizetype markupStart(const QString& text) {
    QStringView view(text);
    qsizetype at = view.startsWith(QChar(0xFEFF)) ? 1 : 0;
    if (view.sliced(at).startsWith(u"<?xml")) {
        const qsizetype end = view.indexOf(u"?>", at);
        if (end >= 0) at = end + 2;
    }
    if (view.sliced(at).startsWith(QChar(0xFEFF))) ++at;
    return at;
}

// The parse of a document handed over in pieces: `source` is the bytes or
// the text, never converted whole.
// An element of the root kept as its written text while it is parsed:
// what writeIndented would write of the tree the parse would build.
struct KeptFrame {
    QString name;
    int depth = 1;
    bool hasChildren = false;
    QString text;
    qint64 startOffset = 0;
};

template <class Source>
bool parsePieces(const Source& source, XNode& node, QString* error, const KeepWritten* keep = nullptr) {
    // Outside an open, each document has a budget of its own; past it,
    // it is no document.
    std::optional<VendorOpen> alone;
    if (!currentOpen) alone.emplace();
    VendorOpen& open = *currentOpen;

    QXmlStreamReader reader;
    reader.setNamespaceProcessing(false);
    qsizetype fed = markupStart(source);
    const auto& bytes = source;
    // Open elements as indices from the root down, with the offset after each start tag.
    std::vector<XNode*> open_;
    std::vector<qint64> startOffsets;
    SharedTexts names(256), values(16);
    bool started = false;
    // The element of the root being kept as text, its open elements, the text so far.
    XNode* keptNode = nullptr;
    std::vector<KeptFrame> kept;
    std::string keptText;
    const auto keptAdd = [&keptText](QStringView piece) {
        const QByteArray utf8 = piece.toUtf8();
        keptText.append(utf8.constData(), std::size_t(utf8.size()));
    };
    // The end of the innermost kept element, as writeIndented writes it.
    const auto endKept = [&](bool selfClosing) {
        KeptFrame frame = std::move(kept.back());
        kept.pop_back();
        const QString pad = keep->options.indent.repeated(frame.depth);
        if (frame.hasChildren) {
            keptAdd(pad);
        } else if (selfClosing) {
            keptAdd(u" />");
        } else {
            if (!frame.text.isEmpty() && frame.text.trimmed().isEmpty() && frame.text.contains(u'\n')) frame.text.clear();
            keptAdd(u">");
            if (!frame.text.isEmpty()) {
                keptAdd(escapeText(frame.text));
            } else if (keep->options.closeOnNewLine) {
                keptAdd(u"\r\n");
                keptAdd(pad);
            }
        }
        if (frame.hasChildren || !selfClosing) {
            keptAdd(u"</");
            keptAdd(frame.name);
            keptAdd(u">");
        }
        if (!kept.empty()) {
            keptAdd(u"\r\n");  // after each child, as a tree is written
            return;
        }
        if (keptText.capacity() > 2 * keptText.size() + std::size_t(kChunkBytes)) keptText.shrink_to_fit();
        keptNode->written = std::make_shared<const WrittenElement>(
            WrittenElement{.utf8 = std::move(keptText), .depth = 1, .options = keep->options});
        keptText = {};
        keptNode = nullptr;
    };
    try {
        for (;;) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::Invalid && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && fed < bytes.size()) {
                reader.addData(nextChunk(bytes, fed));
                continue;
            }
            if (reader.atEnd()) break;
            if (token == QXmlStreamReader::StartElement) {
                if (int(open_.size()) >= kMaxXmlDepth) {
                    if (error) *error = QStringLiteral("%1 (line %2)").arg(QStringLiteral("Elements nested too deeply")).arg(reader.lineNumber());
                    return false;
                }
                const QXmlStreamAttributes attributes = reader.attributes();
                open.count(attributes.size());
                if (!kept.empty() || (keep && open_.size() == 1 && keep->kept(reader.qualifiedName()))) {
                    if (kept.empty()) {
                        XNode* parent = open_.back();
                        parent->children.emplace_back();
                        parent->selfClosing = false;
                        keptNode = &parent->children.back();
                        keptNode->name = names(reader.qualifiedName());
                        keptText.clear();
                        keptText.reserve(std::size_t(std::max<qsizetype>(bytes.size() - fed, 0)) + kChunkBytes);
                    } else if (!kept.back().hasChildren) {
                        keptAdd(u">\r\n");
                        kept.back().hasChildren = true;
                    }
                    KeptFrame frame{.name = reader.qualifiedName().toString(), .depth = int(kept.size()) + 1};
                    keptAdd(keep->options.indent.repeated(frame.depth));
                    keptAdd(u"<");
                    keptAdd(frame.name);
                    for (const auto& a : attributes) {
                        keptAdd(u" ");
                        keptAdd(a.qualifiedName());
                        keptAdd(u"=\"");
                        keptAdd(escapeAttribute(a.value().toString()));
                        keptAdd(u"\"");
                    }
                    frame.startOffset = reader.characterOffset();
                    kept.push_back(std::move(frame));
                    continue;
                }
                XNode* target;
                if (open_.empty()) {
                    if (started) break;
                    node = XNode{};
                    target = &node;
                    started = true;
                } else {
                    XNode* parent = open_.back();
                    parent->children.emplace_back();
                    parent->selfClosing = false;
                    target = &parent->children.back();
                }
                target->name = names(reader.qualifiedName());
                target->attributes.reserve(attributes.size());
                for (const auto& a : attributes) target->attributes.append({names(a.qualifiedName()), values(a.value())});
                open_.push_back(target);
                startOffsets.push_back(reader.characterOffset());
            } else if (token == QXmlStreamReader::Characters) {
                if (!kept.empty()) {
                    if (!kept.back().hasChildren) kept.back().text += reader.text();
                } else if (!open_.empty()) {
                    open_.back()->text += reader.text();
                    open_.back()->selfClosing = false;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (!kept.empty()) {
                    endKept(reader.characterOffset() == kept.back().startOffset);
                    continue;
                }
                if (open_.empty()) break;
                XNode* e = open_.back();
                if (!e->children.empty()) {
                    e->children.shrink_to_fit();  // its growth's slack, once it is whole
                    e->text.clear();
                } else if (reader.characterOffset() == startOffsets.back()) {
                    e->selfClosing = true;
                    e->text.clear();
                } else {
                    e->selfClosing = false;
                    if (!e->text.isEmpty() && e->text.trimmed().isEmpty() && e->text.contains(u'\n')) e->text.clear();
                }
                open_.pop_back();
                startOffsets.pop_back();
                if (open_.empty()) break;  // nothing after the root is looked at
            } else if (token == QXmlStreamReader::Invalid) {
                break;
            }
            // Pointers into children stay valid while only the innermost element grows:
            // a new child is appended only to open_.back(), whose own storage is fixed.
        }
        // A document cut off inside a kept element keeps what was read of it.
        while (!kept.empty()) endKept(kept.back().text.isEmpty() && !kept.back().hasChildren);
    } catch (const CapReached& e) {
        if (!alone) throw;  // the open under way ends
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        if (error) *error = QStringLiteral("%1 (line %2)").arg(reader.errorString()).arg(reader.lineNumber());
        return false;
    }
    if (!started) {
        if (error) *error = QStringLiteral("No XML element");
        return false;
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

bool setInnerXml(const QString& text, XNode& node) {
    XNode scratch;
    if (!parseXml(QStringLiteral("<w>") + text + QStringLiteral("</w>"), scratch)) return false;
    node.children = std::move(scratch.children);
    node.selfClosing = node.children.empty();
    return true;
}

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
    void add(QChar c) { add(QStringView(&c, 1)); }
    void addUtf8(const std::string& utf8) { text += utf8; }
};

bool sameWriting(const WrittenElement& kept, int depth, const WriteOptions& o) {
    return kept.depth == depth && kept.options.indent == o.indent && kept.options.closeOnNewLine == o.closeOnNewLine;
}

// The tree of an element kept as written text, for a writing it was not
// written for.
XNode writtenTree(const WrittenElement& kept) {
    std::size_t at = 0;
    while (at < kept.utf8.size() && (kept.utf8[at] == ' ' || kept.utf8[at] == '\t' || kept.utf8[at] == '\r' || kept.utf8[at] == '\n')) ++at;
    XNode tree;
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
    if (n.written) {
        if (sameWriting(*n.written, depth, o)) out.addUtf8(n.written->utf8);
        else writeIndented(out, writtenTree(*n.written), depth, o);
        return;
    }
    const QString pad = o.indent.repeated(depth);
    out.add(pad);
    startTag(out, n);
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

bool parseBool(const QString& text, bool fallback) {
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"1") return true;
    if (t == u"false" || t == u"0") return false;
    return fallback;
}

double parseNumber(const QString& text, double fallback) {
    const QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty()) return fallback;
    // Only sign, digits, point and exponent: no hex, "inf" or "nan" words.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) return fallback;
    bool ok = false;
    const double v = QLocale::c().toDouble(QString::fromLatin1(t), &ok);
    return ok ? v : fallback;
}

QString floatText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const float f = float(value);
    if (f == 0.0f) return QStringLiteral("0");
    return formatG(f, 7);
}

QString roundTripFloatText(double value) {
    const QString seven = floatText(value);
    if (std::isnan(value) || std::isinf(value) || float(value) == 0.0f) return seven;
    const float f = float(value);
    if (std::strtof(seven.toLatin1().constData(), nullptr) == f) return seven;
    return formatG(f, 9);
}

bool sameFloat(double a, double b) { return float(a) == float(b); }

std::int64_t startTagCount(const QByteArray& bytes) {
    std::int64_t count = 0;
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    while ((at = static_cast<const char*>(std::memchr(at, '<', std::size_t(end - at)))) && ++at < end)
        if (*at != '/' && *at != '!' && *at != '?') ++count;
    return count;
}

QByteArray readVendorFile(const QString& path, std::int64_t cap, bool* othersFile) {
    QByteArray bytes = readBoundedFile(path, cap, othersFile);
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
