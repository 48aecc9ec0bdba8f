/*
 * Lays out a dialog as a stretching body above a fixed footer and controls how it appears and
 * closes. The constructor builds both parts empty and callers fill them afterwards, so a window
 * without a given height is measured in setVisible(), the first time it is shown. done() passes
 * the focus back to the window a modal dialog was opened from.
 */
#include "ui/windows/window.h"

#include "ui/kit/buttons.h"
#include "ui/kit/settings_widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

Window::Window(const QString& title, int width, int height, QWidget* parent, bool modeless)
    : QDialog(parent), bodyLayout(nullptr), body(new QWidget(this)), footerLayout(nullptr), footer(new QWidget(this))
{
    setWindowTitle(title);
    setModal(!modeless);
    if (modeless)
        setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 12, 12, 12);
    bodyLayout->setSpacing(8);
    footer->setObjectName(QStringLiteral("dlgFooter"));
    footer->setStyleSheet(QStringLiteral("#dlgFooter{background:#0A0F14;}"));
    footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(10, 8, 10, 8);
    footerLayout->setSpacing(6);
    footerLayout->addStretch(1);
    top->addWidget(body, 1);
    top->addWidget(footer, 0);
    if (width > 0) {
        // The size hint taken here is that of an empty window, so the flag asks setVisible() to
        // measure again. A given height, such as 540, is left alone. With a width of 0 or less no
        // size is set at all.
        fitHeight_ = height <= 0;
        if (height <= 0)
            height = sizeHint().height();
        resize(width, height);
        setMinimumWidth(std::min(width, 320));
    }
}

Window::~Window() = default;

QPushButton* Window::addButton(const QString& text, bool isDefault, bool left)
{
    auto* button = new Btn(text, QString(), footer);
    button->setMinimumWidth(80);
    button->setMinimumHeight(24);
    // The count doubles as the insert position: the first left button goes to 0, the next to 1,
    // and the stretch moves along behind them.
    if (left)
        footerLayout->insertWidget(leftButtonCount++, button);
    else
        footerLayout->addWidget(button);
    if (isDefault) {
        button->setAutoDefault(true);
        button->setDefault(true);
    }
    return button;
}

void Window::hideFooter()
{
    footer->hide();
}

// The content is added after the constructor: a window sized to its
// content grows to it (word-wrapped text at the window's width included)
// before it first appears, within the screen.
void Window::setVisible(bool visible)
{
    if (visible && fitHeight_) {
        // Cleared at the first show, so a size the user chose survives hiding and showing again.
        fitHeight_ = false;
        // Applies styles and fonts before measuring, since they change the size hints.
        ensurePolished();
        // The layouts still hold the sizes of the empty window.
        bodyLayout->invalidate();
        footerLayout->invalidate();
        const int bodyHeight = bodyLayout->hasHeightForWidth() ? bodyLayout->totalHeightForWidth(width())
                                                               : bodyLayout->totalSizeHint().height();
        // isHidden() is true just for a footer hidden on purpose; isVisible() would be false here
        // for any footer, as the window is not up yet.
        int needed = bodyHeight + (footer->isHidden() ? 0 : footerLayout->totalSizeHint().height());
        if (const QScreen* screen = this->screen())
            needed = std::min(needed, screen->availableGeometry().height());
        // Grows but never shrinks: at height 100 with 340 needed it becomes 340, at 400 it stays
        // 400.
        resize(width(), std::max(height(), needed));
    }
    if (visible)
        keepOnScreen(this);
    QDialog::setVisible(visible);
}

void Window::done(int result)
{
    // A QPointer, because handlers that run during QDialog::done() may destroy the opener.
    QPointer<QWidget> opener;
    if (isModal() || windowModality() != Qt::NonModal) {
        if (parentWidget())
            opener = parentWidget()->window();
    }
    // Read before closing, as a hidden window is no longer active. If the user was working
    // elsewhere, the opener is not pulled forward.
    const bool wasActive = isActiveWindow();
    QDialog::done(result);
    QWidget* modal = QApplication::activeModalWidget();
    // With another modal window up the opener would be blocked, so it comes forward just when
    // there is none or it is that modal window itself.
    if (opener && wasActive && opener->isVisible() && (!modal || modal == opener)) {
        opener->raise();
        opener->activateWindow();
    }
}

}  // namespace kvn
