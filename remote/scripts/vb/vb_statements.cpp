// The statement side of the VB.NET translator: statements split at ":",
// recognised by their leading word, declarations, assignments and the
// names the translation declares.
#include "remote/scripts/vb/vb_tables.h"
#include "remote/scripts/vb/vb_translator.h"

#include <algorithm>

namespace kvn::vb {

namespace {

// Keywords match in any case. Equals accepts only a lone "=", while Assignment also takes compound
// operators such as "&=".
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

// An index past the end or a token that is not a word gives an empty string, so callers need no
// bounds check.
QString lowerWord(const Tokens& tokens, qsizetype i)
{
    return i < tokens.size() && isWord(tokens[i]) ? tokens[i].text.toLower() : QString();
}

}  // namespace

QString errorStatement(QLatin1StringView message)
{
    return QLatin1String("throw new Error(") + jsString(message) + QLatin1String(");");
}

// Returns the first match in [a, b) outside brackets, or -1. In "x(i = 1) = 2" the first "=" sits
// at depth 1 and is passed over, so the second is found.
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

QString compoundValue(const QString& op, const QString& rhs, const QString& current)
{
    if (op == QLatin1String("="))
        return rhs;
    if (op == QLatin1String("&="))
        return QLatin1String("__cat(") + current + QLatin1String(", ") + rhs + QLatin1Char(')');
    const QString x = op == QLatin1String("\\=")  ? QStringLiteral("/")
                      : op == QLatin1String("^=") ? QStringLiteral("**")
                                                  : op.left(1);
    // The brackets keep the right side together: "x -= a - b" becomes "x - (a - b)", where "x - a
    // - b" would subtract b instead of adding it back.
    return current + QLatin1Char(' ') + x + QLatin1String(" (") + rhs + QLatin1Char(')');
}

QString Translator::statements(const Tokens& tokens)
{
    QStringList parts;
    // Colons within brackets do not split, nor does ":=", which is a token of its own. Empty
    // pieces, as in "a : : b", are dropped.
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
                // Only the modifier goes, because the next word has its own handling: "Private
                // Shared Sub Main" loses both modifiers and reaches the "sub" row below.
                ++skip;
                continue;
            }
            // In "Private x As Integer" the modifier takes the place of "Dim", so the names start
            // at token 1.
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

