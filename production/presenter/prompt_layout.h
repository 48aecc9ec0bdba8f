#pragma once
// A script laid out for one parameter set and frame size: its display lines
// with their kinds, the sections and the paragraph spans. A layout is
// immutable once built and shared between the GUI thread and the render
// worker through a shared pointer; a process-wide cache keeps the six last
// built. Any thread.
#include "production/presenter/prompt_model.h"

#include <QFont>
#include <QSize>
#include <QString>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kvn::presenter {

struct PLine {
    QString text;
    ParagraphKind kind = ParagraphKind::Body;
    int paragraph = 0;  // the script line it came from; -1 for the end marker's two lines
};

struct ParagraphSpan {
    int first = 0;  // its first display line
    int count = 0;  // display lines it took
};

struct PLayout {
    std::vector<PLine> lines;
    std::vector<int> sectionStarts;  // first display line of each heading
    std::vector<QString> sectionNames;
    std::vector<ParagraphSpan> paragraphs;  // one per script line
    double lineHeight = 0;  // pixels from one line to the next
    double ascent = 0;      // of the body font
    double scale = 1;       // frame height / 1080
    int width = 0;
    int height = 0;
    int textWidth = 0;
    int margin = 0;  // left edge of the text column
    int maxLine = 0;  // the last scroll position
    std::string key;
};

// Font sizes are used within these (a preset may hold anything).
inline constexpr double kMinFontSize = 12;
inline constexpr double kMaxFontSize = 400;

// `value`, or `fallback` when it is not finite (a preset may hold anything).
inline double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// `size` clamped to kMinFontSize .. kMaxFontSize (72 when not finite).
double usableSize(const PrompterParams& params);
// The family of `font` (Arial when empty) at `pixels` rounded (at least 4),
// weight 700 when bold or `forceBold`.
QFont prompterFont(const PrompterParams& params, double pixels, bool forceBold);
// What the layout depends on: the text's hash and length, font, size, bold,
// spacing, margin, upper case, end marker and frame size.
std::string layoutKey(const PrompterParams& params, QSize frame);
// Builds without the cache.
std::shared_ptr<const PLayout> buildLayout(const PrompterParams& params, QSize frame);
// The cached layout of `params` at `frame`.
std::shared_ptr<const PLayout> prompterLayout(const PrompterParams& params, QSize frame);

}  // namespace kvn::presenter
