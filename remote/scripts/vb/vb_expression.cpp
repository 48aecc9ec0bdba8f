// The expression side of the VB.NET translator: four precedence levels, each
// splitting its range at its own depth-0 operators, the lowest emitting
// operands token by token. Pieces get no brackets of their own, so
// JavaScript's precedence reads the chain.
#include "remote/scripts/vb/vb_tables.h"
#include "remote/scripts/vb/vb_translator.h"

#include <algorithm>

namespace kvn::vb {

namespace {

// Brackets and inner Nots nested deeper than this make the line an error
// statement: the recursion would otherwise grow with outside input. One
// more level is the line's own expression.
constexpr int kMaxDepth = 256 + 1;

const QLatin1StringView kWordOperators[][2] = {
    {QLatin1StringView("and"), QLatin1StringView(" && ")},    {QLatin1StringView("andalso"), QLatin1StringView(" && ")},
    {QLatin1StringView("or"), QLatin1StringView(" || ")},     {QLatin1StringView("orelse"), QLatin1StringView(" || ")},
    {QLatin1StringView("xor"), QLatin1StringView(" != ")},
};

const QLatin1StringView kComparisons[][2] = {
    {QLatin1StringView("="), QLatin1StringView(" == ")}, {QLatin1StringView("<>"), QLatin1StringView(" != ")},
    {QLatin1StringView("<"), QLatin1StringView(" < ")},  {QLatin1StringView(">"), QLatin1StringView(" > ")},
    {QLatin1StringView("<="), QLatin1StringView(" <= ")}, {QLatin1StringView(">="), QLatin1StringView(" >= ")},
};

// The JavaScript of a logical operator word, or empty text.
QLatin1StringView logicalOperator(const Token& token)
{
    if (token.kind != TokenKind::Identifier)
        return {};
    for (const auto& row : kWordOperators)
        if (token.text.compare(row[0], Qt::CaseInsensitive) == 0)
            return row[1];
    return {};
}

QLatin1StringView comparisonOperator(const Token& token)
{
    if (isWord(token, QLatin1StringView("is")))
        return QLatin1StringView(" == ");
    if (isWord(token, QLatin1StringView("isnot")))
        return QLatin1StringView(" != ");
    if (token.kind != TokenKind::Operator)
        return {};
    for (const auto& row : kComparisons)
        if (token.text == row[0])
            return row[1];
    return {};
}

bool afterDot(const Tokens& tokens, qsizetype i, qsizetype start)
{
    return i > start && isOperator(tokens[i - 1], QLatin1StringView("."));
}

// Appends with one blank unless the text is empty or ends with ".".
void appendSpaced(QString& out, const QString& piece)
{
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('.')))
        out += QLatin1Char(' ');
    out += piece;
}

void trackDepth(const Token& token, int& depth)
{
    if (isOpener(token))
        ++depth;
    else if (isCloser(token))
        --depth;
}

}  // namespace

QString Translator::expression(const Tokens& tokens, qsizetype start, qsizetype end)
{
    if (start >= end || tooDeep_)
        return {};
    if (++depth_ > kMaxDepth) {
        tooDeep_ = true;
        --depth_;
        return {};
    }
    QString out;
    const Token& first = tokens[start];
    if ((isWord(first, QLatin1StringView("function")) || isWord(first, QLatin1StringView("sub"))) && start + 1 < end &&
        isOperator(tokens[start + 1], QLatin1StringView("("))) {
        const qsizetype c = closingBracket(tokens, start + 1, end);
        const QString params = parameters(tokens, start + 2, c);
        if (isWord(first, QLatin1StringView("function")))
            out = QLatin1String("(function (") + params + QLatin1String(") { return ") + expression(tokens, c + 1, end) +
                  QLatin1String("; })");
        else
            out = QLatin1String("(function (") + params + QLatin1String(") { ") +
                  statements(c + 1 < end ? tokens.mid(c + 1, end - c - 1) : Tokens()) + QLatin1String(" })");
        --depth_;
        return out;
    }
    int depth = 0;
    qsizetype piece = start;
    for (qsizetype i = start; i < end; ++i) {
        trackDepth(tokens[i], depth);
        if (depth != 0)
            continue;
        const QLatin1StringView op = logicalOperator(tokens[i]);
        if (op.isEmpty() || afterDot(tokens, i, start))
            continue;
        out += comparison(tokens, piece, i) + op;
        piece = i + 1;
    }
    out += comparison(tokens, piece, end);
    --depth_;
    return out;
}

