#pragma once
// The document model of one slide as painting needs it: the slide with its
// layout, master and theme, the colour map, the theme's colours, fonts and
// format scheme, and the inheritance of placeholders from slide to layout to
// master. Built before a slide is painted and destroyed right after; it
// points into its package's cache and never outlives the package. The
// thread of its package.
#include "sources/presentation/pptx/package.h"

#include <QColor>
#include <QSize>
#include <QSizeF>
#include <deque>
#include <map>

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
};

}  // namespace kvn::pptx
