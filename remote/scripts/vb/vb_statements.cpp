// The statement side of the VB.NET translator: lines, continuations, the
// statement rules by leading word, blocks as braces, declarations and
// procedures. One output line per source line.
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

QString errorStatement(QLatin1StringView message)
{
    return QLatin1String("throw new Error(") + jsString(message) + QLatin1String(");");
}

bool sought(const Token& token, Sought what)
{
    switch (what) {
    case Sought::Then: return isWord(token, QLatin1StringView("then"));
    case Sought::Else: return isWord(token, QLatin1StringView("else"));
    case Sought::In: return isWord(token, QLatin1StringView("in"));
    case Sought::To: return isWord(token, QLatin1StringView("to"));
    case Sought::Step: return isWord(token, QLatin1StringView("step"));
    case Sought::Equals: return isOperator(token, QLatin1StringView("="));
    case Sought::Assignment: return token.kind == TokenKind::Operator && assignmentOperators().contains(token.text);
    }
    return false;
}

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

QString lowerWord(const Tokens& tokens, qsizetype i)
{
    return i < tokens.size() && isWord(tokens[i]) ? tokens[i].text.toLower() : QString();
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

qsizetype findTopLevel(const Tokens& tokens, qsizetype a, qsizetype b, Sought what)
{
    int depth = 0;
    for (qsizetype i = a; i < b; ++i) {
        if (isOpener(tokens[i]))
            ++depth;
        else if (isCloser(tokens[i]))
            --depth;
        else if (depth == 0 && sought(tokens[i], what))
            return i;
    }
    return -1;
}

bool continuesLine(const Tokens& tokens)
{
    return !tokens.isEmpty() && continues(bracketDepth(tokens), tokens.last());
}

QString compoundValue(const QString& op, const QString& rhs, const QString& current)
{
    if (op == QLatin1String("="))
        return rhs;
    if (op == QLatin1String("&="))
        return QLatin1String("__cat(") + current + QLatin1String(", ") + rhs + QLatin1Char(')');
    const QString x = op == QLatin1String("\\=")  ? QStringLiteral("/")
                      : op == QLatin1String("^=") ? QStringLiteral("**")
                                                  : op.left(1);
    return current + QLatin1Char(' ') + x + QLatin1String(" (") + rhs + QLatin1Char(')');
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

QString Translator::statements(const Tokens& tokens)
{
    QStringList parts;
    for (const auto& [a, b] : splitTopLevel(tokens, 0, tokens.size(), QLatin1StringView(":")))
        if (a < b)
            parts << statement(a == 0 && b == tokens.size() ? tokens : tokens.mid(a, b - a));
    return parts.join(QLatin1Char(' '));
}

QString Translator::statement(const Tokens& all)
{
    // Modifiers before a procedure or declaration and a leading Call are
    // dropped in one pass, however many there are.
    qsizetype skip = 0;
    for (;;) {
        const qsizetype left = all.size() - skip;
        const QString l = lowerWord(all, skip);
        const QString k = left >= 2 ? lowerWord(all, skip + 1) : QString();
        if (modifierWords().contains(l) && left > 1) {
            if (k == QLatin1String("sub") || k == QLatin1String("function") || k == QLatin1String("dim") ||
                k == QLatin1String("const") || modifierWords().contains(k)) {
                ++skip;
                continue;
            }
            return declaration(skip == 0 ? all : all.mid(skip), 1);
        }
        if (l == QLatin1String("call") && left > 1) {
            ++skip;
            continue;
        }
        break;
    }
    const Tokens tokens = skip == 0 ? all : all.mid(skip);
    const qsizetype n = tokens.size();
    const QString l = lowerWord(tokens, 0);
    const QString k = n >= 2 ? lowerWord(tokens, 1) : QString();
    const auto is = [&l](const char* word) { return l == QLatin1String(word); };

    if (is("dim") || is("const"))
        return declaration(tokens, 1);
    if (is("option") || is("imports") || is("rem"))
        return {};
    if (is("if")) {
        const qsizetype then = findTopLevel(tokens, 0, n, Sought::Then);
        pushBlock({QStringLiteral("if"), {}, 0, 0});
        return QLatin1String("if (") + expression(tokens, 1, then < 0 ? n : then) + QLatin1String(") {");
    }
    if (is("elseif") || (is("else") && k == QLatin1String("if"))) {
        const qsizetype s = is("elseif") ? 1 : 2;
        const qsizetype then = findTopLevel(tokens, s, n, Sought::Then);
        QString out = QLatin1String("} else if (") + expression(tokens, s, then < 0 ? n : then) + QLatin1String(") {");
        if (then > 0 && then + 1 < n)
            out += QLatin1Char(' ') + statements(tokens.mid(then + 1));
        return out;
    }
    if (is("else"))
        return n < 2 ? QStringLiteral("} else {") : QLatin1String("} else { ") + statements(tokens.mid(1));
    if (is("end"))
        return n == 1 ? QStringLiteral("return;") : endLine(k);
    if (is("for"))
        return k == QLatin1String("each") ? forEachLoop(tokens) : forLoop(tokens);
    if (is("next") || is("wend")) {
        popBlock();
        return QStringLiteral("}");
    }
    if (is("while")) {
        const QString label = newLabel();
        pushBlock({QStringLiteral("while"), label, 0, 0});
        return label + QLatin1String(": while (") + expression(tokens, 1, n) + QLatin1String(") { Sleep(0);");
    }
    if (is("do"))
        return doLoop(tokens, k);
    if (is("loop"))
        return loopEnd(tokens, k);
    if (is("exit")) {
        if (k == QLatin1String("sub") || k == QLatin1String("function"))
            return QStringLiteral("return;");
        if (k == QLatin1String("for") || k == QLatin1String("do") || k == QLatin1String("while"))
            return QLatin1String("break") + loopLabel(k) + QLatin1Char(';');
        return QStringLiteral(";");
    }
    if (is("continue"))
        return QLatin1String("continue") + loopLabel(k) + QLatin1Char(';');
    if (is("return"))
        return n < 2 ? QStringLiteral("return;") : QLatin1String("return ") + expression(tokens, 1, n) + QLatin1Char(';');
    if (is("stop"))
        return QStringLiteral("return;");
    if (is("select"))
        return selectCase(tokens, k);
    if (is("case"))
        return caseLine(tokens, k);
    if (is("try")) {
        pushBlock({QStringLiteral("try"), {}, ++counter, 0});
        return QStringLiteral("try {");
    }
    if (is("catch"))
        return catchLine(tokens, k);
    if (is("finally"))
        return finallyLine();
    if (is("throw"))
        return throwLine(tokens);
    if ((is("sub") || is("function")) && n > 1 && isWord(tokens[1]))
        return procedure(tokens, k);
    if (is("using") && n > 1) {
        const QString declared = declaration(tokens, 1);
        pushBlock({QStringLiteral("using"), {}, 0, 0});
        return QLatin1String("{ ") + declared;
    }
    if (const qsizetype op = findTopLevel(tokens, 0, n, Sought::Assignment); op >= 1)
        return assignment(tokens, op);
    return expression(tokens, 0, n) + QLatin1Char(';');
}

QString Translator::endLine(const QString& kind)
{
    const BlockEntry entry = popBlock();
    if (kind != QLatin1String("try"))
        return QStringLiteral("}");
    return entry.phase == 0 ? QStringLiteral("} finally { }") : entry.phase == 1 ? QStringLiteral("} }") : QStringLiteral("}");
}

QString Translator::forLoop(const Tokens& tokens)
{
    const qsizetype n = tokens.size();
    const qsizetype eq = findTopLevel(tokens, 1, n, Sought::Equals);
    const qsizetype to = findTopLevel(tokens, 1, n, Sought::To);
    const qsizetype step = findTopLevel(tokens, 1, n, Sought::Step);
    if (eq < 0 || to < eq)
        return errorStatement(QLatin1StringView("For without To"));
    const QString start = expression(tokens, eq + 1, to);
    const QString end = expression(tokens, to + 1, step < 0 ? n : step);
    const QString by = step < 0 ? QStringLiteral("1") : expression(tokens, step + 1, n);
    declare(tokens[1].text);
    const QString label = newLabel();
    const int number = ++counter;
    pushBlock({QStringLiteral("for"), label, number, 0});
    return QStringLiteral("%1: for (var %2 = %3, __to%4 = %5, __by%4 = %6; __by%4 >= 0 ? %2 <= __to%4 : %2 >= __to%4; "
                          "%2 += __by%4) {")
        .arg(label, jsName(tokens[1].text.toLower()), start, QString::number(number), end, by);
}

QString Translator::forEachLoop(const Tokens& tokens)
{
    const qsizetype n = tokens.size();
    const qsizetype in = findTopLevel(tokens, 2, n, Sought::In);
    if (in < 0 || n < 3)
        return errorStatement(QLatin1StringView("For Each without In"));
    const QString collection = expression(tokens, in + 1, n);
    declare(tokens[2].text);
    const QString label = newLabel();
    pushBlock({QStringLiteral("for"), label, 0, 0});
    return label + QLatin1String(": for (var ") + jsName(tokens[2].text.toLower()) + QLatin1String(" of __each(") +
           collection + QLatin1String(")) {");
}

QString Translator::doLoop(const Tokens& tokens, const QString& kind)
{
    const qsizetype n = tokens.size();
    const QString label = newLabel();
    pushBlock({QStringLiteral("do"), label, 0, n > 1 ? 1 : 0});
    if (kind == QLatin1String("while"))
        return label + QLatin1String(": while (") + expression(tokens, 2, n) + QLatin1String(") { Sleep(0);");
    if (kind == QLatin1String("until"))
        return label + QLatin1String(": while (!(") + expression(tokens, 2, n) + QLatin1String(")) { Sleep(0);");
    return label + QLatin1String(": do { Sleep(0);");
}

QString Translator::loopEnd(const Tokens& tokens, const QString& kind)
{
    const BlockEntry entry = popBlock();
    if (entry.phase == 1)
        return QStringLiteral("}");
    const qsizetype n = tokens.size();
    if (kind == QLatin1String("while"))
        return QLatin1String("} while (") + expression(tokens, 2, n) + QLatin1String(");");
    if (kind == QLatin1String("until"))
        return QLatin1String("} while (!(") + expression(tokens, 2, n) + QLatin1String("));");
    return QStringLiteral("} while (true);");
}

QString Translator::selectCase(const Tokens& tokens, const QString& kind)
{
    const int number = ++counter;
    pushBlock({QStringLiteral("select"), {}, number, 0});
    const qsizetype s = kind == QLatin1String("case") ? 2 : 1;
    return QStringLiteral("var __sel%1 = (%2); if (false) {")
        .arg(QString::number(number), expression(tokens, s, tokens.size()));
}

QString Translator::caseLine(const Tokens& tokens, const QString& kind)
{
    if (kind == QLatin1String("else"))
        return QStringLiteral("} else {");
    const BlockEntry* select = innermost(QLatin1StringView("select"));
    const QString selector = QLatin1String("__sel") + QString::number(select ? select->number : 0);
    QStringList conditions;
    for (const auto& [a, b] : splitTopLevel(tokens, 1, tokens.size(), QLatin1StringView(","))) {
        if (a >= b)
            continue;
        if (isWord(tokens[a], QLatin1StringView("is")) && a + 1 < b) {
            const QString& op = tokens[a + 1].text;
            const QString js = op == QLatin1String("=") ? QStringLiteral("==") : op == QLatin1String("<>") ? QStringLiteral("!=") : op;
            conditions << selector + QLatin1Char(' ') + js + QLatin1String(" (") + expression(tokens, a + 2, b) + QLatin1Char(')');
            continue;
        }
        if (const qsizetype to = findTopLevel(tokens, a, b, Sought::To); a < to) {
            conditions << QLatin1String("(") + selector + QLatin1String(" >= (") + expression(tokens, a, to) +
                              QLatin1String(") && ") + selector + QLatin1String(" <= (") + expression(tokens, to + 1, b) +
                              QLatin1String("))");
            continue;
        }
        conditions << selector + QLatin1String(" == (") + expression(tokens, a, b) + QLatin1Char(')');
    }
    return QLatin1String("} else if (") + conditions.join(QLatin1String(" || ")) + QLatin1String(") {");
}

QString Translator::catchLine(const Tokens& tokens, const QString& kind)
{
    QString variable;
    if (tokens.size() > 1 && isWord(tokens[1]) && kind != QLatin1String("when")) {
        declare(tokens[1].text);
        variable = jsName(kind);
    }
    BlockEntry* tryBlock = innermost(QLatin1StringView("try"));
    if (!tryBlock)
        return errorStatement(QLatin1StringView("Catch without Try"));
    const QString e = QLatin1String("__e") + QString::number(tryBlock->number);
    QString out = tryBlock->phase == 0
                      ? QLatin1String("} catch (") + e + QLatin1String(") { ") + e + QLatin1String(" = __exc(") + e +
                            QLatin1String("); {")
                      : QStringLiteral("} if (false) {");
    tryBlock->phase = 1;
    if (!variable.isEmpty())
        out += QLatin1String(" var ") + variable + QLatin1String(" = ") + e + QLatin1Char(';');
    return out;
}

QString Translator::finallyLine()
{
    BlockEntry* tryBlock = innermost(QLatin1StringView("try"));
    if (!tryBlock)
        return errorStatement(QLatin1StringView("Finally without Try"));
    const bool caught = tryBlock->phase == 1;
    tryBlock->phase = 2;
    return caught ? QStringLiteral("} } finally {") : QStringLiteral("} finally {");
}

QString Translator::throwLine(const Tokens& tokens)
{
    if (tokens.size() > 1)
        return QLatin1String("throw ") + expression(tokens, 1, tokens.size()) + QLatin1Char(';');
    for (qsizetype i = blocks.size() - 1; i >= 0; --i)
        if (blocks[i].kind == QLatin1String("try") && blocks[i].phase == 1)
            return QLatin1String("throw __e") + QString::number(blocks[i].number) + QLatin1Char(';');
    return errorStatement(QLatin1StringView("Throw"));
}

QString Translator::procedure(const Tokens& tokens, const QString& kind)
{
    const qsizetype n = tokens.size();
    QString params;
    if (n > 2 && isOperator(tokens[2], QLatin1StringView("(")))
        params = parameters(tokens, 3, closingBracket(tokens, 2, n));
    pushBlock({QStringLiteral("sub"), {}, 0, 0});
    const QString name = procs.value(kind, tokens[1].text);
    return QLatin1String("function ") + name + QLatin1Char('(') + params + QLatin1String(") {");
}

QString Translator::parameters(const Tokens& tokens, qsizetype a, qsizetype b)
{
    static const QSet<QString> passing = {QStringLiteral("byval"), QStringLiteral("byref"), QStringLiteral("optional"),
                                          QStringLiteral("paramarray")};
    QStringList out;
    for (const auto& [from, to] : splitTopLevel(tokens, a, std::max(a, b), QLatin1StringView(","))) {
        qsizetype i = from;
        while (i < to && isWord(tokens[i]) && passing.contains(tokens[i].text.toLower()))
            ++i;
        if (i >= to || !isWord(tokens[i]))
            continue;
        declare(tokens[i].text);
        QString param = jsName(tokens[i].text.toLower());
        if (const qsizetype eq = findTopLevel(tokens, i, to, Sought::Equals); eq >= 0)
            param += QLatin1String(" = ") + expression(tokens, eq + 1, to);
        out << param;
    }
    return out.join(QLatin1String(", "));
}

QString Translator::declaration(const Tokens& tokens, qsizetype first)
{
    const qsizetype n = tokens.size();
    QList<Declarator> declared;
    for (const auto& [i, e] : splitTopLevel(tokens, first, std::max(first, n), QLatin1StringView(","))) {
        if (i >= e || !isWord(tokens[i]))
            continue;
        Declarator d;
        d.name = tokens[i].text;
        qsizetype u = i + 1;
        QString bound;
        if (u < e && isOperator(tokens[u], QLatin1StringView("("))) {
            const qsizetype c = closingBracket(tokens, u, e);
            bound = expression(tokens, i + 2, c);
            d.isArray = true;
            u = c + 1;
        }
        if (u < e && isWord(tokens[u], QLatin1StringView("as"))) {
            d.typed = true;
            const qsizetype w = u + 1;
            if (w < e && isWord(tokens[w], QLatin1StringView("new"))) {
                d.init = expression(tokens, w, e);
                u = e;
            } else {
                qsizetype eq = findTopLevel(tokens, w, e, Sought::Equals);
                if (eq < 0)
                    eq = e;
                d.type = typeName(tokens, w, eq);
                if (eq - w >= 2 && isOperator(tokens[eq - 2], QLatin1StringView("(")) &&
                    isOperator(tokens[eq - 1], QLatin1StringView(")")))
                    d.isArray = true;
                u = eq;
            }
        }
        if (u < e && isOperator(tokens[u], QLatin1StringView("=")))
            d.init = expression(tokens, u + 1, e);
        if (d.init.isEmpty() && !bound.isEmpty())
            d.init = QLatin1String("__newArray((") + bound + QLatin1String(") + 1, ") + QChar(1) + QLatin1Char(')');
        declared << std::move(d);
    }
    QStringList items;
    for (qsizetype k = 0; k < declared.size(); ++k) {
        Declarator& d = declared[k];
        for (qsizetype later = k + 1; !d.typed && later < declared.size(); ++later)
            if (declared[later].typed) {
                d.type = declared[later].type;
                break;
            }
        const QString fallback = numericTypes().contains(d.type)     ? QStringLiteral("0")
                                 : d.type == QLatin1String("boolean") ? QStringLiteral("false")
                                 : d.type == QLatin1String("string") || d.type == QLatin1String("char")
                                     ? QStringLiteral("\"\"")
                                     : QStringLiteral("null");
        if (d.init.isEmpty())
            d.init = d.isArray ? QStringLiteral("[]") : fallback;
        d.init.replace(QChar(1), fallback);
        declare(d.name);
        items << jsName(d.name.toLower()) + QLatin1String(" = ") + d.init;
    }
    return items.isEmpty() ? QString() : QLatin1String("var ") + items.join(QLatin1String(", ")) + QLatin1Char(';');
}

QString Translator::assignment(const Tokens& tokens, qsizetype op)
{
    const qsizetype n = tokens.size();
    const QString& opText = tokens[op].text;
    const QString rhs = expression(tokens, op + 1, n);
    if (isOperator(tokens[op - 1], QLatin1StringView(")"))) {
        qsizetype open = -1;
        int depth = 0;
        for (qsizetype k = op - 1; k >= 0 && open < 0; --k) {
            if (isOperator(tokens[k], QLatin1StringView(")")))
                ++depth;
            else if (isOperator(tokens[k], QLatin1StringView("(")) && --depth == 0)
                open = k;
        }
        if (open >= 1) {
            qsizetype targetEnd = open;
            if (open > 1 && isWord(tokens[open - 1], QLatin1StringView("item")) &&
                isOperator(tokens[open - 2], QLatin1StringView(".")))
                targetEnd = open - 2;
            const QString target = expression(tokens, 0, targetEnd);
            const QString args = arguments(tokens, open + 1, op - 1, false);
            const QString current = QLatin1String("__item(") + target + QLatin1String(", ") + args + QLatin1Char(')');
            return QLatin1String("__setItem(") + target + QLatin1String(", [") + args + QLatin1String("], ") +
                   compoundValue(opText, rhs, current) + QLatin1String(");");
        }
    }
    const QString lhs = expression(tokens, 0, op);
    return lhs + QLatin1String(" = ") + compoundValue(opText, rhs, lhs) + QLatin1Char(';');
}

void Translator::declare(const QString& name)
{
    const QString lower = name.toLower();
    if (vars.contains(lower))
        return;
    vars.insert(lower, reservedWords().contains(name) ? name + QLatin1Char('_') : name);
}

QString Translator::jsName(const QString& lowerName) const { return vars.value(lowerName); }

QString Translator::newLabel() { return QLatin1String("__L") + QString::number(++counter); }

void Translator::pushBlock(BlockEntry entry) { blocks.append(std::move(entry)); }

BlockEntry Translator::popBlock() { return blocks.isEmpty() ? BlockEntry{} : blocks.takeLast(); }

QString Translator::loopLabel(const QString& kind) const
{
    for (qsizetype i = blocks.size() - 1; i >= 0; --i) {
        if (blocks[i].kind == QLatin1String("sub"))
            return {};
        if (blocks[i].kind == kind)
            return QLatin1Char(' ') + blocks[i].label;
    }
    return {};
}

BlockEntry* Translator::innermost(QLatin1StringView kind)
{
    for (qsizetype i = blocks.size() - 1; i >= 0; --i)
        if (blocks[i].kind == kind)
            return &blocks[i];
    return nullptr;
}

}  // namespace kvn::vb

namespace kvn {

std::string translateVbNet(const std::string& vb)
{
    vb::Translator translator;
    return translator.program(QString::fromUtf8(vb.data(), static_cast<qsizetype>(vb.size()))).toUtf8().toStdString();
}

}  // namespace kvn