    // The statements by their leading word; a row whose token count or
    // word after it does not fit leaves the statement to the assignment and
    // expression forms below.
    using Run = QString (*)(Translator&, const Tokens&, const QString& k);
    struct Rule {
        const char* word;
        qsizetype minTokens;
        bool wordAfter;
        Run run;
    };
    // The lambdas capture nothing, which lets them convert to the plain Run pointer. The
    // translator comes in as a parameter, so one static table serves every instance.
    static const Rule rules[] = {
        {"dim", 1, false, [](Translator& t, const Tokens& x, const QString&) { return t.declaration(x, 1); }},
        {"const", 1, false, [](Translator& t, const Tokens& x, const QString&) { return t.declaration(x, 1); }},
        {"option", 1, false, [](Translator&, const Tokens&, const QString&) { return QString(); }},
        {"imports", 1, false, [](Translator&, const Tokens&, const QString&) { return QString(); }},
        {"rem", 1, false, [](Translator&, const Tokens&, const QString&) { return QString(); }},
        {"if", 1, false, [](Translator& t, const Tokens& x, const QString&) { return t.ifLine(x); }},
        {"elseif", 1, false, [](Translator& t, const Tokens& x, const QString&) { return t.elseIfLine(x, 1); }},
        {"else", 1, false, [](Translator& t, const Tokens& x, const QString& k) { return t.elseLine(x, k); }},
        {"end", 1, false,
         [](Translator& t, const Tokens& x, const QString& k) {
             return x.size() == 1 ? QStringLiteral("return;") : t.endLine(k);
         }},
        {"for", 1, false,
         [](Translator& t, const Tokens& x, const QString& k) {
             return k == QLatin1String("each") ? t.forEachLoop(x) : t.forLoop(x);
         }},
        {"next", 1, false, [](Translator& t, const Tokens&, const QString&) { return t.closeLoop(); }},
        {"wend", 1, false, [](Translator& t, const Tokens&, const QString&) { return t.closeLoop(); }},
        {"while", 1, false, [](Translator& t, const Tokens& x, const QString&) { return t.whileLoop(x); }},
        {"do", 1, false, [](Translator& t, const Tokens& x, const QString& k) { return t.doLoop(x, k); }},
        {"loop", 1, false, [](Translator& t, const Tokens& x, const QString& k) { return t.loopEnd(x, k); }},
        {"exit", 1, false, [](Translator& t, const Tokens&, const QString& k) { return t.exitLine(k); }},
        {"continue", 1, false,
         [](Translator& t, const Tokens&, const QString& k) {
             // loopLabel brings its own leading space: a block labelled __L3 gives "continue
             // __L3;", and an empty result leaves plain "continue;".
             return QLatin1String("continue") + t.loopLabel(k) + QLatin1Char(';');
         }},
        {"return", 1, false,
         [](Translator& t, const Tokens& x, const QString&) {
             return x.size() < 2 ? QStringLiteral("return;")
                                 : QLatin1String("return ") + t.expression(x, 1, x.size()) + QLatin1Char(';');
         }},
        {"stop", 1, false, [](Translator&, const Tokens&, const QString&) { return QStringLiteral("return;"); }},
        {"select", 1, false, [](Translator& t, const Tokens& x, const QString& k) { return t.selectCase(x, k); }},
        {"case", 1, false, [](Translator& t, const Tokens& x, const QString& k) { return t.caseLine(x, k); }},
        {"try", 1, false, [](Translator& t, const Tokens&, const QString&) { return t.tryLine(); }},
        {"catch", 1, false, [](Translator& t, const Tokens& x, const QString& k) { return t.catchLine(x, k); }},
        {"finally", 1, false, [](Translator& t, const Tokens&, const QString&) { return t.finallyLine(); }},
        {"throw", 1, false, [](Translator& t, const Tokens& x, const QString&) { return t.throwLine(x); }},
        {"sub", 2, true, [](Translator& t, const Tokens& x, const QString& k) { return t.procedure(x, k); }},
        {"function", 2, true, [](Translator& t, const Tokens& x, const QString& k) { return t.procedure(x, k); }},
        {"using", 2, false, [](Translator& t, const Tokens& x, const QString&) { return t.usingBlock(x); }},
    };
    // The count is tested before tokens[1] is read, so a row with wordAfter set must ask for at
    // least two tokens.
    for (const Rule& rule : rules)
        if (l == QLatin1String(rule.word) && n >= rule.minTokens && (!rule.wordAfter || isWord(tokens[1])))
            return rule.run(*this, tokens, k);
    // The first top-level operator is the assignment; in "a = b = c" the second "=" belongs to the
    // right side. An operator at position 0 has no target, hence the test for at least 1.
    if (const qsizetype op = findTopLevel(tokens, 0, n, Sought::Assignment); op >= 1)
        return assignment(tokens, op);
    return expression(tokens, 0, n) + QLatin1Char(';');
}

// Registers each parameter and returns the JavaScript list: "ByVal a As Integer, Optional b As
// Integer = 5" becomes "a, b = 5", with the types dropped.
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
        // declare has to come first, since jsName finds only names already in vars.
        declare(tokens[i].text);
        QString param = jsName(tokens[i].text.toLower());
        if (const qsizetype eq = findTopLevel(tokens, i, to, Sought::Equals); eq >= 0)
            param += QLatin1String(" = ") + expression(tokens, eq + 1, to);
        out << param;
    }
    return out.join(QLatin1String(", "));
}

