// A plug-in's own editor view embedded in a window of ours, and the frame
// through which the view asks for sizes and (on Linux) for the host's event
// loop; the generic editor when there is no view or it cannot be attached.
//
// Linux views are embedded as "X11EmbedWindowID" (the parent's X window
// id), offered only while Qt runs on xcb; elsewhere the generic editor opens
// at once. GUI thread.
#include "audio/vst/generic_editor.h"
#include "audio/vst/vst_plugin.h"
#include "audio/vst/vst3/controller.h"
#include "audio/vst/vst3/ref.h"
#include "audio/vst/vst3/run_loop.h"
#include "audio/vst/vst3/view.h"

#include "app/log.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <list>
#include <utility>

namespace kvn::vst {

using namespace vst3;

namespace {

class EditorWindow;

// The host side of an attached view: resize requests, and the event loop a
// Linux view registers its X connection and timers with (served by Qt on
// the GUI thread). Its back pointer is cleared when the window detaches;
// from then on it refuses resizes and registrations.
class PlugFrame : public RefCounted<IPlugFrame, IRunLoop> {
public:
    explicit PlugFrame(EditorWindow* window) : window_(window) {}

    tresult resizeView(IPlugView* view, ViewRect* newSize) override;

    tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) override;
    tresult unregisterEventHandler(IEventHandler* handler) override;
    tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) override;
    tresult unregisterTimer(ITimerHandler* handler) override;

    // The window detached: registrations end, their handlers are released.
    void detach();

private:
    ~PlugFrame() override { detach(); }

    enum class Kind { Descriptor, Timer };
    // One registration; the list holds the handler's reference (a view
    // checks that unregistering gave it back at once), the Qt object serves
    // it and is deleted later: a handler may unregister from inside its own
    // callback.
    struct Registration {
        Kind kind;
        FUnknown* handler;
        Ref<FUnknown> held;
        QPointer<QObject> served;
    };
    tresult add(Kind kind, FUnknown* handler, QObject* served);
    tresult remove(Kind kind, FUnknown* handler);
    static void retire(QObject* served)
    {
        if (!served)
            return;
        served->disconnect();
        served->deleteLater();
    }

    EditorWindow* window_;
    bool resizing_ = false;
    std::list<Registration> registrations_;
};

class EditorWindow : public QWidget {
public:
    EditorWindow(Ref<IPlugView> view, const QString& title, std::function<void()> onClosed)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
          view_(std::move(view)),
          onClosed_(std::move(onClosed))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(title);
        container_ = new QWidget(this);
        container_->setAttribute(Qt::WA_NativeWindow);
        container_->setAttribute(Qt::WA_DontCreateNativeAncestors);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(container_);
    }
    ~EditorWindow() override { detach(); }

    bool attach();
    // A failed attach: the window goes without telling anyone.
    void forgetOnClosed() { onClosed_ = nullptr; }

    IPlugView* view() const { return view_.get(); }
    void applySize(const ViewRect& rect);

protected:
    void closeEvent(QCloseEvent* event) override
    {
        detach();
        QWidget::closeEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override;

private:
    void detach();
    double ratio() const { return devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0; }

    Ref<IPlugView> view_;
    Ref<PlugFrame> frame_;
    QWidget* container_ = nullptr;
    bool attached_ = false;
    bool resizable_ = false;
    bool inResize_ = false;
    std::function<void()> onClosed_;
};

tresult PlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (!window_ || !newSize)
        return kInvalidArgument;
    // A view that asks again from inside its own onSize would recurse without end.
    if (!window_->view() || view != window_->view() || resizing_)
        return kResultFalse;
    resizing_ = true;
    window_->applySize(*newSize);
    view->onSize(newSize);
    resizing_ = false;
    return kResultOk;
}

tresult PlugFrame::add(Kind kind, FUnknown* handler, QObject* served)
{
    registrations_.push_back({kind, handler, Ref<FUnknown>::share(handler), served});
    return kResultOk;
}

