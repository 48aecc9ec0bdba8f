// Driving a page its host draws off screen: synthetic mouse, wheel and key
// events at positions given as fractions of the page, as packets to its
// host, the Interact window that shows the live page, and the test
// commands' helpers.
#include "app/engine_host.h"
#include "model/input_state.h"
#include "model/store.h"
#include "platform/terminate_process.h"
#include "sources/browser/page_host.h"
#include "sources/browser/web_browser_source.h"
#include "sources/video_frame.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QDialog>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QVBoxLayout>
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
        // The picture's own pixels, premultiplied BGRA as Qt's ARGB32 keeps them.
        if (const std::shared_ptr<VideoFrame>& picture = source_.lastPicture())
            painter.drawImage(rect(), QImage(picture->planes[0], picture->width, picture->height, picture->strides[0],
                                             QImage::Format_ARGB32_Premultiplied));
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
    if (!pageHost_)
        return false;
    forwardToHost(*pageHost_, input, event, x * width_, y * height_);
    return true;
}

void WebBrowserSource::updateInteractEnabled()
{
    if (interact_)
        interact_->setEnabled(mouseEnabled || keyboardEnabled);
}

void WebBrowserSource::openInteract()
{
    if (!started_ || !pageHost_)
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
    // The page's pictures; its dialogs still answered as an unattended
    // page's (its host has no screen to show them on).
    auto* picture = new HostedPageView(*this);
    layout->addWidget(picture);
    interactPicture_ = picture;
    dialog->resize(std::min(width_, 1600), std::min(height_, 900));
    interact_ = dialog;
    updateInteractEnabled();
    dialog->show();
    picture->setFocus();
}

void WebBrowserSource::killRenderProcess()
{
    if (pageHost_)
        pageHost_->killRenderer();
}

void WebBrowserSource::killPageHost()
{
    if (pageHost_)
        terminateProcess(pageHost_->pid());
}

namespace {

void printLine(const QString& text)
{
    std::fprintf(stdout, "[browser] %s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

void WebBrowserSource::evalPrint(const QString& script)
{
    if (pageHost_)
        pageHost_->runScript(script, false, printLine);
}

void WebBrowserSource::printAudible()
{
    if (pageHost_)
        pageHost_->audible(printLine);
}

}  // namespace kvn
