#pragma once
// A layout that places its widgets left to right at exactly their size
// hints and starts a new row where the next one would cross the right edge,
// like words in a paragraph; its height follows its width. The spacing is
// the gap within a row and between rows. GUI thread only.
#include <QLayout>
#include <QList>

namespace kvn {

class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* parent, int spacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // Places the items in `rect` (or only measures); the height used.
    int doLayout(const QRect& rect, bool place) const;

    int gap;

private:
    QList<QLayoutItem*> items_;
};

}  // namespace kvn
