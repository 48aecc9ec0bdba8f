#pragma once
// The grid of the Button Deck's current page: clicks press buttons, edit
// mode opens the editor on a click and swaps buttons by dragging, a right
// click offers the button's menu. It repaints on deck changes, on press
// flashes and when its visual key (tally, lit, live labels) changes, looked
// at every 100 ms. GUI thread.
#include <QPoint>
#include <QRectF>
#include <QWidget>

#include <string>

class QTimer;

namespace kvn {

class Deck;

class DeckGrid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int flashIndex READ flashButton)
    Q_PROPERTY(bool dragging READ isDragging)

public:
    DeckGrid(Deck& deck, QWidget* parent);
    ~DeckGrid() override;

    void setEditMode(bool on);
    bool editing() const { return editMode_; }
    // Button i's cell, 0-based, row by row on the current page.
    QRectF cellRect(int index) const;
    // The first button whose cell holds `point`, or -1.
    int hitTest(QPointF point) const;
    int flashButton() const { return flashIndex_; }
    bool isDragging() const { return dragging_; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void flash(int page, int index);
    void pollVisualKey();
    void pressButton(int page, int index);

    Deck& deck_;
    QTimer* keyTimer_;
    bool editMode_ = false;
    std::string lastKey_;
    int pressIndex_ = -1;
    int dropIndex_ = -1;
    int flashIndex_ = -1;
    bool dragging_ = false;
    QPoint pressPos_;
    QPoint dragPos_;
};

}  // namespace kvn