QString Translator::comparison(const Tokens& tokens, qsizetype start, qsizetype end)
{
    qsizetype from = start;
    while (from < end && isWord(tokens[from], QLatin1StringView("not")))
        ++from;
    const qsizetype nots = from - start;
    if (depth_ + nots > kMaxDepth) {
        tooDeep_ = true;
        return {};
    }
    QString out;
    int depth = 0;
    qsizetype piece = from;
    for (qsizetype i = from; i < end; ++i) {
        trackDepth(tokens[i], depth);
        if (depth != 0 || i == piece || afterDot(tokens, i, start))
            continue;
        const QLatin1StringView op = comparisonOperator(tokens[i]);
        if (op.isEmpty())
            continue;
        out += concatenation(tokens, piece, i) + op;
        piece = i + 1;
    }
    out += concatenation(tokens, piece, end);
    if (nots == 0)
        return out;
    return QString(QLatin1String("!(")).repeated(nots) + out + QString(QLatin1Char(')')).repeated(nots);
}

QString Translator::concatenation(const Tokens& tokens, qsizetype start, qsizetype end)
{
    const auto pieces = splitTopLevel(tokens, start, end, QLatin1StringView("&"));
    if (pieces.size() == 1)
        return operands(tokens, start, end);
    QStringList parts;
    for (const auto& [a, b] : pieces)
        parts << operands(tokens, a, b);
    return QLatin1String("__cat(") + parts.join(QLatin1String(", ")) + QLatin1Char(')');
}

QString Translator::operands(const Tokens& tokens, qsizetype start, qsizetype end)
{
    QString out;
    qsizetype i = start;
    while (i < end) {
        const Token& token = tokens[i];
        switch (token.kind) {
        case TokenKind::String: appendSpaced(out, jsString(token.text)); ++i; continue;
        case TokenKind::Interpolated: appendSpaced(out, interpolated(token.text)); ++i; continue;
        case TokenKind::Number: appendSpaced(out, token.text); ++i; continue;
        case TokenKind::Operator: break;
        case TokenKind::Identifier: break;
        }
        if (token.kind == TokenKind::Operator) {
            if (token.text == QLatin1String("(")) {
                const qsizetype c = closingBracket(tokens, i, end);
                if (i + 1 < end && isWord(tokens[i + 1], QLatin1StringView("of"))) {
                    // Generic type arguments.
                } else if (i > start && isOperator(tokens[i - 1], QLatin1StringView(")"))) {
                    out += QLatin1Char('(') + arguments(tokens, i + 1, c, false) + QLatin1Char(')');
                } else {
                    appendSpaced(out, QLatin1Char('(') + expression(tokens, i + 1, c) + QLatin1Char(')'));
                }
                i = c + 1;
            } else if (token.text == QLatin1String("{")) {
                const qsizetype c = closingBracket(tokens, i, end);
                appendSpaced(out, QLatin1Char('[') + arguments(tokens, i + 1, c, false) + QLatin1Char(']'));
                i = c + 1;
            } else if (token.text == QLatin1String(".")) {
                out += QLatin1Char('.');
                ++i;
            } else {
                appendSpaced(out, token.text == QLatin1String("\\")  ? QStringLiteral("/")
                                  : token.text == QLatin1String("^") ? QStringLiteral("**")
                                                                     : token.text);
                ++i;
            }
            continue;
        }
        const bool member = afterDot(tokens, i, start);
        if (!member) {
            const QString lower = token.text.toLower();
            if (lower == QLatin1String("not")) {
                appendSpaced(out, QLatin1String("!(") + expression(tokens, i + 1, end) + QLatin1Char(')'));
                break;
            }
            if (lower == QLatin1String("mod") || lower == QLatin1String("nothing") || lower == QLatin1String("true") ||
                lower == QLatin1String("false")) {
                appendSpaced(out, lower == QLatin1String("mod")       ? QStringLiteral("%")
                                  : lower == QLatin1String("nothing") ? QStringLiteral("null")
                                                                      : lower);
                ++i;
                continue;
            }
            if (lower == QLatin1String("addressof") || lower == QLatin1String("await") ||
                lower == QLatin1String("typeof")) {
                ++i;
                continue;
            }
            if (lower == QLatin1String("new")) {
                i = newExpression(tokens, i + 1, end, out);
                continue;
            }
        }
        const QString mapped = member ? canonicalName(token.text) : identifier(token.text);
        qsizetype j = i + 1;
        if (j + 1 < end && isOperator(tokens[j], QLatin1StringView("(")) &&
            isWord(tokens[j + 1], QLatin1StringView("of")))
            j = closingBracket(tokens, j, end) + 1;
        if (j < end && isOperator(tokens[j], QLatin1StringView("("))) {
            const qsizetype c = closingBracket(tokens, j, end);
            if (member) {
                const QString lower = token.text.toLower();
                const bool byRef = lower == QLatin1String("tryparse") || lower == QLatin1String("trygetvalue");
                out += mapped + QLatin1Char('(') + arguments(tokens, j + 1, c, byRef) + QLatin1Char(')');
            } else {
                appendSpaced(out, namedCall(tokens, token.text.toLower(), mapped, j, c));
            }
            i = c + 1;
            continue;
        }
        QString name = mapped;
        if (member && parenlessMembers().contains(token.text.toLower()))
            name += QLatin1String("()");
        if (member)
            out += name;
        else
            appendSpaced(out, name);
        i = j;
    }
    return out;
}

