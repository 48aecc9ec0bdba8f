#pragma once
// The other vendor's files (presets, user.config, shortcut templates) and the
// small XML documents kept inside their values, as one plain element tree.
// A read, change and write cycle leaves what the caller did not change as it
// was: attribute order, the empty-element form and untouched values.
// Plain values: no state, any thread.
#include "model/xml_reader.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <stdexcept>
#include <vector>

namespace kvn::vmixio {

struct WriteOptions {
    QString indent = QStringLiteral("  ");
    bool declaration = true;      // <?xml version="1.0" encoding="utf-16"?>
    bool closeOnNewLine = false;  // empty open/close element: end tag on its own line
};
using XmlOptions = WriteOptions;

// An element kept as it would be written (UTF-8) in place of its tree: what
// no reader looks into costs its text, not a few hundred bytes an element.
// `depth` and the options are those it was written for.
struct WrittenElement {
    std::string utf8;
    int depth = 1;
    WriteOptions options;
};

struct XNode {
    QString name;                                   // qualified name as written
    QList<QPair<QString, QString>> attributes;      // document order, values resolved
    std::vector<XNode> children;                    // document order
    QString text;                                   // only for an element without children
    bool selfClosing = true;                        // "<a />" rather than "<a></a>"
    // Set for an element parsed as written text (only `name` besides it):
    // the writers put it back as it was; its tree is read again for a
    // writing at another depth or with other options.
    std::shared_ptr<const WrittenElement> written;

    QString attribute(const QString& name, const QString& fallback = {}) const;
    bool hasAttribute(const QString& name) const;
    void setAttribute(const QString& name, const QString& value);
    void removeAttribute(const QString& name);

    // Pointers stay valid until this node's children change.
    XNode* findChild(const QString& name);
    const XNode* findChild(const QString& name) const;
    int childIndex(const QString& name) const;
    std::vector<XNode*> childrenNamed(const QString& name);
    XNode& ensureChild(const QString& name);
    QString childText(const QString& name, const QString& fallback = {}) const;
    void setChildText(const QString& name, const QString& text);
    // Only text, written with an end tag even when empty.
    void setText(const QString& value);

