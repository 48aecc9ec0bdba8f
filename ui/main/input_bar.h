#pragma once
// The input bar's colour squares: each stands for one input category. A
// press filters the input list to it (square 0: every input), a double click
// names the categories, and an input card dropped on it joins the category.
// The main window's refresh sets `selected` and `label`. GUI thread only.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

namespace kvn {

class Store;

class CategorySquare : public QWidget {
    Q_OBJECT
public:
    // Square `index` over `store`'s show.
    CategorySquare(int index, Store& store, QWidget* parent);

    bool selected = false;
    const int index;
    bool dropHover = false;
    // The operator's name when it is not the default one; empty otherwise.
    QString label;
    // The show the square filters and assigns.
    Store* const store;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The square's tool tip for the show's names.
QString categoryToolTip(const std::vector<std::string>& names, int index);
// What square `index` shows inside: the show's name when it differs from
// the default; nothing for square 0 or beyond the list.
QString categoryLabel(const std::vector<std::string>& names, int index);
// The text colour inside a square of that fill: black on light fills.
QColor categoryTextColour(const QColor& fill);
// The square's width for a label in that font: 22 without a label, else the
// text's advance + 12 within 22 to 140.
int categorySquareWidth(const QString& label, const QFont& font);

}  // namespace kvn
