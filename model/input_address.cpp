#include "model/input_address.h"

#include "model/text.h"

#include <QChar>
#include <QDir>
#include <QStringDecoder>
#include <QUrl>
#include <cstdio>
#include <unicode/uchar.h>

namespace kvn {

namespace {

// Wrappers deeper than this are refused: no reader nests so many, and
// what is not followed to its end is not judged.
constexpr int kMostWrappers = 16;

bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string codePoint(char32_t c)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(c));
    return name;
}

// Addresses that carry what they show, or show nothing: never a file.
bool readsNoFile(const QString& scheme)
{
    for (const char* own : {"data", "about", "blob", "javascript", "mailto"})
        if (scheme.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool schemeLetter(char32_t c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// The text before the first ":" when a reader could take it for a scheme:
// no folder, query or fragment in it, and, with the characters a reader
// drops taken away, letters, digits, "+", "-" and "." beginning with a
// letter. Empty otherwise.
QList<uint> schemePart(const QList<uint>& points)
{
    QList<uint> scheme;
    bool first = true;
    for (const uint c : points) {
        if (c == ':')
            return first ? QList<uint>() : scheme;
        if (c == '/' || c == '\\' || c == '?' || c == '#')
            return {};
        if (!invisibleCodePoint(c)) {
            if (!schemeLetter(c, first))
                return {};
            first = false;
        }
        scheme.push_back(c);
    }
    return {};  // no ":": a path
}

// Why one address of the chain (the whole, or one a wrapper holds:
// `inner`) is refused; empty when it is not. `whole` names it in the answer.
std::string refusalOf(const QString& text, const std::string& whole, bool inner)
{
    const QList<uint> points = text.toUcs4();
    if (points.isEmpty())
        return {};
    const std::string named = "Refused: " + shownText(whole) + (inner ? " wraps an address that" : "");
    const std::string why = ", white space or a control character: addresses are read as written, never trimmed";
    if (invisibleCodePoint(points.front()))
        return named + " begins with " + codePoint(points.front()) + why;
    if (invisibleCodePoint(points.back()))
        return named + " ends with " + codePoint(points.back()) + why;
    for (const uint c : schemePart(points))
        if (invisibleCodePoint(c))
            return named + " has " + codePoint(c) + " in its scheme" + why;
    for (const uint c : points)
        if (control(c))
            return named + " holds " + codePoint(c) + ", a control character: addresses are read as written";
    return {};
}

// The scheme of a read address, lower case; empty for a path.
QString schemeOf(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon <= 0)
        return {};
    const QString scheme = text.left(colon);
    for (qsizetype i = 0; i < scheme.size(); ++i)
        if (!schemeLetter(scheme[i].unicode(), i == 0))
            return {};
    return scheme.toLower();
}

// Reads one address of the chain into `read`; `depth` counts the wrappers
// around it. A relative path inside a wrapper is opened by the media
// reader in the working folder; a bare one is its caller's to anchor.
void readChain(QString text, int depth, const std::string& whole, InputAddress& read)
{
    // Each round takes one wrapper off: "view-source:", "cache:", "crypto+",
    // "subfile,,start,0,end,0,,:"; "concat:" parts its files at "|".
    for (;; ++depth) {
        if (depth > kMostWrappers) {
            read.refusal = "Refused: " + shownText(whole) + " wraps more than " + std::to_string(kMostWrappers) +
                           " addresses";
            return;
        }
        if (read.refusal = refusalOf(text, whole, depth > 0); read.refused() || text.isEmpty())
            return;
        if (text.startsWith(u'/')) {
            read.files.push_back(text);
            return;
        }
        if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            // Any host: a reader may take "localhost" or none. A backslash
            // parts the path as a slash does. A relative one ("file:a/b") is
            // the root's to a browser, the working folder's to the media reader.
            const QString path = QUrl(QString(text).replace(u'\\', u'/')).path(QUrl::FullyDecoded);
            if (path.startsWith(u'/')) {
                read.files.push_back(path);
            } else {
                read.files.push_back(u'/' + path);
                read.files.push_back(QDir::currentPath() + u'/' + path);
            }
            return;
        }
        // A wrapper's name is anything before the first ":" but a folder
        // ("subfile,,start,0,end,0,,:" holds commas).
        const qsizetype colon = text.indexOf(u':');
        const QString scheme = colon > 0 ? text.left(colon) : QString();
        if (scheme.isEmpty() || scheme.contains(u'/')) {  // a relative path
            if (depth > 0)
                read.files.push_back(QDir::currentPath() + u'/' + text);
            return;
        }
        // "crypto+file:…": the media reader's nested form, the address after the "+".
        if (const qsizetype plus = scheme.indexOf(u'+'); plus > 0) {
            text = text.mid(plus + 1);
            continue;
        }
        if (text.mid(colon + 1).startsWith(QLatin1String("//")) || readsNoFile(scheme))
            return;  // the network, or nothing read
        if (scheme.compare(QLatin1String("concat"), Qt::CaseInsensitive) == 0) {
            for (const QString& part : text.mid(colon + 1).split(u'|', Qt::SkipEmptyParts)) {
                readChain(part, depth + 1, whole, read);
                if (read.refused())
                    return;
            }
            return;
        }
        text = text.mid(colon + 1);
    }
}

}  // namespace

bool invisibleCodePoint(char32_t c)
{
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0))
        return true;
    if (c > 0x10FFFF)
        return false;
    // Qt's tables and ICU's may be of different Unicode versions: either's word counts.
    const auto point = UChar32(c);
    if (QChar::isSpace(c) || u_isspace(point) || u_isUWhiteSpace(point) || u_iscntrl(point) ||
        u_charType(point) == U_FORMAT_CHAR)
        return true;
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

InputAddress readInputAddress(std::string_view text)
{
    InputAddress read;
    const std::string whole(text);
    // Qt's plain UTF-8 decoding drops a U+FEFF at the start: here it stays, to be refused.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    readChain(utf8(QByteArrayView(text.data(), qsizetype(text.size()))), 0, whole, read);
    if (read.refused()) {
        read.files.clear();
        return read;
    }
    read.shown = QString::fromStdString(whole);
    while (read.shown.startsWith(QLatin1String("view-source:"), Qt::CaseInsensitive))
        read.shown = read.shown.mid(12);
    read.scheme = schemeOf(read.shown);
    return read;
}

}  // namespace kvn
