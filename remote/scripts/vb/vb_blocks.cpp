// The blocks of the VB.NET translator: If, the loops with their labels and
// bounds, Select Case, Try with its phases and procedures, each opened and
// closed by its own lines as JavaScript braces.
#include "remote/scripts/vb/vb_translator.h"

namespace kvn::vb {

QString Translator::ifLine(const Tokens& tokens)
{
    const qsizetype then = findTopLevel(tokens, 0, tokens.size(), Sought::Then);
    pushBlock({QStringLiteral("if"), {}, 0, 0});
    return QLatin1String("if (") + expression(tokens, 1, then < 0 ? tokens.size() : then) + QLatin1String(") {");
}

// ElseIf (the condition from token 1) or Else If (from token 2).
QString Translator::elseIfLine(const Tokens& tokens, qsizetype s)
{
    const qsizetype n = tokens.size();
    const qsizetype then = findTopLevel(tokens, s, n, Sought::Then);
    QString out = QLatin1String("} else if (") + expression(tokens, s, then < 0 ? n : then) + QLatin1String(") {");
    if (then > 0 && then + 1 < n)
        out += QLatin1Char(' ') + statements(tokens.mid(then + 1));
    return out;
}

QString Translator::elseLine(const Tokens& tokens, const QString& kind)
{
    if (kind == QLatin1String("if"))
        return elseIfLine(tokens, 2);
    return tokens.size() < 2 ? QStringLiteral("} else {") : QLatin1String("} else { ") + statements(tokens.mid(1));
}

QString Translator::closeLoop()
{
    popBlock();
    return QStringLiteral("}");
}

QString Translator::whileLoop(const Tokens& tokens)
{
    const QString label = newLabel();
    pushBlock({QStringLiteral("while"), label, 0, 0});
    return label + QLatin1String(": while (") + expression(tokens, 1, tokens.size()) + QLatin1String(") { Sleep(0);");
}

QString Translator::exitLine(const QString& kind)
{
    if (kind == QLatin1String("sub") || kind == QLatin1String("function"))
        return QStringLiteral("return;");
    if (kind == QLatin1String("for") || kind == QLatin1String("do") || kind == QLatin1String("while"))
        return QLatin1String("break") + loopLabel(kind) + QLatin1Char(';');
    return QStringLiteral(";");
}

QString Translator::tryLine()
{
    pushBlock({QStringLiteral("try"), {}, ++counter, 0});
    return QStringLiteral("try {");
}

QString Translator::usingBlock(const Tokens& tokens)
{
    const QString declared = declaration(tokens, 1);
    pushBlock({QStringLiteral("using"), {}, 0, 0});
    return QLatin1String("{ ") + declared;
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

}  // namespace kvn::vb
