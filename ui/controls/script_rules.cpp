/*
 * Reads a script's language off its text, and lets the dialog's other decisions follow from that
 * reading. pickLanguage() changes only the marker line and leaves the rest of the text alone, so
 * the text itself carries the choice. checkScriptSyntax() takes the same reading to decide whether
 * to translate, then parses the result once for the verdict and a second time, on failure, for the
 * line. The functions keep no state between calls apart from constant patterns.
 */
#include "ui/controls/script_rules.h"

#include "model/text.h"
#include "remote/scripts/script_text.h"

#include <QJSEngine>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace kvn {

namespace {

const QRegularExpression& markerLine()
{
    // Without the multiline option, ^ matches only at the start of the text, so a later "// js"
    // comment is no marker. The leading \s* also takes blank lines above it, and \b keeps "//
    // json" out.
    static const QRegularExpression re(QStringLiteral("^\\s*//\\s*js\\b.*\\n?"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Where the parser's first complaint lies: the text inside a function
// expression, followed by a line no JavaScript can accept, so the program
// as a whole never parses and so never runs, even when the text closes the
// function early. Its lines are the text's plus one.
ScriptSyntaxError locateError(const QString& script)
{
    QJSEngine engine;
    const QString program = QStringLiteral("(function () {\n") + script + QStringLiteral("\n})\n@");
    const QJSValue error = engine.evaluate(program, QString(), 1);
    const int lines = int(script.count(QLatin1Char('\n'))) + 1;
    return {error.property(QStringLiteral("message")).toString(),
            std::clamp(error.property(QStringLiteral("lineNumber")).toInt() - 1, 1, lines)};
}

}  // namespace

bool looksLikeJavaScript(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("^\\s*//\\s*js\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jsWords(QStringLiteral("\\b(const|let|await|=>|function)\\b"));
    static const QRegularExpression vbWords(QStringLiteral("\\bDim\\b|\\bEnd If\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (marker.match(text).hasMatch())
        return true;
    // A single Dim or End If outweighs the JavaScript words, but the marker above outweighs both.
    return jsWords.match(text).hasMatch() && !vbWords.match(text).hasMatch();
}

LanguagePick pickLanguage(const QString& text, bool javaScript)
{
    if (looksLikeJavaScript(text) == javaScript)
        return {};
    // The marker alone settles looksLikeJavaScript(), so the new text reads as JavaScript whatever
    // follows it.
    if (javaScript)
        return {LanguagePick::Outcome::Converted, QStringLiteral("// js\n") + text};
    const QRegularExpressionMatch marker = markerLine().match(text);
    if (!marker.hasMatch())
        return {LanguagePick::Outcome::Refused, {}};
    QString rest = text;
    rest.remove(0, marker.capturedEnd());
    return {LanguagePick::Outcome::Converted, rest};
}

QString newScriptName(const std::vector<UserScript>& scripts)
{
    std::set<std::string> taken;
    for (const UserScript& script : scripts)
        taken.insert(lower(script.name));
    // With "Script1" and "SCRIPT3" taken, n stops at 2 and the result is "Script2".
    for (int n = 1;; ++n)
        if (!taken.count("script" + std::to_string(n)))
            return QStringLiteral("Script%1").arg(n);
}

bool scriptNameTaken(const std::vector<UserScript>& scripts, const std::string& id, const QString& name)
{
    return std::any_of(scripts.begin(), scripts.end(), [&](const UserScript& script) {
        // Records with the script's own id are passed over, so saving it under an unchanged or
        // recased name is no clash.
        return script.id != id && QString::fromStdString(script.name).compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString scriptLogHtml(const QStringList& lines)
{
    if (lines.isEmpty())
        return QStringLiteral("<span style='color:#666'>No output</span>");
    QString html;
    for (const QString& line : lines) {
        // "no errors found" also contains "error", so it must be tested first or a good verdict
        // would turn red.
        const char* colour = line.contains(QLatin1String("no errors found"), Qt::CaseInsensitive) ? "#7CD67C"
                             : line.contains(QLatin1String("error"), Qt::CaseInsensitive)         ? "#FF6B6B"
                                                                                                  : "#C8C8C8";
        html += QStringLiteral("<div style='color:%1'>%2</div>").arg(QLatin1String(colour), line.toHtmlEscaped());
    }
    return html;
}

std::optional<ScriptSyntaxError> checkScriptSyntax(const QString& text)
{
    std::string script = text.toStdString();
    if (!looksLikeJavaScript(text))
        script = isFunctionList(script) ? functionListToScript(script) : translateVb(script);
    // In a plain function body "await x" is a syntax error, so await goes before the compile, on
    // both language paths.
    const QString body = QString::fromStdString(stripAwait(script));

    // The Function constructor parses the text as a function body alone and
    // runs none of it, so it gives the verdict; it names no line.
    QJSEngine engine;
    const QJSValue compile = engine.globalObject().property(QStringLiteral("Function")).callAsConstructor({body});
    if (!compile.isError())
        return std::nullopt;
    return locateError(body);
}

}  // namespace kvn
