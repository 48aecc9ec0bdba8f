#pragma once
// One translation of a VB.NET script: the names declared so far, the
// procedures of the script, the blocks open at the current line and the
// counter that numbers labels, bounds, Selects and Trys. Lines are in
// vb_lines.cpp, statements in vb_statements.cpp, blocks in vb_blocks.cpp
// and expressions in vb_expression.cpp. One Translator per translation;
// the tables it reads are shared and only read.
#include "remote/scripts/vb/vb_tokens.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kvn::vb {

// An open block: "if", "for", "while", "do", "select", "try", "sub" or
// "using"; a loop's label, a For's bound number or a Select's or Try's
// number; a Try's phase (0 Try, 1 Catch seen, 2 Finally seen) or a Do's
// (1 when the Do line carried the condition).
struct BlockEntry {
    QString kind;
    QString label;
    int number = 0;
    int phase = 0;
};

// One declared name of a Dim, Const or Using.
struct Declarator {
    QString name;
    QString init;  // may hold U+0001, the type's default still to come
    QString type;
    bool isArray = false;
    bool typed = false;
};

// What findTopLevel looks for.
enum class Sought { Then, Else, In, To, Step, Equals, Assignment };
qsizetype findTopLevel(const Tokens& tokens, qsizetype a, qsizetype b, Sought what);
bool continuesLine(const Tokens& tokens);
// A statement that throws `message` when its line runs.
QString errorStatement(QLatin1StringView message);
QString compoundValue(const QString& op, const QString& rhs, const QString& current);

class Translator {
public:
    QString program(const QString& text);
    QString line(const Tokens& tokens);
    QString statements(const Tokens& tokens);
    QString statement(const Tokens& tokens);
    QString declaration(const Tokens& tokens, qsizetype first);
    QString parameters(const Tokens& tokens, qsizetype a, qsizetype b);
    void declare(const QString& name);
    QString jsName(const QString& lowerName) const;
    QString newLabel();
    void pushBlock(BlockEntry entry);
    BlockEntry popBlock();
    QString loopLabel(const QString& kind) const;

    QString expression(const Tokens& tokens, qsizetype start, qsizetype end);
    QString arguments(const Tokens& tokens, qsizetype start, qsizetype end, bool lastByRef);

    QHash<QString, QString> vars;
    QHash<QString, QString> procs;
    QList<BlockEntry> blocks;
    int counter = 0;

private:
    QString comparison(const Tokens& tokens, qsizetype start, qsizetype end);
    QString concatenation(const Tokens& tokens, qsizetype start, qsizetype end);
    QString operands(const Tokens& tokens, qsizetype start, qsizetype end);
    QString identifier(const QString& name) const;
    qsizetype newExpression(const Tokens& tokens, qsizetype start, qsizetype end, QString& out);
    QString interpolated(const QString& content);
    QString namedCall(const Tokens& tokens, const QString& lower, const QString& mapped, qsizetype open,
                      qsizetype close);

    QString ifLine(const Tokens& tokens);
    QString elseIfLine(const Tokens& tokens, qsizetype conditionStart);
    QString elseLine(const Tokens& tokens, const QString& kind);
    QString closeLoop();
    QString whileLoop(const Tokens& tokens);
    QString exitLine(const QString& kind);
    QString tryLine();
    QString usingBlock(const Tokens& tokens);
    QString forLoop(const Tokens& tokens);
    QString forEachLoop(const Tokens& tokens);
    QString doLoop(const Tokens& tokens, const QString& kind);
    QString loopEnd(const Tokens& tokens, const QString& kind);
    QString selectCase(const Tokens& tokens, const QString& kind);
    QString caseLine(const Tokens& tokens, const QString& kind);
    QString catchLine(const Tokens& tokens, const QString& kind);
    QString finallyLine();
    QString throwLine(const Tokens& tokens);
    QString procedure(const Tokens& tokens, const QString& kind);
    QString endLine(const QString& kind);
    QString assignment(const Tokens& tokens, qsizetype op);
    BlockEntry* innermost(QLatin1StringView kind);

    // Nesting of expression() calls on the current line; past the cap the
    // line becomes an error statement instead of overflowing the stack.
    int depth_ = 0;
    bool tooDeep_ = false;
};

}  // namespace kvn::vb
