/*
 * Builds buttons whose look follows dynamic properties. A state setter goes through setFlag, which
 * stores the flag, writes the property of that name and has the style applied again. SplitBtn
 * joins two such buttons and turns their signals into its own clicked and menuRequested; it opens
 * no menu itself, so its owner must connect to the latter.
 */
#include "ui/kit/buttons.h"
#include "ui/kit/field_commit.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>

namespace kvn {

namespace {

// Qt evaluates a sheet's property selectors when a widget is polished, so a changed property would
// not show without this.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

}  // namespace

Btn::Btn(const QString& text, const QString& toolTip, QWidget* parent) : QPushButton(text, parent)
{
    if (!toolTip.isEmpty())
        setToolTip(toolTip);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    commitFieldsOnClick(this);  // taking no focus, it finishes the field being typed in itself
}

Btn::~Btn() = default;

void Btn::setFlag(bool& flag, const char* property, bool value)
{
    // The comparison is with the public field. Code that writes the field directly leaves the look
    // unchanged, and a later setter call with that value then returns here.
    if (flag == value)
        return;
    flag = value;
    setProperty(property, value);
    repolish(this);
}

void Btn::setOn(bool value) { setFlag(on, "on", value); }
void Btn::setLive(bool value) { setFlag(live, "live", value); }
void Btn::setPreview(bool value) { setFlag(preview, "preview", value); }
void Btn::setWarn(bool value) { setFlag(warn, "warn", value); }

// A right press never arms the button: it only reports itself.
void Btn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        Q_EMIT rightClicked();
        // Accepting keeps the press from going on to the parent widget.
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void setCentre(QWidget* widget, bool on)
{
    if (!widget)
        return;
    widget->setProperty("centre", on);
    repolish(widget);
}

// Both buttons are children of this widget, so Qt deletes them with it.
SplitBtn::SplitBtn(const QString& text, const QString& toolTip, QWidget* parent)
    : QWidget(parent), main_(new Btn(text, toolTip, this)), arrow_(new Btn(QString(QChar(0x25BE)), QString(), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    arrow_->setFixedWidth(14);
    arrow_->setStyleSheet(QStringLiteral("padding: 1px 0px;"));
    layout->addWidget(main_);
    layout->addWidget(arrow_);
    connect(main_, &QPushButton::clicked, this, [this] { Q_EMIT clicked(); });
    connect(main_, &Btn::rightClicked, this, [this] { Q_EMIT menuRequested(QCursor::pos()); });
    // The menu point is the arrow's lower left corner, whereas a right press on the main button
    // uses the pointer's place.
    connect(arrow_, &QPushButton::clicked, this,
            [this] { Q_EMIT menuRequested(arrow_->mapToGlobal(QPoint(0, arrow_->height()))); });
}

SplitBtn::~SplitBtn() = default;

void SplitBtn::setText(const QString& text)
{
    main_->setText(text);
}

}  // namespace kvn