// A name that is no member, followed by its bracket [open, close].
QString Translator::namedCall(const Tokens& tokens, const QString& lower, const QString& mapped, qsizetype open,
                              qsizetype close)
{
    const auto args = splitTopLevel(tokens, open + 1, std::max(open + 1, close), QLatin1StringView(","));
    const auto argument = [&](qsizetype k) {
        return k < args.size() ? expression(tokens, args[k].first, args[k].second) : QString();
    };
    if (lower == QLatin1String("directcast") || lower == QLatin1String("trycast"))
        return QLatin1Char('(') + argument(0) + QLatin1Char(')');
    if (lower == QLatin1String("ctype")) {
        const QString type = args.size() > 1 ? typeName(tokens, args[1].first, args[1].second) : QString();
        return QLatin1String("__ctype(") + argument(0) + QLatin1String(", ") + jsString(type) + QLatin1Char(')');
    }
    if (lower == QLatin1String("if")) {
        if (args.size() == 3)
            return QLatin1Char('(') + argument(0) + QLatin1String(" ? ") + argument(1) + QLatin1String(" : ") +
                   argument(2) + QLatin1Char(')');
        return QLatin1String("__coalesce(") + arguments(tokens, open + 1, close, false) + QLatin1Char(')');
    }
    const bool empty = open + 1 >= close;
    if (vars.contains(lower))
        return empty ? QLatin1String("__item(") + mapped + QLatin1Char(')')
                     : QLatin1String("__item(") + mapped + QLatin1String(", ") +
                           arguments(tokens, open + 1, close, false) + QLatin1Char(')');
    if (empty && (lower == QLatin1String("now") || lower == QLatin1String("today")))
        return mapped;
    return mapped + QLatin1Char('(') + arguments(tokens, open + 1, close, false) + QLatin1Char(')');
}

QString Translator::identifier(const QString& name) const
{
    const QString lower = name.toLower();
    if (const auto var = vars.constFind(lower); var != vars.constEnd())
        return *var;
    if (const auto proc = procs.constFind(lower); proc != procs.constEnd())
        return *proc;
    if (lower == QLatin1String("now"))
        return QStringLiteral("DateTime.Now");
    if (lower == QLatin1String("today"))
        return QStringLiteral("DateTime.Today");
    if (lower == QLatin1String("date"))
        return QStringLiteral("DateTime");
    if (lower == QLatin1String("me"))
        return QStringLiteral("this");
    return canonicalName(name);
}

