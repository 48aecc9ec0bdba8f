#pragma once
// The VB.NET translator's lexical layer: one source line to tokens, the
// bracket and separator searches over a token range, and string literals.
#include <QList>
#include <QString>

#include <utility>

namespace kvn::vb {

enum class TokenKind { Identifier = 0, Number = 1, String = 2, Interpolated = 3, Operator = 4 };

struct Token {
    TokenKind kind = TokenKind::Operator;
    // Identifier: as written; Number: JavaScript-ready; String: decoded;
    // Interpolated: raw content; Operator: its one or two characters.
    QString text;
};
using Tokens = QList<Token>;

// One line, its break removed; a comment ends the tokens.
Tokens tokenize(const QString& line);

bool isWord(const Token& token);
bool isWord(const Token& token, QLatin1StringView word);  // ignoring case
bool isOperator(const Token& token, QLatin1StringView text);
bool isOpener(const Token& token);
bool isCloser(const Token& token);

// The index of the bracket closing the one at `open`, else `end`.
qsizetype closingBracket(const Tokens& tokens, qsizetype open, qsizetype end);
// The ranges between depth-0 Operators equal to `separator`; never empty.
QList<std::pair<qsizetype, qsizetype>> splitTopLevel(const Tokens& tokens, qsizetype start, qsizetype end,
                                                      QLatin1StringView separator);
// The last identifier of a dotted type name, lower-cased.
QString typeName(const Tokens& tokens, qsizetype start, qsizetype end);

// The prelude's spelling of a built-in name, else the name as it is.
QString canonicalName(const QString& name);
// The text as a JavaScript double-quoted literal.
QString jsString(const QString& text);

}  // namespace kvn::vb
