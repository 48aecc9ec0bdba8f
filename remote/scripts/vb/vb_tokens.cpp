/*
 * Cuts a source line into tokens and provides the helpers that search, split and print them.
 * tokenize goes from left to right, and where "&" or "." could mean two things it looks at the
 * token before, through afterValue. Strings lose their quotes and numbers their suffixes here, so
 * later steps see only content; jsString puts quotes and escapes back for the output. The range
 * helpers take half-open index ranges and count round and curly brackets together, which keeps
 * nested commas and colons out of a split.
 */
#include "remote/scripts/vb/vb_tokens.h"

#include "remote/scripts/vb/vb_tables.h"

#include <algorithm>

namespace kvn::vb {

namespace {

// Straight and curly quotes are interchangeable, so a string opened with one kind may be closed
// with another.
bool isQuote(QChar c) { return c == QChar(0x22) || c == QChar(0x201C) || c == QChar(0x201D); }
bool isCommentStart(QChar c) { return c == QLatin1Char('\'') || c == QChar(0x2018) || c == QChar(0x2019); }
bool isWordChar(QChar c) { return c.isLetter() || c.isDigit() || c == QLatin1Char('_'); }
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}
// QChar::isDigit also accepts digits of other scripts, which a JavaScript number cannot contain.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A string from the character after its opening quote; a doubled quote is
// one quotation mark, the line's end closes it too. Returns the position
// after the closing quote.
qsizetype readString(const QString& line, qsizetype pos, QString& content)
{
    const qsizetype n = line.size();
    while (pos < n) {
        if (isQuote(line[pos])) {
            if (pos + 1 < n && isQuote(line[pos + 1])) {
                // Whatever kind of quotes was doubled, one straight quote is stored: "a""b" reads
                // as a"b.
                content += QChar(0x22);
                pos += 2;
                continue;
            }
            return pos + 1;
        }
        content += line[pos++];
    }
    return pos;
}

// A decimal number as written, its type-suffix letters skipped.
qsizetype readNumber(const QString& line, qsizetype pos, QString& text)
{
    const qsizetype n = line.size();
    const qsizetype begin = pos;
    while (pos < n && isAsciiDigit(line[pos]))
        ++pos;
    // The point belongs to the number only if a digit follows, so in "5.ToString" it stays an
    // operator for member access.
    if (pos + 1 < n && line[pos] == QLatin1Char('.') && isAsciiDigit(line[pos + 1])) {
        ++pos;
        while (pos < n && isAsciiDigit(line[pos]))
            ++pos;
    }
    // An "e" counts as an exponent only with a digit after it or after its sign; otherwise pos
    // stays put and the letter is skipped as a suffix.
    if (pos + 1 < n && (line[pos] == QLatin1Char('e') || line[pos] == QLatin1Char('E'))) {
        qsizetype digits = pos + 1;
        if (line[digits] == QLatin1Char('+') || line[digits] == QLatin1Char('-'))
            ++digits;
        if (digits < n && isAsciiDigit(line[digits])) {
            pos = digits;
            while (pos < n && isAsciiDigit(line[pos]))
                ++pos;
        }
    }
    // The text is taken before the suffix is skipped, so "5L" yields "5".
    text = line.mid(begin, pos - begin);
    while (pos < n && line[pos].isLetter())
        ++pos;
    return pos;
}

// Any token but an operator counts as a value, as does a closing bracket. After one, "&" joins and
// "." selects a member: "x = &HFF" holds a hex number, "s &Hello" does not.
bool afterValue(const Tokens& tokens)
{
    if (tokens.isEmpty())
        return false;
    const Token& last = tokens.last();
    return last.kind != TokenKind::Operator || last.text == QLatin1String(")") || last.text == QLatin1String("}");
}

}  // namespace