    // The same operations under the names the settings code uses.
    XNode* child(const QString& n) { return findChild(n); }
    const XNode* child(const QString& n) const { return findChild(n); }
    XNode& childOrAdd(const QString& n) { return ensureChild(n); }
};

// Elements nest at most this deep (the one XML reader's cap); a deeper
// document is a parse error.
using ::kvn::kMaxXmlDepth;

// Reads the first root element of text into node. A document cut off after the
// root started is accepted with what was read. error gets "%1 (line %2)" or
// "No XML element". Past the budget (VendorOpen) it throws within an open;
// outside one, a document past it alone is an error.
bool parseXml(const QString& text, XNode& node, QString* error = nullptr);
// The same from UTF-8 bytes, decoded as they are read (never held whole as
// text); invalid bytes become U+FFFD; an XML declaration's encoding is not
// believed (the vendor writes "utf-16" on UTF-8 files).
bool parseXmlBytes(const QByteArray& utf8, XNode& node, QString* error = nullptr);
// The same, the root's children that `kept` names left as their written
// text (WrittenElement, for a writing of the root with `options`) rather
// than trees; they count against the budget all the same.
struct KeepWritten {
    std::function<bool(QStringView name)> kept;
    WriteOptions options;
};
bool parseXmlBytes(const QByteArray& utf8, XNode& node, const KeepWritten& keep, QString* error = nullptr);
// Trimmed text; blank text is false without an error.
bool parseXmlText(const QString& text, XNode& node);
// Replaces node's children by the elements of a fragment; false leaves node as it was.
bool setInnerXml(const QString& text, XNode& node);
QString toXml(const XNode& node, const WriteOptions& options = {});
// The same as UTF-8, never held as UTF-16 text.
std::string toXmlUtf8(const XNode& node, const WriteOptions& options = {});
QString innerXml(const XNode& node);
// The attribute's text; out holds it parsed, or a copy of fallback.
QString attributeXml(const XNode& node, const QString& name, const XNode& fallback, XNode& out);
// Sets name's value keeping its place, or inserts it after the first anchor present.
void setAttributeAfter(XNode& node, const QString& name, const QString& value, const QStringList& anchors);

QString escapeAttribute(const QString& text);
QString escapeText(const QString& text);

QString boolText(bool value);       // "True" / "False"
QString lowerBoolText(bool value);  // "true" / "false"
bool parseBool(const QString& text, bool fallback);
double parseNumber(const QString& text, double fallback);
// Single precision, seven significant digits as %.7G; "NaN", "Infinity", "-Infinity".
QString floatText(double value);
// As floatText, nine digits when seven do not read back to the same float.
QString roundTripFloatText(double value);
bool sameFloat(double a, double b);
// What the vendor's files may hold at most; a larger one is refused unread.
inline constexpr std::int64_t kMaxVendorPresetBytes = std::int64_t(64) << 20;
inline constexpr std::int64_t kMaxVendorSettingsBytes = std::int64_t(16) << 20;
inline constexpr std::int64_t kMaxShortcutTemplateBytes = std::int64_t(16) << 20;

// Elements a vendor file may hold at most. Its tree takes a few hundred
// bytes an element, so a file of tiny elements within its byte cap would
// otherwise take gigabytes; a real preset of 500 inputs holds some tens of
// thousands.
inline constexpr std::int64_t kMaxVendorElements = 1000000;
// Attributes a vendor file may hold at most, for the same reason (a real
// preset's inputs carry about a hundred each).
inline constexpr std::int64_t kMaxVendorAttributes = 4000000;
// The levels a vendor file's elements stand at, added up, at most: their
// written form indents each element once a level, so that a file of many
// deep elements would otherwise be written hundreds of times its size (a
// real preset's elements stand two to six levels deep).
inline constexpr std::int64_t kMaxVendorLevels = 16000000;

// A cap an open reached (the elements, a show's triggers, …): the open is
// refused with its text, whatever part of the file was being read.
struct CapReached : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One open of a vendor file, with the documents its values hold: while it
// stands, every parseXml on its thread counts what it reads against one
// budget of kMaxVendorElements elements, kMaxVendorAttributes attributes
// and kMaxVendorLevels levels, whichever document they are in, so that a document inside an
// attribute costs what one in the file would. Past it the parse throws
// CapReached "the file holds more than 1000000 XML elements", with
// " (reached in <place>)" once a place is set; so does a quit of the
// program ("Kavren is quitting"). Opens nest: the inner one counts in the
// outer one's budget as well. Not copied, one thread.
class VendorOpen {
public:
    VendorOpen();
    ~VendorOpen();
    VendorOpen(const VendorOpen&) = delete;
    VendorOpen& operator=(const VendorOpen&) = delete;

    // Where the open under way on this thread reads now, for the cap's
    // text: `input 3 "Blank 3"`; empty: the file itself. None: nothing.
    static void setPlace(const QString& place);
    // Counts one element with `attributes` attributes at `depth` (the
    // root is 1); throws past the budget.
    void count(qsizetype attributes, int depth);
    std::int64_t elements() const { return elements_; }

private:
    [[noreturn]] void spent(const std::string& what) const;
    VendorOpen* outer_;
    std::int64_t elements_ = 0;
    std::int64_t attributes_ = 0;
    std::int64_t levels_ = 0;
    QString place_;
};

// The file's bytes, as model/bounded_file.h reads them: throws
// std::runtime_error "Unable to open <path>", with ": not a file" or ": the
// file is larger than <cap>" when it is no plain file of at most `cap`
// bytes, and ": the file holds more than 1000000 XML elements" past
// kMaxVendorElements, counted on the raw bytes before any of them is
// decoded or built. `othersFile` as model/bounded_file.h gives it.
QByteArray readVendorFile(const QString& path, std::int64_t cap, bool* othersFile = nullptr);
// readVendorFile as UTF-8 text, a leading byte-order mark dropped; invalid
// bytes become U+FFFD.
QString readTextFile(const QString& path, std::int64_t cap);
// The start tags in `bytes`, counted without parsing: every "<" before a
// name (not "</", "<!" or "<?"); at least the elements a reader finds.
std::int64_t startTagCount(const QByteArray& bytes);

inline bool parseFragment(const QString& text, XNode& node) { return setInnerXml(text, node); }
inline QString fragmentText(const XNode& node) { return innerXml(node); }
inline double parseDouble(const QString& text, double fallback) { return parseNumber(text, fallback); }
inline QString boolTextLower(bool value) { return lowerBoolText(value); }
inline QString floatTextExact(double value) { return roundTripFloatText(value); }

}  // namespace kvn::vmixio
