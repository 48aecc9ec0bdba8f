// Driving an off-screen page: synthetic mouse, wheel and key events at
// positions given as fractions of the page (to the view, or as packets to a
// page host), the Interact window that shows the live page, and the test
// commands' helpers.
#include "app/engine_host.h"
#include "model/input_state.h"
#include "model/store.h"
#include "platform/terminate_process.h"
#include "sources/browser/browser_page.h"
#include "sources/browser/page_host_process.h"
#include "sources/browser/web_browser_source.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QDialog>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>

namespace kvn {

namespace {

// The Interact window of a page host's page: its pictures, and the
// operator's mouse, wheel and keys to the page at the same places.
class HostedPageView final : public QWidget {
public:
    explicit HostedPageView(WebBrowserSource& source) : source_(source)
    {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(rect(), source_.hostedPicture());
    }
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return forward(event, static_cast<QMouseEvent*>(event)->position());
        case QEvent::Wheel:
            return forward(event, static_cast<QWheelEvent*>(event)->position());
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return forward(event, {});
        default:
            return QWidget::event(event);
        }
    }

private:
    bool forward(QEvent* event, QPointF at)
    {
        const double x = width() > 0 ? at.x() / width() : 0.0;
        const double y = height() > 0 ? at.y() / height() : 0.0;
        return source_.forwardEvent(event, {x, y}) || QWidget::event(event);
    }
    WebBrowserSource& source_;
};

}  // namespace

namespace {

enum class PageInput : std::uint8_t { Mouse, Key, Wheel, Other };

PageInput pageInputOf(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return PageInput::Mouse;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return PageInput::Key;
    case QEvent::Wheel:
        return PageInput::Wheel;
    default:
        return PageInput::Other;
    }
}

// The event to a page host, at (x, y) in the page's pixels.
void forwardToHost(PageHost& host, PageInput input, QEvent* event, double x, double y)
{
    if (input == PageInput::Mouse) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        host.mouse(int(event->type()), int(mouse->button()), int(mouse->buttons()), int(mouse->modifiers()), x, y);
    } else if (input == PageInput::Key) {
        const auto* key = static_cast<QKeyEvent*>(event);
        host.key(int(event->type()), key->key(), int(key->modifiers()), key->text(), key->isAutoRepeat(), key->count());
    } else {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        host.wheel(wheel->pixelDelta(), wheel->angleDelta(), int(wheel->buttons()), int(wheel->modifiers()),
                   int(wheel->phase()), wheel->inverted(), x, y);
    }
}

}  // namespace

bool WebBrowserSource::forwardEvent(QEvent* event, std::pair<double, double> position)
{
    const PageInput input = pageInputOf(event);
    if (input == PageInput::Other || !(input == PageInput::Key ? keyboardEnabled : mouseEnabled))
        return false;
    const double x = std::clamp(position.first, 0.0, 1.0);
    const double y = std::clamp(position.second, 0.0, 1.0);
    if (pageHost_) {
        forwardToHost(*pageHost_, input, event, x * width_, y * height_);
        return true;
    }
    if (!view_ || refused_ || hostDown_)
        return false;
    QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
    const QPointF local(x * view_->width(), y * view_->height());
    const QPointF global = target->mapToGlobal(local);
    if (input == PageInput::Mouse) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            view_->setFocus(Qt::MouseFocusReason);
            QMouseEvent arrive(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton,
                               mouse->modifiers(), QPointingDevice::primaryPointingDevice());
            QApplication::sendEvent(target, &arrive);
        }
        QMouseEvent forwarded(event->type(), local, local, global, mouse->button(), mouse->buttons(),
                              mouse->modifiers(), QPointingDevice::primaryPointingDevice());
        QApplication::sendEvent(target, &forwarded);
    } else if (input == PageInput::Key) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QKeyEvent forwarded(event->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                            key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                            static_cast<quint16>(key->count()), QInputDevice::primaryKeyboard());
        QApplication::sendEvent(target, &forwarded);
    } else {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QWheelEvent forwarded(local, global, wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                              wheel->modifiers(), wheel->phase(), wheel->inverted(), Qt::MouseEventNotSynthesized,
                              QPointingDevice::primaryPointingDevice());
        QApplication::sendEvent(target, &forwarded);
    }
    return true;
}

void WebBrowserSource::updateInteractEnabled()
{
    if (interact_)
        interact_->setEnabled(mouseEnabled || keyboardEnabled);
}

void WebBrowserSource::openInteract()
{
    if (!started_ || (!view_ && !pageHost_))
        return;
    if (interact_) {
        interact_->raise();
        interact_->activateWindow();
        return;
    }
    auto* dialog = new QDialog(mainWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const InputState* input = host_.store().inputByKey(id);
    dialog->setWindowTitle(input ? QStringLiteral("Interact: %1").arg(QString::fromStdString(input->title))
                                 : QStringLiteral("Web Browser"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    if (pageHost_) {
        // A page host's page: its pictures, its dialogs still answered as
        // an unattended page's (the host has no screen to show them on).
        auto* picture = new HostedPageView(*this);
        layout->addWidget(picture);
        interactPicture_ = picture;
        dialog->resize(std::min(width_, 1600), std::min(height_, 900));
        interact_ = dialog;
        updateInteractEnabled();
        dialog->show();
        picture->setFocus();
        return;
    }
    view_->hide();
    page_->setZoomFactor(1.0);
    view_->setAttribute(Qt::WA_DontShowOnScreen, false);
    layout->addWidget(view_);
    view_->show();
    dialog->resize(std::min(width_, 1600), std::min(height_, 900));
    interact_ = dialog;
    updateInteractEnabled();
    page_->dialogsEnabled = true;
    connect(dialog, &QDialog::finished, this, [this] { returnViewOffScreen(); });
    dialog->show();
}

void WebBrowserSource::returnViewOffScreen()
{
    if (!view_ || view_->parent() != interact_)
        return;
    page_->dialogsEnabled = false;
    view_->setParent(nullptr);
    view_->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    view_->setAttribute(Qt::WA_DontShowOnScreen);
    view_->show();
    QPointer<WebBrowserSource> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->fitView();
    });
}

void WebBrowserSource::killRenderProcess()
{
    if (pageHost_)
        pageHost_->killRenderer();
    else if (page_)
        terminateProcess(page_->renderProcessPid());
}

void WebBrowserSource::killPageHost()
{
    if (pageHost_)
        terminateProcess(pageHost_->pid());
}

void WebBrowserSource::evalPrint(const QString& script)
{
    const auto print = [](const QString& result) {
        std::fprintf(stdout, "[browser] %s\n", result.toUtf8().constData());
        std::fflush(stdout);
    };
    if (pageHost_)
        pageHost_->runScript(script, false, print);
    else if (page_)
        page_->runJavaScript(script, QWebEngineScript::MainWorld,
                             [print](const QVariant& result) { print(result.toString()); });
}

}  // namespace kvn
