#pragma once
// The program's buttons. A Btn never takes the keyboard focus, reports right
// presses as a signal of its own and shows its states only through dynamic
// properties ("on", "live", "preview", "warn", "centre") that the
// application sheet colours. A SplitBtn is a Btn with an arrow that asks for
// a drop-down menu.
#include <QPushButton>
#include <QWidget>

namespace kvn {

class Btn : public QPushButton {
    Q_OBJECT
public:
    Btn(const QString& text, const QString& toolTip, QWidget* parent = nullptr);
    ~Btn() override;

    // Each setter does nothing when the value is unchanged; otherwise it sets
    // the property and re-polishes the button.
    void setOn(bool value);
    void setLive(bool value);
    void setPreview(bool value);
    void setWarn(bool value);

    bool on = false;
    bool live = false;
    bool preview = false;
    bool warn = false;

Q_SIGNALS:
    void rightClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setFlag(bool& flag, const char* property, bool value);
};

// Marks a button as a centre-column button; re-polishes every time.
void setCentre(QWidget* widget, bool on);

class SplitBtn : public QWidget {
    Q_OBJECT
public:
    SplitBtn(const QString& text, const QString& toolTip, QWidget* parent = nullptr);
    ~SplitBtn() override;

    Btn* mainButton() const { return main_; }
    Btn* arrowButton() const { return arrow_; }
    void setText(const QString& text);

Q_SIGNALS:
    void clicked();
    // The global point where the drop-down belongs.
    void menuRequested(QPoint globalPos);

private:
    Btn* main_;
    Btn* arrow_;
};

}  // namespace kvn
