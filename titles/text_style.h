#pragma once
// Colours, weights, fonts and line wrapping of title text.
#include "titles/draw_ctx.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <string>

class QFontMetricsF;

namespace kvn::titles {

// A field's font as drawn: its overrides over the style, scaled.
struct TextFont {
    QFont font;
    double pixelSize = 1;
    QColor colour;
    double lineSpacing = 1;
    bool underline = false;
    bool strikethrough = false;
};

// "rgb(…)", "rgba(…)", "transparent", "#RRGGBBAA", "#AARRGGBB" is not taken:
// eight hex digits are alpha last; else the toolkit's names and hex forms.
QColor parseColour(const std::string& text, const QColor& fallback);
// "bold", "normal", "light" (and kin) or a leading number above 0.
int fontWeight(const std::string& text, int fallback);
TextFont buildFont(const DrawCtx& ctx, const std::string& fieldName, const TitleTextDefaults& style, double scale);
// Greedy word wrap at single spaces; a word wider than the maximum stands alone.
QStringList wrapLines(const QStringList& lines, const QFontMetricsF& metrics, double maxWidth);
// Lines of a text split at "\n" or "\r\n".
QStringList splitLines(const QString& text);

}  // namespace kvn::titles
