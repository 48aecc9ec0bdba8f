#pragma once
// The records of the text painter: what a text body inherits (list styles,
// body properties, default colour), the merged properties of a paragraph and
// of a run, and one laid-out paragraph. Pure values; any thread.
#include <QColor>
#include <QFont>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <vector>

namespace kvn::pptx {

struct Node;

struct TextStyle {
    std::vector<const Node*> listStyles;  // "lvl1pPr".."lvl9pPr" holders, lowest precedence first
    const Node* ownListStyle = nullptr;   // the body's own "lstStyle"
    std::vector<const Node*> bodyProps;   // "bodyPr" elements, lowest precedence first; null skipped
    std::optional<QColor> textColour;
    std::optional<bool> bold;
};

struct Spacing {
    bool percent = true;
    double value = 100;  // percent, or points
};

struct RunProps {
    std::optional<double> size;  // points
    std::optional<bool> bold, italic, underline, strike;
    std::optional<QColor> colour;
    QString typeface;
    std::optional<double> baseline;  // percent; positive raises
    bool allCaps = false;
};

enum class BulletKind { Unset = 0, None = 1, Char = 2, AutoNumber = 3 };

struct ParagraphProps {
    QString alignment;
    std::optional<double> marginLeft, indent;  // EMU
    std::optional<Spacing> lineSpacing, spaceBefore, spaceAfter;
    BulletKind bullet = BulletKind::Unset;
    QString bulletChar, bulletFont, numberType;
    int numberStart = 1;
    std::optional<QColor> bulletColour;
    std::optional<double> bulletSize;  // fraction of the text size
    RunProps defaults;
};

struct LaidParagraph {
    std::unique_ptr<QTextLayout> layout;
    double height = 0, spaceBefore = 0, spaceAfter = 0;  // pixels
    QString bulletText;
    QFont bulletFont;
    QColor bulletColour;
    double bulletX = 0, firstBaseline = 0;  // pixels, from the paragraph's left and top
};

// Automatic numbers reach at most this; a larger "startAt" is clamped.
inline constexpr int kMaxAutoNumber = 32767;

// The spacing of an "lnSpc", "spcBef" or "spcAft" element.
Spacing readSpacing(const Node& element);
// A symbol-font bullet character as a Unicode one; others unchanged.
QString symbolBullet(const QString& character, const QString& font);
// "arabicPeriod" 3 -> "3.", "alphaLcParenR" 28 -> "b)", "romanUcPeriod" 4 -> "IV.".
QString autoNumberText(const QString& type, int number);

}  // namespace kvn::pptx