Tokens tokenize(const QString& line)
{
    Tokens tokens;
    const qsizetype n = line.size();
    qsizetype pos = 0;
    while (pos < n) {
        const QChar c = line[pos];
        if (c.isSpace()) {
            ++pos;
            continue;
        }
        // An apostrophe inside a string does not get here, because readString has already consumed
        // the whole string.
        if (isCommentStart(c))
            break;
        const bool interpolated = c == QLatin1Char('$') && pos + 1 < n && isQuote(line[pos + 1]);
        if (interpolated || isQuote(c)) {
            Token token{interpolated ? TokenKind::Interpolated : TokenKind::String, {}};
            pos = readString(line, pos + (interpolated ? 2 : 1), token.text);
            // A "c" right after a closed plain string makes it a character literal.
            if (!interpolated && pos < n && (line[pos] == QLatin1Char('c') || line[pos] == QLatin1Char('C')) &&
                (pos + 1 == n || !isWordChar(line[pos + 1])))
                ++pos;
            tokens.append(std::move(token));
            continue;
        }
        const bool value = afterValue(tokens);
        if (c == QLatin1Char('&') && !value && pos + 2 < n &&
            (line[pos + 1] == QLatin1Char('H') || line[pos + 1] == QLatin1Char('h'))) {
            qsizetype end = pos + 2;
            while (end < n && isHexDigit(line[end]))
                ++end;
            // Without a hex digit after "&H" nothing is consumed, and "&" becomes an ordinary
            // operator below.
            if (end > pos + 2) {
                tokens.append({TokenKind::Number, QLatin1String("0x") + line.mid(pos + 2, end - pos - 2)});
                while (end < n && isWordChar(line[end]))
                    ++end;
                pos = end;
                continue;
            }
        }
        // A leading point starts a number only where no value precedes it, as in "x = .5".
        if (isAsciiDigit(c) || (c == QLatin1Char('.') && !value && pos + 1 < n && isAsciiDigit(line[pos + 1]))) {
            Token token{TokenKind::Number, {}};
            pos = readNumber(line, pos, token.text);
            tokens.append(std::move(token));
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype begin = pos;
            while (pos < n && isWordChar(line[pos]))
                ++pos;
            tokens.append({TokenKind::Identifier, line.mid(begin, pos - begin)});
            continue;
        }
        // Pairs are tried first, so "<=" is one token. An unknown character becomes a
        // one-character operator, so tokenize does not fail on it and pos still moves on.
        qsizetype length = 1;
        if (pos + 1 < n) {
            const QStringView pair = QStringView(line).mid(pos, 2);
            for (const QString& op : twoCharOperators())
                if (pair == op) {
                    length = 2;
                    break;
                }
        }
        tokens.append({TokenKind::Operator, line.mid(pos, length)});
        pos += length;
    }
    return tokens;
}

bool isWord(const Token& token) { return token.kind == TokenKind::Identifier; }

bool isWord(const Token& token, QLatin1StringView word)
{
    return token.kind == TokenKind::Identifier && token.text.compare(word, Qt::CaseInsensitive) == 0;
}

bool isOperator(const Token& token, QLatin1StringView text)
{
    return token.kind == TokenKind::Operator && token.text == text;
}

bool isOpener(const Token& token)
{
    return token.kind == TokenKind::Operator && (token.text == QLatin1String("(") || token.text == QLatin1String("{"));
}

bool isCloser(const Token& token)
{
    return token.kind == TokenKind::Operator && (token.text == QLatin1String(")") || token.text == QLatin1String("}"));
}

// open must be the index of an opening bracket. If its partner is missing, end is returned, so the
// result can equal end and must be checked before it is used as an index.
qsizetype closingBracket(const Tokens& tokens, qsizetype open, qsizetype end)
{
    int depth = 0;
    for (qsizetype i = open; i < end; ++i) {
        if (isOpener(tokens[i])) {
            ++depth;
        } else if (isCloser(tokens[i])) {
            if (depth == 1)
                return i;
            --depth;
        }
    }
    return end;
}

// At least one range comes back, and ranges may be empty, which callers have to test for. The
// eight tokens of "a, f(b, c)" split at "," into {0, 1} and {2, 8}.
QList<std::pair<qsizetype, qsizetype>> splitTopLevel(const Tokens& tokens, qsizetype start, qsizetype end,
                                                      QLatin1StringView separator)
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    int depth = 0;
    qsizetype from = start;
    for (qsizetype i = start; i < end; ++i) {
        const Token& token = tokens[i];
        if (isOpener(token))
            ++depth;
        else if (isCloser(token))
            --depth;
        else if (depth == 0 && isOperator(token, separator)) {
            ranges.append({from, i});
            from = i + 1;
        }
    }
    ranges.append({from, std::max(from, end)});
    return ranges;
}

// Keeps the last word of a dotted name and stops at the first other token:
// "System.Collections.Generic.List(Of String)" gives "list". Without a leading name the result is
// empty.
QString typeName(const Tokens& tokens, qsizetype start, qsizetype end)
{
    QString name;
    for (qsizetype i = start; i < end; ++i) {
        if (isWord(tokens[i]))
            name = tokens[i].text.toLower();
        else if (!isOperator(tokens[i], QLatin1String(".")))
            break;
    }
    return name;
}

// A name that is not in the table comes back as written.
QString canonicalName(const QString& name) { return canonicalNames().value(name.toLower(), name); }

QString jsString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QChar(0x22);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x09: out += QLatin1String("\\t"); break;
        case 0x0A: out += QLatin1String("\\n"); break;
        case 0x0D: out += QLatin1String("\\r"); break;
        case 0x22: out += QLatin1String("\\\""); break;
        case 0x5C: out += QLatin1String("\\\\"); break;
        // Some JavaScript engines take U+2028 and U+2029 as line ends, which would break the
        // literal.
        case 0x2028: out += QLatin1String("\\u2028"); break;
        case 0x2029: out += QLatin1String("\\u2029"); break;
        default: out += c;
        }
    }
    out += QChar(0x22);
    return out;
}

}  // namespace kvn::vb
