#pragma once
// Small labelling widgets: VTab, a narrow vertical tab with rotated text
// that folds a panel section; ArrowLabel, a label followed by a small arrow
// glyph; and the help mark beside a field.
#include <QLabel>
#include <QWidget>

namespace kvn {

class VTab : public QWidget {
    Q_OBJECT
public:
    VTab(const QString& text, QWidget* parent = nullptr);
    ~VTab() override;

    bool expanded = true;  // only the colour; the owner calls update()
    QString text;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class ArrowLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    ~ArrowLabel() override;

    // 0 none, 1 left and right, 2 up over down, 3 left, 4 right, 5 up, 6 down.
    int arrow = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The program's "info" icon in `colour` (drawn, so that no font need have
// a glyph for it), with `help` as a tool tip that wraps and the what's-this
// cursor: the mark beside a field that says more about it.
QLabel* infoMark(const QColor& colour, const QString& help);

}  // namespace kvn
