// Driving an off-screen page: synthetic mouse, wheel and key events at
// positions given as fractions of the page, the Interact window that shows
// the live page, and the test commands' helpers.
#include "app/engine_host.h"
#include "model/input_state.h"
#include "model/store.h"
#include "platform/terminate_process.h"
#include "sources/browser/browser_page.h"
#include "sources/browser/web_browser_source.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QDialog>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>

namespace kvn {

bool WebBrowserSource::forwardEvent(QEvent* event, std::pair<double, double> position)
{
    if (!view_)
        return false;
    QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
    const QPointF local(std::clamp(position.first, 0.0, 1.0) * view_->width(),
                        std::clamp(position.second, 0.0, 1.0) * view_->height());
    const QPointF global = target->mapToGlobal(local);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        if (!mouseEnabled)
            return false;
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
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!keyboardEnabled)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QKeyEvent forwarded(event->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                            key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                            static_cast<quint16>(key->count()), QInputDevice::primaryKeyboard());
        QApplication::sendEvent(target, &forwarded);
        return true;
    }
    case QEvent::Wheel: {
        if (!mouseEnabled)
            return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QWheelEvent forwarded(local, global, wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                              wheel->modifiers(), wheel->phase(), wheel->inverted(), Qt::MouseEventNotSynthesized,
                              QPointingDevice::primaryPointingDevice());
        QApplication::sendEvent(target, &forwarded);
        return true;
    }
    default:
        return false;
    }
}

void WebBrowserSource::updateInteractEnabled()
{
    if (interact_)
        interact_->setEnabled(mouseEnabled || keyboardEnabled);
}

void WebBrowserSource::openInteract()
{
    if (!view_)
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
    if (!view_)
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
    if (page_)
        terminateProcess(page_->renderProcessPid());
}

void WebBrowserSource::evalPrint(const QString& script)
{
    if (!page_)
        return;
    page_->runJavaScript(script, QWebEngineScript::MainWorld, [](const QVariant& result) {
        std::fprintf(stdout, "[browser] %s\n", result.toString().toUtf8().constData());
        std::fflush(stdout);
    });
}

}  // namespace kvn
