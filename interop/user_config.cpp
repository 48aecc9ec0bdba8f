/*
 * Finds the settings in a user configuration by scanning its text and replaces single values in
 * place. parseUserConfig records each entry's decoded value and the bounds of its value element;
 * applyValueEdits later uses those bounds to splice in what valueElement builds, so the text
 * between the values stays as it was. The bounds are positions in the very text that was parsed
 * and mean nothing in another. Entries must have the fixed shape readEntry expects; others are
 * skipped.
 */
#include "interop/user_config.h"

#include "interop/xml_tree.h"

#include <algorithm>

namespace kvn::vmixio {

namespace {

bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

qsizetype skipSpace(const QString& t, qsizetype i) {
    while (i < t.size() && isSpace(t[i])) ++i;
    return i;
}

bool at(const QString& t, qsizetype i, QStringView what) { return QStringView(t).mid(i).startsWith(what); }

// Finds `needle` from `from`; remembers a miss so that a text with many
// unclosed elements is still scanned once, not once per element.
struct Finder {
    const QString& text;
    QString needle;
    qsizetype missFrom = -1;  // no needle at or after this position
    qsizetype find(qsizetype from) {
        // Holds because the text doesn't change during the scan: a miss from 200 also rules out
        // 300, but not 100, which is searched again.
        if (missFrom >= 0 && from >= missFrom) return -1;
        const qsizetype i = text.indexOf(needle, from);
        if (i < 0) missFrom = from;
        return i;
    }
};

struct Item {
    qsizetype start, end;  // inner text bounds
};

// Reads one entry starting at the "<setting name=" at i. Returns the position
// behind "</setting>", or -1 when the text there is not an entry.
qsizetype readEntry(const QString& t, qsizetype i, Finder& valueClose, Setting& s, qsizetype& innerStart, qsizetype& innerEnd) {
    // The fixed steps are the lengths of the literals matched: 15 here, 14 for the serializeAs
    // part, 7 for the opening value tag, 8 and 10 for the closing tags.
    i += 15;  // <setting name="
    const qsizetype nameEnd = t.indexOf(u'"', i);
    if (nameEnd <= i) return -1;
    s.name = t.mid(i, nameEnd - i);
    i = nameEnd + 1;
    if (!at(t, i, u" serializeAs=\"")) return -1;
    i += 14;
    const qsizetype kindStart = i;
    while (i < t.size() && isWordChar(t[i])) ++i;
    if (i == kindStart || !at(t, i, u"\">")) return -1;
    s.serializeAs = t.mid(kindStart, i - kindStart);
    i = skipSpace(t, i + 2);
    if (!at(t, i, u"<value")) return -1;
    s.valueStart = i;
    qsizetype j = skipSpace(t, i + 6);
    if (at(t, j, u"/>")) {
        innerStart = innerEnd = j;
        s.valueEnd = j + 2;
    } else if (at(t, i, u"<value>")) {
        innerStart = i + 7;
        const qsizetype close = valueClose.find(innerStart);
        if (close < 0) return -1;
        innerEnd = close;
        s.valueEnd = close + 8;
    } else {
        return -1;
    }
    j = skipSpace(t, s.valueEnd);
    // Only space may stand between the value and the closing tag. valueEnd stays in front of that
    // space, as it bounds the later replacement.
    if (!at(t, j, u"</setting>")) return -1;
    return j + 10;
}

// Empty items count, so positions in the list are kept. An opening tag without its end stops the
// scan and keeps the items read so far.
QStringList readItems(const QString& t, qsizetype from, qsizetype to) {
    QStringList items;
    const QStringView inner = QStringView(t).mid(from, to - from);
    qsizetype i = 0;
    while ((i = inner.indexOf(u"<string", i)) >= 0) {
        qsizetype j = i + 7;
        if (inner.mid(j).startsWith(u'>')) {
            const qsizetype close = inner.indexOf(u"</string>", j + 1);
            if (close < 0) break;
            items << decodeXmlText(inner.mid(j + 1, close - j - 1).toString());
            i = close + 9;
            continue;
        }
        while (j < inner.size() && isSpace(inner[j])) ++j;
        if (inner.mid(j).startsWith(u"/>")) {
            items << QString();
            i = j + 2;
            continue;
        }
        i += 7;  // "<stringX": another element name
    }
    return items;
}

}  // namespace

SettingMap parseUserConfig(const QString& text) {
    SettingMap map;
    Finder valueClose{text, QStringLiteral("</value>")};
    qsizetype i = 0;
    while ((i = text.indexOf(u"<setting name=\"", i)) >= 0) {
        Setting s;
        qsizetype innerStart = 0, innerEnd = 0;
        const qsizetype next = readEntry(text, i, valueClose, s, innerStart, innerEnd);
        if (next < 0) {
            // Steps past just the opening literal, so an entry that starts inside the rejected
            // stretch is still found.
            i += 15;
            continue;
        }
        if (s.serializeAs == u"Xml") {
            s.strings = readItems(text, innerStart, innerEnd);
            // valueElement splits at the same newline when writing, so an edit for such a setting
            // has to hold this joined form.
            s.value = s.strings.join(u'\n');
        } else {
            QString inner = text.mid(innerStart, innerEnd - innerStart);
            // Done before decoding, so a carriage return written as a character reference
            // survives.
            inner.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            s.value = decodeXmlText(inner);
        }
        const QString name = s.name;
        // With two entries of one name the later one wins, bounds included.
        map.insert_or_assign(name, std::move(s));
        i = next;
    }
    return map;
}

QString decodeXmlText(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] == u'&' && i + 2 < n && text[i + 1] == u'#') {
            const bool hex = text[i + 2] == u'x';
            qsizetype j = i + (hex ? 3 : 2);
            const qsizetype digits = j;
            quint64 code = 0;
            bool overflow = false;
            while (j < n) {
                const int d = hex ? QChar(text[j]).isDigit() ? text[j].unicode() - '0'
                                  : (text[j] >= u'a' && text[j] <= u'f') ? text[j].unicode() - 'a' + 10
                                  : (text[j] >= u'A' && text[j] <= u'F') ? text[j].unicode() - 'A' + 10 : -1
                                  : (text[j] >= u'0' && text[j] <= u'9') ? text[j].unicode() - '0' : -1;
                if (d < 0) break;
                code = code * (hex ? 16 : 10) + quint64(d);
                if (code > 0xFFFFFFFFull) overflow = true, code = 0x100000000ull;
                ++j;
            }
            if (j > digits && j < n && text[j] == u';') {
                char32_t c = overflow ? 0 : char32_t(code);
                // Code points that Unicode text cannot hold become U+FFFD.
                if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
                out += QString::fromUcs4(&c, 1);
                i = j + 1;
                continue;
            }
        }
        out += text[i++];
    }
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    out.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // Comes last, so that an escaped ampersand followed by lt; becomes plain text and isn't
    // decoded a second time.
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

