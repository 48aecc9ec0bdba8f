// Bullet characters and automatic numbers of text paragraphs.
#include "sources/presentation/pptx/node.h"
#include "sources/presentation/pptx/shape_helpers.h"
#include "sources/presentation/pptx/text_style.h"

#include <algorithm>
#include <cmath>

namespace kvn::pptx {

namespace {

// Symbol-font code points and the Unicode characters that look like them.
const struct {
    char16_t from, to;
} kSymbolBullets[] = {
    {0x00A7, 0x25AA}, {0x00D8, 0x27A2}, {0x00FC, 0x2713}, {u'q', 0x2751}, {u'v', 0x2756}, {u'n', 0x25A0},
    {u'l', 0x25CF},   {u'o', 0x25A1},   {0x00DC, 0x2794}, {0x00E0, 0x2192}, {0x00B7, 0x2022},
};

}  // namespace

// A percentage comes back in whole percent with the flag true, so val 90000 gives 90. Points are
// stored in hundredths, so val 1200 gives 12 with the flag false. spcPct wins when both children
// exist, and an element with neither yields a default Spacing.
Spacing readSpacing(const Node& element)
{
    if (const Node* pct = element.child(QStringLiteral("spcPct")))
        return {true, bounded(pct->number(QStringLiteral("val"), 100000) / 1000, 0, 10000)};
    if (const Node* pts = element.child(QStringLiteral("spcPts")))
        return {false, bounded(pts->number(QStringLiteral("val"), 0) / 100, 0, 4000)};
    return {};
}

// Text in an ordinary font passes through untouched. In a symbol font the character is a glyph
// code, so it is swapped for a lookalike, and an empty, longer or unlisted string becomes a round
// bullet.
QString symbolBullet(const QString& character, const QString& font)
{
    if (!font.contains(QLatin1String("Wingdings"), Qt::CaseInsensitive) &&
        !font.contains(QLatin1String("Symbol"), Qt::CaseInsensitive))
        return character;
    if (character.size() == 1)
        for (const auto& row : kSymbolBullets)
            if (character.at(0).unicode() == row.from)
                return QString(QChar(row.to));
    return QString(QChar(0x2022));
}

QString autoNumberText(const QString& type, int number)
{
    number = std::clamp(number, 0, kMaxAutoNumber);
    // Letter index 0..25: number 1 gives 0, "a". For number 0 the C++ remainder is -1, and adding
    // 26 before the second remainder keeps the index in range, at 25.
    const int r = ((number - 1) % 26 + 26) % 26;
    QString text;
    if (type.startsWith(QLatin1String("alphaLc")))
        text = QChar(u'a' + r);
    else if (type.startsWith(QLatin1String("alphaUc")))
        text = QChar(u'A' + r);
    else if (type.startsWith(QLatin1String("romanLc")))
        text = romanNumeral(number).toLower();
    else if (type.startsWith(QLatin1String("romanUc")))
        text = romanNumeral(number);
    else
        text = QString::number(number);
    // The type's ending picks the punctuation independently of its start: "alphaLcParenR" with 2
    // gives "b)". An unlisted ending leaves the bare number.
    if (type.endsWith(QLatin1String("ParenBoth")))
        return QLatin1Char('(') + text + QLatin1Char(')');
    if (type.endsWith(QLatin1String("ParenR")))
        return text + QLatin1Char(')');
    if (type.endsWith(QLatin1String("Period")))
        return text + QLatin1Char('.');
    return text;
}

}  // namespace kvn::pptx