tresult PlugFrame::remove(Kind kind, FUnknown* handler)
{
    if (!handler)
        return kInvalidArgument;
    for (auto it = registrations_.begin(); it != registrations_.end();) {
        if (it->kind == kind && it->handler == handler) {
            retire(it->served);
            it = registrations_.erase(it);
        } else {
            ++it;
        }
    }
    return kResultOk;
}

tresult PlugFrame::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
    if (!window_)
        return kResultFalse;
    if (!handler || fd < 0)
        return kInvalidArgument;
    auto* notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler, fd] { handler->onFDIsSet(fd); });
    return add(Kind::Descriptor, handler, notifier);
}

tresult PlugFrame::unregisterEventHandler(IEventHandler* handler) { return remove(Kind::Descriptor, handler); }

tresult PlugFrame::registerTimer(ITimerHandler* handler, TimerInterval milliseconds)
{
    if (!window_)
        return kResultFalse;
    if (!handler)
        return kInvalidArgument;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [handler] { handler->onTimer(); });
    timer->start(int(std::min<TimerInterval>(milliseconds, 1u << 30)));
    return add(Kind::Timer, handler, timer);
}

tresult PlugFrame::unregisterTimer(ITimerHandler* handler) { return remove(Kind::Timer, handler); }

void PlugFrame::detach()
{
    window_ = nullptr;
    for (Registration& registration : registrations_)
        retire(registration.served);
    registrations_.clear();
}

bool EditorWindow::attach()
{
    if (view_->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return false;
    if (frame_)
        frame_->detach();
    frame_ = Ref<PlugFrame>::adopt(new PlugFrame(this));
    view_->setFrame(frame_.get());
    if (const Ref<IPlugViewContentScaleSupport> scale = query<IPlugViewContentScaleSupport>(view_.get()))
        scale->setContentScaleFactor(float(ratio()));
    resizable_ = view_->canResize() == kResultTrue;
    ViewRect size{};
    if (view_->getSize(&size) == kResultOk)
        applySize(size);
    void* parent = reinterpret_cast<void*>(container_->winId());
    if (view_->attached(parent, kPlatformTypeX11EmbedWindowID) != kResultOk) {
        view_->setFrame(nullptr);
        frame_->detach();
        return false;
    }
    attached_ = true;
    if (view_->getSize(&size) == kResultOk)
        applySize(size);
    return true;
}

void EditorWindow::applySize(const ViewRect& rect)
{
    const int width = std::max(1, int(std::lround(rect.width() / ratio())));
    const int height = std::max(1, int(std::lround(rect.height() / ratio())));
    inResize_ = true;
    if (resizable_) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width, height);
    } else {
        setFixedSize(width, height);
    }
    inResize_ = false;
}

void EditorWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (inResize_ || !attached_ || !view_ || !resizable_)
        return;
    ViewRect rect{0, 0, int32(std::lround(container_->width() * ratio())),
                  int32(std::lround(container_->height() * ratio()))};
    const ViewRect asked = rect;
    if (view_->checkSizeConstraint(&rect) == kResultOk &&
        (rect.width() != asked.width() || rect.height() != asked.height()))
        applySize(rect);
    view_->onSize(&rect);
}

void EditorWindow::detach()
{
    if (view_) {
        if (attached_)
            view_->removed();
        view_->setFrame(nullptr);
        view_.reset();
    }
    attached_ = false;
    if (frame_) {
        frame_->detach();
        frame_.reset();
    }
    if (onClosed_)
        std::exchange(onClosed_, nullptr)();
}

bool embeddingOffered() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

QWidget* VstPlugin::openEditorWindow(IEditController* controller, const QString& title, std::function<void()> onClosed)
{
    Ref<IPlugView> view;
    if (controller && embeddingOffered())
        view = Ref<IPlugView>::adopt(controller->createView(kEditorView));
    if (view) {
        auto* window = new EditorWindow(std::move(view), title, onClosed);
        if (window->attach()) {
            window->show();
            window->raise();
            window->activateWindow();
            return window;
        }
        logWarning(QStringLiteral("VST3: could not attach the editor of \"%1\" - using the generic editor").arg(title));
        window->forgetOnClosed();
        delete window;
    }
    return openGenericEditor(weak_from_this(), title, std::move(onClosed));
}

}  // namespace kvn::vst