QString settingValue(const SettingMap& map, const char* name) {
    const auto it = map.find(QString::fromUtf8(name));
    return it == map.end() ? QString() : it->second.value;
}

// An Xml value becomes one string element per line: a, an empty line and b give three, the middle
// one self-closing. An empty value still gives one empty string element.
QString valueElement(const Setting& setting, const QString& value) {
    if (setting.serializeAs != u"Xml")
        return value.isEmpty() ? QStringLiteral("<value />") : QStringLiteral("<value>") + escapeText(value) + QStringLiteral("</value>");
    const QString s20(20, u' '), s24(24, u' ');
    QString out = QStringLiteral("<value>\r\n") + s20 +
                  QStringLiteral("<ArrayOfString xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n");
    for (const QString& part : value.split(u'\n')) {
        if (part.isEmpty())
            out += s24 + QStringLiteral("<string />\r\n");
        else
            out += s24 + QStringLiteral("<string>") + escapeText(part) + QStringLiteral("</string>\r\n");
    }
    out += s20 + QStringLiteral("</ArrayOfString>\r\n") + QString(16, u' ') + QStringLiteral("</value>");
    return out;
}

QString applyValueEdits(const QString& text, const std::vector<ValueEdit>& edits) {
    std::vector<const ValueEdit*> order;
    for (const ValueEdit& e : edits) order.push_back(&e);
    // From the back to the front: replacing the value at 500 first leaves the bounds of the one at
    // 100 valid, whatever the new length. Each setting may appear once, since a second edit would
    // use the bounds of the value already replaced.
    std::sort(order.begin(), order.end(), [](const ValueEdit* a, const ValueEdit* b) { return a->setting.valueStart > b->setting.valueStart; });
    QString out = text;
    for (const ValueEdit* e : order)
        out.replace(e->setting.valueStart, e->setting.valueEnd - e->setting.valueStart, valueElement(e->setting, e->value));
    return out;
}

// The array must end with a null pointer. Joining the bytes before decoding allows a UTF-8
// character to be split between two pieces.
QString templateText(const char* const* pieces) {
    QByteArray bytes;
    for (; *pieces; ++pieces) bytes += *pieces;
    return QString::fromUtf8(bytes);
}

}  // namespace kvn::vmixio