QString Translator::arguments(const Tokens& tokens, qsizetype start, qsizetype end, bool lastByRef)
{
    if (start >= end)
        return {};
    QStringList positional;
    QStringList named;
    for (const auto& [a, b] : splitTopLevel(tokens, start, end, QLatin1StringView(","))) {
        if (b - a > 1 && isWord(tokens[a]) && isOperator(tokens[a + 1], QLatin1StringView(":=")))
            named << tokens[a].text + QLatin1String(": ") + expression(tokens, a + 2, b);
        else
            positional << (a >= b ? QStringLiteral("undefined") : expression(tokens, a, b));
    }
    if (lastByRef && positional.size() >= 2)
        positional.last() = QLatin1String("function (__v) { ") + positional.last() + QLatin1String(" = __v; }");
    if (!named.isEmpty())
        positional << QLatin1Char('{') + named.join(QLatin1String(", ")) + QLatin1Char('}');
    return positional.join(QLatin1String(", "));
}

qsizetype Translator::newExpression(const Tokens& tokens, qsizetype start, qsizetype end, QString& out)
{
    QStringList type;
    qsizetype i = start;
    while (i < end && isWord(tokens[i])) {
        type << canonicalName(tokens[i].text);
        ++i;
        if (i + 1 < end && isOperator(tokens[i], QLatin1StringView(".")) && isWord(tokens[i + 1]))
            ++i;
        else
            break;
    }
    if (i + 1 < end && isOperator(tokens[i], QLatin1StringView("(")) && isWord(tokens[i + 1], QLatin1StringView("of")))
        i = closingBracket(tokens, i, end) + 1;
    QString constructed;
    if (i < end && isOperator(tokens[i], QLatin1StringView("("))) {
        const qsizetype c = closingBracket(tokens, i, end);
        constructed = arguments(tokens, i + 1, c, false);
        i = c + 1;
    }
    QString result;
    if (i < end && isOperator(tokens[i], QLatin1StringView("{"))) {
        const qsizetype c = closingBracket(tokens, i, end);
        // An empty brace list after a bound: VB gives the upper bound.
        if (c == i + 1 && !constructed.isEmpty())
            result = QLatin1String("__newArray((") + constructed + QLatin1String(") + 1)");
        else
            result = QLatin1Char('[') + arguments(tokens, i + 1, c, false) + QLatin1Char(']');
        i = c + 1;
    } else {
        result = QLatin1String("new ") + type.join(QLatin1Char('.')) + QLatin1Char('(') + constructed + QLatin1Char(')');
        if (i + 1 < end && isWord(tokens[i], QLatin1StringView("from")) &&
            isOperator(tokens[i + 1], QLatin1StringView("{"))) {
            const qsizetype c = closingBracket(tokens, i + 1, end);
            result = QLatin1String("__from(") + result + QLatin1String(", [") + arguments(tokens, i + 2, c, false) +
                     QLatin1String("])");
            i = c + 1;
        }
    }
    appendSpaced(out, result);
    return i;
}

QString Translator::interpolated(const QString& content)
{
    QStringList parts;
    QString literal;
    const auto flush = [&] {
        if (!literal.isEmpty())
            parts << jsString(literal);
        literal.clear();
    };
    const qsizetype n = content.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = content[i];
        if ((c == QLatin1Char('{') || c == QLatin1Char('}')) && i + 1 < n && content[i + 1] == c) {
            literal += c;
            i += 2;
            continue;
        }
        if (c != QLatin1Char('{')) {
            literal += c;
            ++i;
            continue;
        }
        const qsizetype close = content.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0) {
            literal += content.mid(i);
            break;
        }
        const QString hole = content.mid(i + 1, close - i - 1);
        qsizetype colon = -1;
        int round = 0;
        for (qsizetype k = 0; k < hole.size() && colon < 0; ++k) {
            if (hole[k] == QLatin1Char('('))
                ++round;
            else if (hole[k] == QLatin1Char(')'))
                --round;
            else if (hole[k] == QLatin1Char(':') && round == 0)
                colon = k;
        }
        flush();
        const Tokens inner = tokenize(colon < 0 ? hole : hole.left(colon));
        const QString value = expression(inner, 0, inner.size());
        parts << (colon < 0 ? QLatin1String("__cat(") + value + QLatin1Char(')')
                            : QLatin1String("__fmt(") + value + QLatin1String(", ") + jsString(hole.mid(colon + 1)) +
                                  QLatin1Char(')'));
        i = close + 1;
    }
    flush();
    return parts.isEmpty() ? QStringLiteral("\"\"") : QLatin1Char('(') + parts.join(QLatin1String(" + ")) + QLatin1Char(')');
}

}  // namespace kvn::vb