// Works in two passes: the first reads the declarators, the second settles types and defaults,
// because in "a, b As Integer" the type of a is known only once b has been read.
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
            // Without a closing bracket c is e, so u ends up past e and the type and "=" steps
            // below are skipped.
            const qsizetype c = closingBracket(tokens, u, e);
            bound = expression(tokens, i + 2, c);
            d.isArray = true;
            u = c + 1;
        }
        if (u < e && isWord(tokens[u], QLatin1StringView("as"))) {
            d.typed = true;
            const qsizetype w = u + 1;
            if (w < e && isWord(tokens[w], QLatin1StringView("new"))) {
                // The expression starts at the "new" token itself, and setting u to e keeps the
                // "=" step from running. d.type stays empty.
                d.init = expression(tokens, w, e);
                u = e;
            } else {
                qsizetype eq = findTopLevel(tokens, w, e, Sought::Equals);
                if (eq < 0)
                    eq = e;
                d.type = typeName(tokens, w, eq);
                // Recognises an array marked on the type, as in "As Integer()". The length test
                // keeps eq - 2 within the type's tokens.
                if (eq - w >= 2 && isOperator(tokens[eq - 2], QLatin1StringView("(")) &&
                    isOperator(tokens[eq - 1], QLatin1StringView(")")))
                    d.isArray = true;
                u = eq;
            }
        }
        if (u < e && isOperator(tokens[u], QLatin1StringView("=")))
            d.init = expression(tokens, u + 1, e);
        // A VB bound is the last index, so "a(4)" needs 4 + 1 elements. The type may still be
        // unknown, so the character with code 1 marks the element default until the second pass
        // fills it in: for Integer, "__newArray((4) + 1, 0)".
        if (d.init.isEmpty() && !bound.isEmpty())
            d.init = QLatin1String("__newArray((") + bound + QLatin1String(") + 1, ") + QChar(1) + QLatin1Char(')');
        declared << std::move(d);
    }
    QStringList items;
    for (qsizetype k = 0; k < declared.size(); ++k) {
        Declarator& d = declared[k];
        // An untyped name takes the type of the nearest typed one after it: in "a, b As Integer, c
        // As String" a and b start as 0 and c as "". The array mark is not copied.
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
    // "var" lets a name be declared again in the same function, which "let" would reject; declare
    // accepts repeats too.
    return items.isEmpty() ? QString() : QLatin1String("var ") + items.join(QLatin1String(", ")) + QLatin1Char(';');
}

// op must be at least 1. JavaScript cannot assign to a call, so a target ending in ")" becomes one
// itself: "T(A) += R" gives "__setItem(T, [A], __item(T, A) + (R));".
QString Translator::assignment(const Tokens& tokens, qsizetype op)
{
    const qsizetype n = tokens.size();
    const QString& opText = tokens[op].text;
    const QString rhs = expression(tokens, op + 1, n);
    if (isOperator(tokens[op - 1], QLatin1StringView(")"))) {
        qsizetype open = -1;
        int depth = 0;
        // Walks back to the partner of the last bracket, so "m(1)(2) = x" has "m(1)" as target and
        // 2 as argument.
        for (qsizetype k = op - 1; k >= 0 && open < 0; --k) {
            if (isOperator(tokens[k], QLatin1StringView(")")))
                ++depth;
            else if (isOperator(tokens[k], QLatin1StringView("(")) && --depth == 0)
                open = k;
        }
        if (open >= 1) {
            qsizetype targetEnd = open;
            // "d.Item(k)" is the same store as "d(k)", so the target ends before the dot.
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
    // VB ignores case, so names are keyed in lower case; the first spelling declared is the one
    // later lookups return.
    const QString lower = name.toLower();
    if (vars.contains(lower))
        return;
    // Reserved words are compared as written, since JavaScript tells case apart: "class" becomes
    // "class_" while "Class" stays.
    vars.insert(lower, reservedWords().contains(name) ? name + QLatin1Char('_') : name);
}

// Expects the name in lower case and gives an empty string for one that was not declared.
QString Translator::jsName(const QString& lowerName) const { return vars.value(lowerName); }

QString Translator::newLabel() { return QLatin1String("__L") + QString::number(++counter); }

void Translator::pushBlock(BlockEntry entry) { blocks.append(std::move(entry)); }

// An empty stack gives a default entry, because takeLast must not be called on an empty list.
BlockEntry Translator::popBlock() { return blocks.isEmpty() ? BlockEntry{} : blocks.takeLast(); }

// Searches from the innermost block outward and stops at a "sub" entry, because a JavaScript jump
// cannot leave the function it stands in.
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

// Does not stop at a "sub" entry, unlike loopLabel. The pointer reaches into blocks, so use it
// before pushBlock or popBlock changes the list; null means no such block.
BlockEntry* Translator::innermost(QLatin1StringView kind)
{
    for (qsizetype i = blocks.size() - 1; i >= 0; --i)
        if (blocks[i].kind == kind)
            return &blocks[i];
    return nullptr;
}

}  // namespace kvn::vb
