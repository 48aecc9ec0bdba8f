// The program side of the VB.NET translator: the text split into lines,
// continued lines joined, procedure names found first, and each logical
// line translated by itself. One output line per source line.
#include "remote/scripts/vb/translate_vbnet.h"
#include "remote/scripts/vb/vb_tables.h"
#include "remote/scripts/vb/vb_translator.h"

#include <algorithm>

namespace kvn::vb {

namespace {

// Deeper nesting makes a line an error statement: the translation recurses
// once per level, and the engine's parser after it.
constexpr int kMaxNesting = 256;
// Lines nesting less cannot reach the expression layer's own cap, so they
// need no copy of the blocks to restore.
constexpr int kSafeNesting = 64;
// Open blocks (If, For, While, Select, Try, procedures …) at one time.
constexpr qsizetype kMaxBlocks = 256;

// Whether a line whose brackets end at `depth` and whose last token is
// `last` goes on on the next line.
bool continues(int depth, const Token& last)
{
    if (depth >= 1)
        return true;
    if (last.kind == TokenKind::Operator) {
        static const QSet<QString> joiners = {QStringLiteral(","), QStringLiteral("&"), QStringLiteral("+"),
                                              QStringLiteral("."), QStringLiteral("="), QStringLiteral("("),
                                              QStringLiteral("{")};
        return joiners.contains(last.text);
    }
    if (last.kind != TokenKind::Identifier)
        return false;
    return last.text == QLatin1String("_") || isWord(last, QLatin1StringView("and")) ||
           isWord(last, QLatin1StringView("or")) || isWord(last, QLatin1StringView("andalso")) ||
           isWord(last, QLatin1StringView("orelse"));
}

int bracketDepth(const Tokens& tokens, int depth = 0)
{
    for (const Token& token : tokens)
        depth += isOpener(token) ? 1 : isCloser(token) ? -1 : 0;
    return depth;
}

bool isValue(const Token& token)
{
    if (token.kind == TokenKind::Operator)
        return isCloser(token);
    return !isWord(token, QLatin1StringView("not"));
}

bool splitsPieces(const Tokens& tokens, qsizetype i)
{
    static const QSet<QString> always = {QStringLiteral(","), QStringLiteral(":"), QStringLiteral("&")};
    static const QSet<QString> comparisons = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                              QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">="),
                                              QStringLiteral("is"), QStringLiteral("isnot")};
    static const QSet<QString> logical = {QStringLiteral("and"), QStringLiteral("andalso"), QStringLiteral("or"),
                                          QStringLiteral("orelse"), QStringLiteral("xor"), QStringLiteral("then"),
                                          QStringLiteral("else")};
    const Token& token = tokens[i];
    if (token.kind == TokenKind::Operator && always.contains(token.text))
        return true;
    if (i == 0 || isOperator(tokens[i - 1], QLatin1StringView(".")))
        return false;
    const QString key = token.kind == TokenKind::Identifier ? token.text.toLower() : token.text;
    if (token.kind == TokenKind::Identifier && logical.contains(key))
        return true;
    return comparisons.contains(key) && isValue(tokens[i - 1]);
}

// The deepest hole of an interpolated string's content, erring high: each
// hole is an expression of its own, its brackets and Nots nesting inside.
int holeNesting(const QString& content)
{
    int worst = 0;
    for (qsizetype open = content.indexOf(QLatin1Char('{')); open >= 0;) {
        const qsizetype close = content.indexOf(QLatin1Char('}'), open + 1);
        const QStringView hole = QStringView(content).mid(open + 1, close < 0 ? -1 : close - open - 1);
        worst = std::max(worst, 1 + int(hole.count(QLatin1Char('(')) + hole.count(QLatin1Char('{')) +
                                        hole.count(QLatin1String("not"), Qt::CaseInsensitive)));
        open = close < 0 ? -1 : content.indexOf(QLatin1Char('{'), close + 1);
    }
    return worst;
}

// How deep the expression layer will nest on this line, counted in one
// pass and erring high: brackets, the Nots since their piece began,
// lambdas, and what an interpolated string's holes may hold.
int nestingOf(const Tokens& tokens)
{
    QList<int> nots{0};  // per open bracket, the Nots of the current piece
    int brackets = 0;
    int openNots = 0;
    int lambdas = 0;
    int worst = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        int extra = 0;
        if (isOpener(token)) {
            nots.append(0);
            ++brackets;
        } else if (isCloser(token)) {
            if (nots.size() > 1) {
                openNots -= nots.takeLast();
                --brackets;
            }
        } else if (isWord(token, QLatin1StringView("not")) &&
                   (i == 0 || !isOperator(tokens[i - 1], QLatin1StringView(".")))) {
            ++nots.last();
            ++openNots;
        } else if ((isWord(token, QLatin1StringView("function")) || isWord(token, QLatin1StringView("sub"))) &&
                   i + 1 < tokens.size() && isOperator(tokens[i + 1], QLatin1StringView("("))) {
            ++lambdas;
        } else if (token.kind == TokenKind::Interpolated) {
            extra = holeNesting(token.text);
        } else if (splitsPieces(tokens, i)) {
            openNots -= nots.last();
            nots.last() = 0;
        }
        worst = std::max(worst, brackets + openNots + lambdas + extra);
    }
    return worst;
}


