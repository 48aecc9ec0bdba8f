#pragma once
// The document model of one slide as painting needs it: the slide with its
// layout, master and theme, the colour map, the theme's colours, fonts and
// format scheme, and the inheritance of placeholders from slide to layout to
// master. Built before a slide is painted and destroyed right after; it
// points into its package's cache and never outlives the package. The
// thread of its package.
#include "sources/presentation/pptx/package.h"

#include "sources/presentation/pptx/fills.h"
#include "sources/presentation/pptx/table_style.h"
#include "sources/presentation/pptx/text_style.h"

#include <QColor>
#include <QPainterPath>
#include <QSize>
#include <QSizeF>
#include <QTransform>
#include <deque>
#include <map>

class QPainter;

namespace kvn::pptx {

// What a placeholder inherits from.
struct PlaceholderRef {
    const Node* layoutShape = nullptr;  // the layout's "sp" or "pic" it follows
    const Node* masterShape = nullptr;  // the master's
    QString type;                       // the type the master shape was looked up by
};

enum class PlaceholderMatch { ByIdx, ByType };

// The "ph" marker of a shape ("sp", "pic", "cxnSp", "graphicFrame"), or null.
const Node* placeholderOf(const Node& shape);
// The first placeholder shape of a tree (groups searched depth first).
const Node* findPlaceholder(const Node& tree, const QString& type, const QString& idx, PlaceholderMatch match);

struct SlideContext {
    SlideContext(Package& package, const Part& presentation, const Part& slide, int slideNumber, QSizeF slideSize,
                 QSize pictureSize);

    Package& package;
    const Part& presentation;
    const Part& slide;
    const Part* layout = nullptr;
    const Part* master = nullptr;
    const Part* tableStyles = nullptr;
    const Part* theme = nullptr;
    int slideNumber = 0;     // 1-based in the presentation's slide list
    QSizeF slideSize;        // EMU
    QSize pictureSize;       // pixels
    double scale = 1;        // pixels per EMU
    std::map<QString, QColor> themeColours;  // "dk1", "accent1", ...
    std::map<QString, QString> colourMap;    // "bg1" -> "lt1", ...
    QString majorFont = QStringLiteral("Arial");
    QString minorFont = QStringLiteral("Arial");
    const Node* formatScheme = nullptr;
    std::deque<Node> nodeStore;  // elements made while painting; never moved

    void loadTheme(const Node& themeRoot);
    // The layout and master shapes a placeholder of `holder` inherits from.
    PlaceholderRef resolvePlaceholder(const Node* ph, const Part& holder) const;

    // Colours, fills and outlines (colours.cpp, fills.cpp, lines.cpp). An
    // unset `placeholder` is what "phClr" stands for without a style reference.
    QColor colour(const Node& element, const QColor& placeholder) const;
    QColor schemeColour(const QString& name) const;
    // The first non-unset colour among the children of `parent` (null: unset).
    QColor firstColour(const Node* parent, const QColor& placeholder) const;
    Fill fill(const Node* properties, const Part& holder, const QColor& placeholder);
    Fill parseFill(const Node& element, const Part& holder, const QColor& placeholder);
    Fill styleFill(const QString& list, int index, const QColor& placeholder, const Part& holder);
    void paintFill(QPainter& painter, const QPainterPath& path, const QRectF& bounds, const Fill& fill) const;
    LineStyle lineStyle(const Node* properties, const Node* style, const Node* layoutProperties) const;
    void strokeOutline(QPainter& painter, const QPainterPath& path, const QRectF& bounds, const LineStyle& line) const;
    void drawArrowHead(QPainter& painter, QPointF tip, QPointF from, const LineStyle& line) const;

    // Geometry (geometry.cpp): the shape's path in its pixel rectangle.
    QPainterPath geometryPath(const Node* properties, const QRectF& rect) const;

    // Painting (slide_renderer.cpp).
    void renderSlide(QPainter& painter);
    void drawBackground(QPainter& painter, const QRectF& rect);
    void drawShapeTree(QPainter& painter, const Node& tree, const Part& holder, const QTransform& transform,
                       bool templateMode, int depth = 0);
    void drawGroup(QPainter& painter, const Node& group, const Part& holder, const QTransform& transform,
                   bool templateMode, int depth);
    void drawShape(QPainter& painter, const Node& shape, const Part& holder, const QTransform& transform);
    void drawPicture(QPainter& painter, const Node& picture, const Part& holder, const QTransform& transform);
    void drawGraphicFrame(QPainter& painter, const Node& frame, const Part& holder, const QTransform& transform,
                          int depth);
    // The "xfrm" rectangle through the transform; null without "off" or "ext".
    QRectF shapeRect(const Node* xfrm, const QTransform& transform) const;

    // Text (text_props.cpp, text_layout.cpp). layoutText returns the height the
    // body needs, insets included, and paints it only with a painter.
    TextStyle shapeTextStyle(const Node& shape, const PlaceholderRef& ref) const;
    double layoutText(QPainter* painter, const Node* txBody, const QRectF& rect, const TextStyle& style);
    void readParagraphProps(ParagraphProps& props, const Node* element) const;
    void readRunProps(RunProps& props, const Node* element) const;
    QString resolveTypeface(const QString& typeface) const;
    QFont runFont(const RunProps& props, double fontScale) const;

    // Tables (tables.cpp): the table's top-left corner at the rectangle's.
    void drawTable(QPainter& painter, const Node& table, const Part& holder, const QRectF& rect);
    const Node* findTableStyle(const QString& id) const;
    void applyTableStylePart(CellStyle& style, const Node* part, const Part& holder);
    TextStyle cellTextStyle(const Node& cell, const CellStyle& style);
};

}  // namespace kvn::pptx
