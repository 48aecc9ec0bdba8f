#pragma once
// The small visual kit the Title Designer and the Title Editor share: the
// vector tool icons, the colour swatch button, the colour text title
// documents store, the list-row picker of the font dialog and the editor's
// spelling highlighter. GUI thread.
#include <QColor>
#include <QIcon>
#include <QPushButton>
#include <QString>
#include <QSyntaxHighlighter>
#include <functional>
#include <utility>
#include <vector>

class QListWidget;
class QTextDocument;

namespace kvn {

// "#RRGGBB" in upper case, with two more digits when the alpha is below 255.
QString colourText(const QColor& colour);

namespace titles {

// One of the title windows' icons drawn at twice `size` (device pixel ratio
// 2); an unknown name gives a transparent icon of that size.
QIcon toolIcon(const QString& name, const QColor& colour, int size);

// A colour over a checkerboard; a click opens the colour dialog.
class Swatch : public QPushButton {
public:
    Swatch(QWidget* parent, int width, int height);
    ~Swatch() override;

    QColor color() const { return colour_; }
    // Repaints when the colour differs; never calls `onChange`.
    void setColor(const QColor& colour);

    // Called after every accepted pick, also when the colour stayed the same.
    std::function<void(const QColor&)> onChange;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void pick();
    QColor colour_ = Qt::white;
};

// Makes the row whose text or user data equals `value` current, or clears
// the selection; the list's signals stay blocked meanwhile.
void selectListEntry(QListWidget* list, const QString& value);

}  // namespace titles

// (start, length) in UTF-16 code units of one block.
using MisspelledRange = std::pair<int, int>;
// No spell checker is available here: always empty.
std::vector<MisspelledRange> misspelledRanges(const QString& text);

class SpellHighlighter : public QSyntaxHighlighter {
public:
    explicit SpellHighlighter(QTextDocument* document);
    ~SpellHighlighter() override;
    bool enabled = false;

protected:
    void highlightBlock(const QString& text) override;
};

}  // namespace kvn
