/*
 * Turns a script's text into the JavaScript that an engine evaluates. scriptToJavaScript asks
 * scriptLanguage what kind of text it has, then keeps JavaScript as it is, rewrites function lines
 * as API calls or hands the text to the installed translator, and passes the result through
 * stripAwait. All of it works on strings alone. The one piece of shared state that changes is the
 * translator slot, which a mutex guards because scripts are translated on their own threads.
 */
#include "remote/scripts/script_text.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <mutex>
#include <utility>

namespace kvn {

namespace {

QString trimmedLine(const QString& line) { return line.trimmed(); }

// Expects a trimmed line. Blank lines count as comments, so they neither make nor spoil a function
// list.
bool isCommentLine(const QString& line)
{
    return line.isEmpty() || line.startsWith(QLatin1Char('\'')) || line.startsWith(QLatin1String("//"));
}

const QRegularExpression& sleepLine()
{
    static const QRegularExpression re(QStringLiteral("^Sleep\\s+(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool isCallLine(const QString& line) { return line.startsWith(QLatin1String("Function="), Qt::CaseInsensitive); }

// A query-string piece: "+" is a space, then percent-decoding as UTF-8.
std::string decodePart(QString part, bool plusIsSpace)
{
    // Plus signs go before the percent-decoding, so an encoded plus survives: "a+b%2Bc" becomes "a
    // b+c".
    if (plusIsSpace)
        part.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QByteArray::fromPercentEncoding(part.toUtf8()).toStdString();
}

std::mutex translatorMutex;
// Callers hold translatorMutex for as long as they use the returned reference.
VbTranslator& translatorSlot()
{
    static VbTranslator slot;
    return slot;
}

}  // namespace

ScriptLanguage scriptLanguage(const std::string& text)
{
    static const QRegularExpression jsComment(QStringLiteral("^\\s*//\\s*js\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Case matters here, unlike in the other two patterns, so VB's "Function" does not count as
    // JavaScript's "function".
    static const QRegularExpression jsWords(QStringLiteral("\\b(const|let|var|await|=>|function)\\b"));
    static const QRegularExpression vbWords(QStringLiteral("\\bDim\\b|\\bEnd If\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString source = QString::fromStdString(text);
    // Without the multiline option "^" is the very start of the text, so only a comment that opens
    // the script forces JavaScript. It wins over VB words further down.
    if (jsComment.match(source).hasMatch())
        return ScriptLanguage::JavaScript;
    if (jsWords.match(source).hasMatch() && !vbWords.match(source).hasMatch())
        return ScriptLanguage::JavaScript;
    return isFunctionList(text) ? ScriptLanguage::FunctionLines : ScriptLanguage::VbNet;
}

std::string jsonQuote(const std::string& text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 15];
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

bool isFunctionList(const std::string& text)
{
    bool anyCall = false;
    for (const QString& raw : QString::fromStdString(text).split(QLatin1Char('\n'))) {
        const QString line = trimmedLine(raw);
        if (isCommentLine(line))
            continue;
        if (isCallLine(line))
            anyCall = true;
        else if (!sleepLine().match(line).hasMatch())
            return false;
    }
    // Comments and Sleep lines alone are not a list: "Sleep 500" by itself gives false and is
    // routed as VB.NET.
    return anyCall;
}

std::string functionListToScript(const std::string& text)
{
    QStringList out;
    for (const QString& raw : QString::fromStdString(text).split(QLatin1Char('\n'))) {
        const QString line = trimmedLine(raw);
        if (isCommentLine(line))
            continue;
        if (const QRegularExpressionMatch sleep = sleepLine().match(line); sleep.hasMatch()) {
            out << QStringLiteral("Sleep(%1);").arg(sleep.captured(1));
            continue;
        }
        std::string function;
        QStringList entries;
        // The line is split before anything is decoded, so an encoded "&" stays inside its value:
        // "Function=SetText&Value=a%26b" becomes API.Function("SetText", {"Value": "a&b"});
        for (const QString& part : line.split(QLatin1Char('&'))) {
            // Only the first "=" separates, so "Value=a=b" keeps "a=b". A part without one is a
            // key with an empty value.
            const qsizetype eq = part.indexOf(QLatin1Char('='));
            const std::string key = decodePart(eq < 0 ? part : part.left(eq), false);
            const std::string value = eq < 0 ? std::string() : decodePart(part.mid(eq + 1), true);
            if (QString::fromStdString(key).compare(QLatin1String("Function"), Qt::CaseInsensitive) == 0)
                function = value;
            else if (!key.empty())
                entries << QString::fromStdString(jsonQuote(key) + ": " + jsonQuote(value));
        }
        // A line whose function name is empty yields no statement. Both texts go into one arg()
        // call, so a "%1" inside a parameter is left alone.
        if (!function.empty())
            out << QStringLiteral("API.Function(%1, {%2});")
                       .arg(QString::fromStdString(jsonQuote(function)), entries.join(QStringLiteral(", ")));
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

std::string stripAwait(const std::string& script)
{
    static const QRegularExpression await(QStringLiteral("\\bawait\\s+"));
    return QString::fromStdString(script).remove(await).toStdString();
}

void setVbTranslator(VbTranslator translator)
{
    std::lock_guard lock(translatorMutex);
    translatorSlot() = std::move(translator);
}

std::string translateVb(const std::string& vb)
{
    VbTranslator translator;
    {
        // The translator is copied under the lock and called outside it, so a long translation
        // does not hold up other scripts.
        std::lock_guard lock(translatorMutex);
        translator = translatorSlot();
    }
    // Without a translator the text runs as it stands: a statement both
    // languages share works, real VB.NET fails with the engine's syntax
    // error on its line.
    return translator ? translator(vb) : vb;
}

std::string scriptToJavaScript(const std::string& text)
{
    switch (scriptLanguage(text)) {
    case ScriptLanguage::JavaScript:
        return stripAwait(text);
    case ScriptLanguage::FunctionLines:
        return stripAwait(functionListToScript(text));
    case ScriptLanguage::VbNet:
        break;
    }
    return stripAwait(translateVb(text));
}

}  // namespace kvn