bool isAsciiSpace(QChar c) { return c == QLatin1Char(' ') || (c >= QChar(0x09) && c <= QChar(0x0D)); }
bool isAsciiWordChar(QChar c)
{
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
}

// The name a line declares as a Sub or Function, after any of Private,
// Public, Friend and Shared, or empty text; what the pattern
// ^\s*(?:(?:Private|Public|Friend|Shared)\s+)*(?:Sub|Function)\s+(\w+)
// matches, without a pattern object shared between script threads.
QString procedureName(const QString& line)
{
    static const QStringList modifiers = {QStringLiteral("private"), QStringLiteral("public"),
                                          QStringLiteral("friend"), QStringLiteral("shared")};
    const qsizetype n = line.size();
    qsizetype pos = 0;
    const auto skipSpace = [&] {
        const qsizetype from = pos;
        while (pos < n && isAsciiSpace(line[pos]))
            ++pos;
        return pos > from;
    };
    const auto word = [&] {
        const qsizetype from = pos;
        while (pos < n && isAsciiWordChar(line[pos]))
            ++pos;
        return QStringView(line).mid(from, pos - from);
    };
    skipSpace();
    for (;;) {
        const QStringView w = word();
        const bool modifier = std::any_of(modifiers.begin(), modifiers.end(), [&](const QString& m) {
            return w.compare(m, Qt::CaseInsensitive) == 0;
        });
        const bool procedure = w.compare(QLatin1String("sub"), Qt::CaseInsensitive) == 0 ||
                               w.compare(QLatin1String("function"), Qt::CaseInsensitive) == 0;
        if (!modifier && !procedure)
            return {};
        if (!skipSpace())
            return {};
        if (procedure)
            return word().toString();  // "Sub Shared" names "Shared"
    }
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype from = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        lines << text.mid(from, i - from);
        if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    lines << text.mid(from);
    return lines;
}

}  // namespace

bool continuesLine(const Tokens& tokens)
{
    return !tokens.isEmpty() && continues(bracketDepth(tokens), tokens.last());
}

QString Translator::program(const QString& text)
{
    const QStringList lines = splitLines(text);
    // Procedures may be called before the line that declares them.
    for (const QString& source : lines)
        if (const QString name = procedureName(source); !name.isEmpty())
            procs.insert(name.toLower(), name);

    QStringList out;
    out.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size();) {
        Tokens tokens = tokenize(lines[i]);
        int depth = bracketDepth(tokens);
        qsizetype next = i + 1;
        while (next < lines.size() && !tokens.isEmpty() && continues(depth, tokens.last())) {
            if (tokens.last().kind == TokenKind::Identifier && tokens.last().text == QLatin1String("_"))
                tokens.removeLast();
            const Tokens more = tokenize(lines[next++]);
            depth = bracketDepth(more, depth);
            tokens += more;
        }
        out << line(tokens);
        // Blocks nested deeper than the engine parses fail where the block
        // that is one too many opens, before any line runs: the lines before
        // are left empty, so that the error names this line.
        if (blocks.size() > kMaxBlocks) {
            QStringList failed(out.size() - 1);
            failed << errorStatement(QLatin1StringView("Blocks nested deeper than 256"));
            return failed.join(QLatin1Char('\n'));
        }
        for (qsizetype k = i + 1; k < next; ++k)
            out << QString();
        i = next;
    }
    return out.join(QLatin1Char('\n'));
}

QString Translator::line(const Tokens& tokens)
{
    if (tokens.isEmpty() || isWord(tokens[0], QLatin1StringView("rem")))
        return {};
    static const QString tooDeep = errorStatement(QLatin1StringView("Expression too deeply nested"));
    const int nesting = nestingOf(tokens);
    if (nesting > kMaxNesting)
        return tooDeep;
    const bool keep = nesting > kSafeNesting;
    const QList<BlockEntry> blocksBefore = keep ? blocks : QList<BlockEntry>();
    const int counterBefore = counter;
    QString out;
    const qsizetype n = tokens.size();
    const qsizetype then = isWord(tokens[0], QLatin1StringView("if")) ? findTopLevel(tokens, 0, n, Sought::Then) : -1;
    if (then > 0 && then + 1 < n) {
        const qsizetype otherwise = findTopLevel(tokens, then + 1, n, Sought::Else);
        const qsizetype thenEnd = otherwise < 0 ? n : otherwise;
        out = QLatin1String("if (") + expression(tokens, 1, then) + QLatin1String(") { ") +
              statements(tokens.mid(then + 1, thenEnd - then - 1)) + QLatin1String(" }");
        if (otherwise >= 0)
            out += QLatin1String(" else { ") + statements(tokens.mid(otherwise + 1)) + QLatin1String(" }");
    } else {
        out = statements(tokens);
    }
    if (!tooDeep_)
        return out;
    // The line opens no block it cannot close.
    tooDeep_ = false;
    depth_ = 0;
    if (keep) {
        blocks = blocksBefore;
        counter = counterBefore;
    }
    return tooDeep;
}

}  // namespace kvn::vb

namespace kvn {

std::string translateVbNet(const std::string& vb)
{
    vb::Translator translator;
    return translator.program(QString::fromUtf8(vb.data(), static_cast<qsizetype>(vb.size()))).toUtf8().toStdString();
}

}  // namespace kvn
