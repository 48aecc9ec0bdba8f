#pragma once
// Small labelling widgets: VTab, a narrow vertical tab with rotated text
// that folds a panel section; ArrowLabel, a label followed by a small arrow
// glyph; ElidedLabel, the one-line label of texts of any length; and the
// help mark beside a field.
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

// The label of a status or alert text, which may be of any length (a path,
// an error from outside): it shows what fits, elided, and asks for no more
// than a few characters' width, so that no text widens its window past the
// screen. The whole text stays its text() and is its tool tip while elided,
// before the owner's tip unless that holds it already. Rich text that does
// not fit is shown as its plain text, elided.
class ElidedLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool elided READ isElided)
public:
    explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);
    ~ElidedLabel() override;

    // The text's first `characters` stay in sight however narrow the line
    // (6 unless told): for the texts that matter most there.
    void keepInSight(int characters);
    // Whether the text is cut at the present width.
    bool isElided() const;
    // The text without its markup, on one line.
    QString plainText() const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect() const;

    Qt::TextElideMode mode_;
    int kept_ = 6;
};

// The program's "info" icon in `colour` (drawn, so that no font need have
// a glyph for it), with `help` as a tool tip that wraps and the what's-this
// cursor: the mark beside a field that says more about it.
QLabel* infoMark(const QColor& colour, const QString& help);

}  // namespace kvn
