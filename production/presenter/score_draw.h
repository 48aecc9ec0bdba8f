#pragma once
// The scoreboard drawing kit the three layouts share: the look of one
// picture, colours, the font rule and text fitting, the panel shadow, the
// title tab, the animated score box, the extras row, the serve ball, the
// possession arrow and team logos. Everything draws in the layouts'
// reference units (a picture 1080 units high). Any thread: the render
// workers of every scoreboard draw with it; the logo cache has its own
// mutex.
#include "production/presenter/score_model.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace kvn::presenter {

// The per-picture readings the layouts draw besides the parameters.
struct ScoreAnim {
    struct Side {
        QString previousText;  // the score text before its last change
        double sinceChangeMs = 1e9;
    };
    double clockMs = 0;
    double shotMs = 0;
    Side home;
    Side away;
};

struct Look {
    Look(const ScoreParams& params, const ScoreAnim& anim);

    const ScoreParams& params;
    const ScoreAnim& anim;
    const SportPreset& preset;
    QColor accent;
    QColor onAccent;
    QColor panel;
    QColor panel2;
    QColor textMain{0xFF, 0xFF, 0xFF};
    QColor textDim{0xA3, 0xAC, 0xB6};
    QColor scoreBg{0xF3, 0xF4, 0xF6};
    QColor scoreText{0x10, 0x14, 0x18};
    // The device rectangle in reference units: what lies outside is not drawn.
    QRectF visible;

    QColor teamColour(bool home) const;
    QColor teamTextColour(bool home) const;
    const Team& team(bool home) const { return home ? params.home : params.away; }
    bool possession(bool home) const { return params.possession == (home ? "Home" : "Away"); }
};

struct ExtraItem {
    QString label;
    QString value;
    int count = -1;  // -1: the value as text; else filled dots
    int maximum = 0;
    bool badge = false;
};

// The colour a text names (#hex, SVG names, "transparent"); else `fallback`.
QColor colorOr(const std::string& text, const QColor& fallback);
// Lightness above 0.62 reads as a light colour.
bool isLight(const QColor& colour);
QFont scoreFont(const Look& look, double pixelSize, int weight, bool condensed);
// Shrunk (never below 4 px) until `text` fits `width`; unchanged for width <= 0.
QFont fitFont(const QFont& font, const QString& text, double width);
double advance(const QFont& font, const QString& text);

void drawShadow(QPainter& painter, const QRectF& rect, double radius);
void drawTitleTab(QPainter& painter, const Look& look, double x, double y, double maximumWidth, bool centred);
void drawScoreBox(QPainter& painter, const Look& look, const QRectF& rect, const QString& text,
                  const ScoreAnim::Side& side, const QColor& box, const QColor& textColour, double pixelSize,
                  double radius);
// The side's name (or short name first), the other when it is empty, in upper case.
QString teamName(const Team& team, bool shortFirst);
// A vertical gradient of `colour` made lighter at the top and darker at the bottom.
void fillVertical(QPainter& painter, const QRectF& rect, const QColor& colour, int lighter, int darker);
// A single line of text in `rect` with the given alignment.
void drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& pen,
              int alignment);

std::vector<ExtraItem> extrasFor(const Look& look, bool home, bool withSets);
double extraWidth(const Look& look, const ExtraItem& item, double unit);
double extrasWidth(const Look& look, const std::vector<ExtraItem>& items, double unit);
void drawExtras(QPainter& painter, const Look& look, const QRectF& rect, const std::vector<ExtraItem>& items,
                double unit, bool rightAligned);
// Dots an extras item draws at most, whatever the allowance says.
inline constexpr int kMaxDots = 12;

void drawServeBall(QPainter& painter, const QPointF& centre, double radius);
void drawPossessionArrow(QPainter& painter, const QPointF& centre, double size, bool pointingLeft,
                         const QColor& colour);

// The logo of `path`, decoded once per file version and at most 512 px on
// each side; null for an empty path, a missing or unreadable file, or a
// picture past the logos' budget (4096 x 4096, sources/picture_budget.h).
QImage loadLogo(const std::string& path);
void drawLogo(QPainter& painter, const QRectF& rect, const QImage& image);
inline constexpr long long kLogoBudgetBytes = 4096LL * 4096LL * 4;

// The colour of a shot clock reading.
QColor shotColour(double shotMs);
// The colour of a game clock reading.
QColor clockColour(const Look& look, double clockMs);

// One stat column of each side of the bar, between the name and the score.
struct BarColumn {
    QString label;
    std::function<QString(const Team&)> value;
};
// Sets (or maps) when the sport plays them, then games for tennis.
std::vector<BarColumn> barColumns(const Look& look);

// The layouts, with the painter at their origins (score_bug.cpp,
// score_bar.cpp, score_full.cpp).
void drawBug(QPainter& painter, const Look& look);
void drawSetsBug(QPainter& painter, const Look& look);
void drawBar(QPainter& painter, const Look& look);
void drawFull(QPainter& painter, const Look& look);

}  // namespace kvn::presenter
