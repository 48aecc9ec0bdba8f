// Script files: only regular files, the size checked before reading and the
// read bounded, so that a device or a FIFO named by a peer can neither hang
// the GUI thread nor fill the memory; then the Markdown simplifier.
#include "production/presenter/prompt_script.h"

#include "model/bounded_file.h"
#include "production/presenter/prompt_model.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace kvn::presenter {

namespace {

// Turns a script file into plain text in fixed stages: check, bounded read, UTF-8 decoding,
// line-end clean-up and, by file suffix, Markdown simplification. The simplifier walks the lines,
// tracks code fences and runs an ordered table of replacements on the lines outside them. Refusals
// go through one helper that fills an optional error and returns false, so a caller may pass null.
bool fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// `with` may hold back-references such as \1, which QString::replace fills from the pattern's
// groups.
struct Replacement {
    QRegularExpression pattern;
    QString with;
};

const std::vector<Replacement>& inlineReplacements()
{
    // Built once, and the order matters. Images go before links, or "![logo](a.png)" would leave
    // "!logo". Bold goes before single emphasis, so "***x***" becomes "*x*" and then "x". Quote
    // marks go before list items, so "> - item" still gets its bullet. The word-character guards
    // leave names like my_file_name whole.
    static const std::vector<Replacement> list = {
        {QRegularExpression(QStringLiteral(R"(!\[([^\]]*)\]\([^)]*\))")), QStringLiteral("\\1")},   // images
        {QRegularExpression(QStringLiteral(R"(\[([^\]]+)\]\([^)]*\))")), QStringLiteral("\\1")},    // links
        {QRegularExpression(QStringLiteral(R"((\*\*|__)(.+?)\1)")), QStringLiteral("\\2")},         // bold
        {QRegularExpression(QStringLiteral(R"((?<![\w*])[*_]([^*_]+)[*_](?![\w*]))")), QStringLiteral("\\1")},
        {QRegularExpression(QStringLiteral("`")), QString()},
        {QRegularExpression(QStringLiteral(R"(^\s*>\s?)")), QString()},                             // quotes
        {QRegularExpression(QStringLiteral(R"(^(\s*)[-*+]\s+)")), QStringLiteral("\\1\u2022 ")},    // list items
    };
    return list;
}

}  // namespace

// The texts this function has always given; the reasons a file is refused
// are model/bounded_file.h's.
bool scriptAllowed(const std::string& path, std::string* error)
{
    QString why;
    if (!path.empty() && boundedFileAllowed(QString::fromStdString(path), kMaxScriptBytes, &why))
        return true;
    // The reason is told apart by the phrase "larger than" in the text from the bounded-file
    // check; if that wording changes, an oversized file is reported as one that can't be opened.
    return fail(error, why.contains(QStringLiteral("larger than")) ? std::string("The file is too large for a script")
                                                                   : "Unable to open " + path);
}

bool loadScript(const std::string& path, QString& text, std::string* error)
{
    if (!scriptAllowed(path, error))
        return false;
    QString why;
    const std::optional<QByteArray> bytes = tryReadBoundedFile(QString::fromStdString(path), kMaxScriptBytes, &why);
    if (!bytes)  // changed since it was looked at
        return fail(error, why.contains(QStringLiteral("larger than")) ? std::string("The file is too large for a script")
                                                                       : "Unable to open " + path);
    QString script = QString::fromUtf8(*bytes);
    if (script.startsWith(QChar(0xFEFF)))
        script.remove(0, 1);
    // Must precede the Markdown step, which splits on LF alone.
    script = normaliseLineEnds(script);
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown"))
        script = simplifyMarkdown(script);
    // Assigned last, so a failed load leaves the caller's text as it was.
    text = script;
    return true;
}

QString simplifyMarkdown(const QString& markdown)
{
    static const QRegularExpression rule(QStringLiteral(R"(^\s*(-{3,}|\*{3,}|_{3,})\s*$)"));
    const QStringList lines = markdown.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    QStringList out;
    out.reserve(lines.size());
    bool code = false;
    for (const QString& line : lines) {
        // The trim lets an indented fence count, and a language name after the backquotes does no
        // harm. A fence never closed keeps the rest of the text as code.
        if (line.trimmed().startsWith(QLatin1String("```"))) {
            code = !code;
            continue;
        }
        // Tested before the rule, so "---" inside a code block stays as written.
        if (code) {
            out.push_back(line);
            continue;
        }
        if (rule.match(line).hasMatch()) {
            out.push_back(QString());
            continue;
        }
        QString plain = line;
        // Each replacement works on the result of the one before.
        for (const Replacement& r : inlineReplacements())
            plain.replace(r.pattern, r.with);
        out.push_back(plain);
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace kvn::presenter
