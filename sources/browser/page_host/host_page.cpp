/*
 * Turns the packets for one page into calls on an off-screen web view and turns what the view does
 * into packets back. Control enters through handle(); the page's signals and script results leave
 * through tell(), which stamps the page's number on them. Pictures take a second path: the event
 * filter on the view's Quick widget holds back its timer events until a picture is due, and grab()
 * then puts the drawn frame into the shared block under a rising sequence number. Nothing is drawn
 * into the block before a Size packet has brought one and an Interval packet has started the timer
 * that finds the widget. The pace object is shared with the host's other pages, so its counts must
 * stay balanced here.
 */
#include "sources/browser/page_host/host_page.h"

#include "platform/packet_channel.h"
#include "platform/shared_block.h"
#include "sources/browser/page_wire.h"
#include "sources/browser/page_host/drawn_picture.h"
#include "sources/browser/page_host/host_pages.h"
#include "sources/browser/page_host/page_memory.h"

#include <QApplication>
#include <QAuthenticator>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>
#include <csignal>
#include <unistd.h>

namespace kvn {

namespace {

// Past this a line for the program's log or a script's answer is cut.
constexpr qsizetype kMostTold = 64 * 1024;
// How long a page that draws nothing after its load counts as starting.
constexpr int kLongestStartMs = 5000;

pagewire::Packet packetOf(pagewire::Kind kind, std::uint32_t page, std::uint32_t id = 0)
{
    pagewire::Packet packet;
    packet.kind = kind;
    packet.page = page;
    packet.id = id;
    return packet;
}

// Closes what is left in the list and empties it, so that a second call closes nothing twice. A
// descriptor passed on to another owner has to be erased from the list first.
void closeAll(std::vector<int>& descriptors)
{
    for (const int fd : descriptors)
        ::close(fd);
    descriptors.clear();
}

}  // namespace

// An unattended page never blocks: dialogs are told to the program's log and
// answered as if cancelled, and the capture script's messages go to the
// program, every other console message nowhere.
class HostWebPage final : public QWebEnginePage {
public:
    HostWebPage(QWebEngineProfile* profile, QObject* parent, std::function<void(const pagewire::Packet&)> tell)
        : QWebEnginePage(profile, parent), tell_(std::move(tell))
    {
    }
    // Empty until a Capture packet sets it, and while it is empty no console message is passed on.
    QString capturePrefix;

protected:
    void javaScriptAlert(const QUrl&, const QString& message) override { log("Web Browser alert: ", message); }
    bool javaScriptConfirm(const QUrl&, const QString& message) override
    {
        log("Web Browser confirm: ", message);
        // False is what a cancelled dialog gives the script, which goes on at once.
        return false;
    }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override
    {
        if (capturePrefix.isEmpty() || !message.startsWith(capturePrefix))
            return;
        // Page 0 does not stay: the function called is HostPage::tell(), which writes the real
        // number over it. This class therefore needs no number of its own.
        pagewire::Packet packet = packetOf(pagewire::Kind::Console, 0);
        // The prefix is taken off before the cut, and the limit counts UTF-8 bytes, not
        // characters.
        packet.text = QStringView(message).mid(capturePrefix.size()).toUtf8().left(kMostTold);
        tell_(packet);
    }

private:
    void log(const char* what, const QString& message)
    {
        pagewire::Packet packet = packetOf(pagewire::Kind::Log, 0);
        packet.text = (QLatin1String(what) + message).toUtf8().left(kMostTold);
        tell_(packet);
    }
    std::function<void(const pagewire::Packet&)> tell_;
};

// The view has no parent and is deleted by the destructor; the web page is the view's child and
// goes with it. The signals are connected before any load can be asked for, so no first event of a
// page is missed.
HostPage::HostPage(PacketChannel& channel, std::uint32_t number, QWebEngineProfile* profile, MayLoad mayLoad,
                   ProxyLogin proxyLogin, HostPace& pace)
    : channel_(channel), number_(number), mayLoad_(std::move(mayLoad)), pace_(pace), writer_({})
{
    memory_ = new PageMemory(this);
    view_ = new QWebEngineView();
    page_ = new HostWebPage(profile, view_, [this](const pagewire::Packet& packet) { tell(packet); });
    view_->setPage(page_);
    // The login is asked for at each challenge and not copied here, so one told to the host after
    // this page was opened is used as well.
    connect(page_, &QWebEnginePage::proxyAuthenticationRequired, this,
            [proxyLogin](const QUrl&, QAuthenticator* authenticator, const QString&) {
                const auto [user, password] = proxyLogin();
                authenticator->setUser(user);
                authenticator->setPassword(password);
            });
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // The page's background, the widget's attribute and its style sheet are all made transparent,
    // so that what the page leaves unpainted does not come out as an opaque ground.
    page_->setBackgroundColor(Qt::transparent);
    page_->setAudioMuted(true);
    view_->setAttribute(Qt::WA_TranslucentBackground);
    // Drawn only when grabbed: no window of the host's draws it again.
    view_->setAttribute(Qt::WA_DontShowOnScreen);
    view_->setStyleSheet(QStringLiteral("background: transparent;"));
    // A size to lay out at until the first Size packet; no picture is made of it, as there is no
    // block yet.
    view_->resize(640, 360);
    // Shown although it is kept off the screen: a hidden widget gets no paints and its page counts
    // as hidden.
    view_->show();

    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // Cleared whether the load succeeded or not: from here on what the view draws is the
        // page's again, and grab() may take pictures.
        rendererGone_ = false;
        pagewire::Packet loaded = packetOf(pagewire::Kind::Loaded, number_);
        loaded.v[0] = ok ? 1 : 0;
        // The number of the last picture before the load ended: with 41 here, picture 42 and those
        // after it were taken later than this moment.
        loaded.v[1] = std::int64_t(sequence_);
        loaded.text = page_->url().toEncoded();
        tell(loaded);
        sendUrl();
        pagewire::Packet renderer = packetOf(pagewire::Kind::Renderer, number_);
        renderer.v[0] = page_->renderProcessPid();
        tell(renderer);
        memory_->watch(page_->renderProcessPid());
    });
    connect(page_, &QWebEnginePage::urlChanged, this, [this] { sendUrl(); });
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                // Set before anything is told, so that grab() leaves the last picture in the block
                // until the next load ends.
                rendererGone_ = true;
                pagewire::Packet ended = packetOf(pagewire::Kind::RendererEnded, number_);
                ended.v[0] = status;
                ended.v[1] = code;
                ended.v[2] = memory_->endedForBudget(status) ? 1 : 0;
                tell(ended);
            });
    connect(page_, &QWebEnginePage::renderProcessPidChanged, this, [this](qint64 pid) {
        pagewire::Packet renderer = packetOf(pagewire::Kind::Renderer, number_);
        renderer.v[0] = pid;
        tell(renderer);
        memory_->watch(pid);
    });
    // Each tick looks for the view's present widget, as a new render process brings a new one. The
    // tick takes a picture itself just when there is no widget to watch; otherwise pictures come
    // from the widget's own timer events in drawWhenDue().
    connect(&grabTimer_, &QTimer::timeout, this, [this] {
        watchPaints();
        if (!watched_)
            grab();
    });
    clock_.start();
    startingTimer_.setSingleShot(true);
    startingTimer_.setInterval(kLongestStartMs);
    connect(&startingTimer_, &QTimer::timeout, this, [this] { setStarting(false); });
}

HostPage::~HostPage()
{
    // Gives back this page's share in the host's count of starting pages. Left in, it would keep
    // the other pages' pictures twice as far apart for good.
    setStarting(false);
    // Deleting the view can still make the page emit signals, and their handlers would work on an
    // object that is being taken apart.
    page_->disconnect(this);
    delete view_;
}

void HostPage::tell(const pagewire::Packet& packet)
{
    pagewire::Packet numbered = packet;
    numbered.page = number_;
    pagewire::send(channel_, numbered);
}

// Sent when the address changes and again when a load ends, with the history asked anew both
// times, so the back and forward flags match the address they come with.
void HostPage::sendUrl()
{
    pagewire::Packet url = packetOf(pagewire::Kind::Url, number_);
    url.v[0] = page_->history()->canGoBack() ? 1 : 0;
    url.v[1] = page_->history()->canGoForward() ? 1 : 0;
    url.text = page_->url().toEncoded();
    tell(url);
}

// Owns the descriptors it is given. Each case leaves by break, so that closeAll() at the end is
// reached and closes those no case has taken; a return inside the switch would leak them.
void HostPage::handle(const pagewire::Packet& packet, std::vector<int> descriptors)
{
    using pagewire::Kind;
    switch (packet.kind) {
    case Kind::Load: {
        const QUrl address = QUrl::fromEncoded(packet.text);
        if (mayLoad_(address)) {
            setStarting(true);
            view_->load(address);
            break;
        }
        // No load starts for a refused address, so loadFinished will not come for it. The answer
        // is made here instead, with the address as it was asked, and the page is not counted as
        // starting.
        pagewire::Packet refused = packetOf(Kind::Loaded, number_);
        refused.text = packet.text.left(kMostTold);
        tell(refused);
        break;
    }
    case Kind::Back:
        view_->back();
        break;
    case Kind::Forward:
        view_->forward();
        break;
    case Kind::Reload:
        view_->reload();
        break;
    case Kind::Script:
        runScript(packet);
        break;
    case Kind::AddScript:
        addScript(packet);
        break;
    case Kind::RemoveScript:
        for (const QWebEngineScript& old : page_->scripts().find(QString::fromUtf8(packet.text)))
            page_->scripts().remove(old);
        break;
    case Kind::Size:
        resize(int(packet.v[0]), int(packet.v[1]), descriptors.empty() ? -1 : descriptors.front());
        // The first descriptor was passed to resize() and leaves the list, so that it is not
        // closed here too. Any after it are closed below.
        if (!descriptors.empty())
            descriptors.erase(descriptors.begin());
        break;
    case Kind::Interval:
        // Held to 5 to 1000 ms, so 0 becomes 5 and the timer cannot spin. The same value is the
        // base of the spacing worked out in grab().
        intervalMs_ = int(std::clamp<std::int64_t>(packet.v[0], 5, 1000));
        grabTimer_.start(intervalMs_);
        break;
    case Kind::Capture:
        page_->capturePrefix = QString::fromUtf8(packet.text);
        break;
    case Kind::Mouse:
        mouse(packet);
        break;
    case Kind::Wheel:
        wheel(packet);
        break;
    case Kind::Key:
        key(packet);
        break;
    case Kind::Ping: {
        const std::uint32_t id = packet.id;
        QPointer<HostPage> self(this);
        // The answer travels through the render process: a Pong says that this process still runs
        // scripts, not just that the host does. The callback may come after the page is closed,
        // hence the guarded pointer.
        page_->runJavaScript(QStringLiteral("1"), QWebEngineScript::ApplicationWorld, [self, id](const QVariant&) {
            if (self)
                self->tell(packetOf(Kind::Pong, self->number_, id));
        });
        break;
    }
    case Kind::KillRenderer:
        // kill() with 0 would signal the host's whole process group and with a negative number
        // still more processes, and the host's own number would end every page it draws.
        if (const qint64 pid = page_->renderProcessPid(); pid > 0 && pid != ::getpid())
            ::kill(pid_t(pid), SIGKILL);
        break;
    case Kind::Audible: {
        pagewire::Packet answer = packetOf(Kind::Answer, number_, packet.id);
        answer.text = QStringLiteral("audible %1 muted %2")
                          .arg(page_->recentlyAudible() ? 1 : 0)
                          .arg(page_->isAudioMuted() ? 1 : 0)
                          .toUtf8();
        tell(answer);
        break;
    }
    default:
        break;
    }
    closeAll(descriptors);
}

// All checks come before any change: with no descriptor, a block that cannot be mapped or one too
// small for the size, the page keeps its old block, size and layout. Block, width, height and view
// change together, as grab() refuses to draw while the view's size differs from the stored one.
void HostPage::resize(int width, int height, int block)
{
    if (block < 0)
        return;
    std::shared_ptr<SharedBlock> mapped = mapSealedSharedBlock(block);
    if (!mapped || mapped->size() < pagewire::blockBytes(width, height))
        return;
    block_ = std::move(mapped);
    width_ = width;
    height_ = height;
    view_->resize(width, height);
}

// The view draws through a Qt Quick widget (its focus proxy, made anew
// with each render process), whose window tells each frame it drew.
void HostPage::watchPaints()
{
    auto* drawn = qobject_cast<QQuickWidget*>(view_->focusProxy());
    // Most ticks end here, which also keeps the same widget from being connected twice.
    if (drawn == watched_)
        return;
    watched_ = drawn;
    if (drawn)
        drawn->installEventFilter(this);
    if (drawn && drawn->quickWindow()) {
        // Called directly and not queued: the flag has to be set before the widget's event()
        // returns, because drawWhenDue() reads it right after.
        connect(drawn->quickWindow(), &QQuickWindow::afterRendering, this, [this] { rendered_ = true; },
                Qt::DirectConnection);
        // The comparison matters when a newer widget is already watched: the end of the old one
        // must not clear the new pointer.
        connect(drawn, &QObject::destroyed, this, [this, drawn] {
            if (watched_ == drawn)
                watched_ = nullptr;
        });
    }
}

// A page that never draws is waited for no longer than this.
void HostPage::setStarting(bool starting)
{
    // The host's count moves just when the state changes. Two loads in a row add 1 once, and the
    // first picture, the timer or the destructor takes it off once. The two timers below do start
    // again with each load.
    if (starting != firstSinceLoad_)
        pace_.starting += starting ? 1 : -1;
    firstSinceLoad_ = starting;
    waitingSince_ = 0;
    if (starting) {
        sinceLoad_.start();
        startingTimer_.start();
    } else {
        startingTimer_.stop();
    }
}

// The first picture since the load: told with how many of the other
// pages' pictures were drawn while its own waited to be drawn.
void HostPage::firstPictureDrawn()
{
    pagewire::Packet first = packetOf(pagewire::Kind::FirstPicture, number_);
    // grab() has already counted this page's own picture, which the 1 in waitingSince_ cancels. If
    // 10 pictures were drawn when the page first asked, waitingSince_ is 11; three from others and
    // its own make 14, and 14 - 11 tells 3. It is 0 if the page never asked.
    first.v[0] = waitingSince_ ? std::int64_t(pace_.pictures - waitingSince_) : 0;
    first.v[1] = sinceLoad_.elapsed();
    tell(first);
    // Comes last, as it sets waitingSince_ back to 0.
    setStarting(false);
}

// Due on a grid of the page's own, as far apart as the host's pace says;
// with room, and no page waiting for its first, each frame as it comes.
bool HostPage::due() const
{
    // A starting page is itself part of the host's starting count, so its own flag is tested first
    // and it does not wait on its own account.
    return firstSinceLoad_ || (pace_.halves == 1 && pace_.starting == 0) || clock_.elapsed() >= nextDueMs_;
}

// The widget's own timers ask it to draw the engine's new frame: it draws
// when this page's picture is due, and its picture is taken at once. Until
// then the engine waits for it (it makes no frame past one not drawn).
bool HostPage::drawWhenDue(QEvent* event)
{
    // Only the first request after a load is noted. The 1 added keeps the value from being 0,
    // which means not asked yet, even when the host has drawn nothing.
    if (firstSinceLoad_ && !waitingSince_)
        waitingSince_ = pace_.pictures + 1;
    // The event is swallowed before the widget sees it, so the widget does not stop its timer and
    // asks again at the next tick.
    if (!due())
        return true;
    rendered_ = false;
    // Handed over by a direct call, since sendEvent() would come back through this same filter
    // without end. The cast is needed because event() is public in QObject but protected in the
    // widget classes.
    static_cast<QObject*>(watched_)->event(event);
    // Not every timer event of the widget draws a frame; without this check an old picture would
    // be written again under a new number.
    if (rendered_)
        grab();
    // The widget has had the event already, so it must not be delivered a second time.
    return true;
}

void HostPage::grab()
{
    const qint64 now = clock_.elapsed();
    const bool othersStarting = pace_.starting > (firstSinceLoad_ ? 1 : 0);
    // With an interval of 40 ms, one half gives 20 ms and eight give 160; while another page is
    // starting these are 40 and 320. This page's own start is left out of that test.
    const qint64 apart = std::max<qint64>(1, qint64(intervalMs_) * pace_.halves * (othersStarting ? 2 : 1) / 2);
    // A picture less than one spacing late keeps to the grid, a later one starts it anew from now.
    // With 40 ms apart and 100 due, a picture at 110 makes the next due at 140, while one at 145
    // makes it 185, so missed pictures are not caught up in a burst.
    nextDueMs_ = now - nextDueMs_ < apart ? nextDueMs_ + apart : now + apart;
    if (rendererGone_ || !block_ || view_->width() != width_ || view_->height() != height_)
        return;
    // Lets paint events through the event filter while the picture is taken; outside these lines
    // they are swallowed.
    grabbing_ = true;
    QImage picture = drawnPicture(watched_);
    grabbing_ = false;
    // A picture that is null or of another size than the block's is not written; the page is then
    // drawn by the slower way below.
    if (!picture.isNull() && picture.width() == width_ && picture.height() == height_) {
        writer_.write(block_, width_, height_, std::move(picture), ++sequence_);
        ++pace_.pictures;
        if (firstSinceLoad_)
            firstPictureDrawn();
        return;
    }
    // Not drawn by a widget of one picture: drawn into its slot here.
    QImage slot = pagewire::openPicture(*block_, width_, height_, ++sequence_);
    // The sequence number is used up even if no slot is opened, so numbers may skip but do not
    // repeat.
    if (slot.isNull())
        return;
    // The slot may hold an older picture, and drawing a transparent page over it would let that
    // show through.
    slot.fill(Qt::transparent);
    grabbing_ = true;
    view_->render(&slot);
    grabbing_ = false;
    pagewire::closePicture(*block_, sequence_);
    ++pace_.pictures;
    // Without a watched widget this picture does not end the start, as it may come before the
    // engine has drawn anything. A later picture of a watched widget or the starting timer ends
    // it.
    if (watched_ && firstSinceLoad_)
        firstPictureDrawn();
}

bool HostPage::eventFilter(QObject* watched, QEvent* event)
{
    // The filter stays on a replaced widget for as long as that lives; its events pass untouched.
    if (watched != watched_)
        return false;
    if (event->type() == QEvent::Timer)
        return drawWhenDue(event);
    return event->type() == QEvent::Paint && !grabbing_;
}

void HostPage::addScript(const pagewire::Packet& packet)
{
    const qsizetype line = packet.text.indexOf('\n');
    // The text is a name, a line break and the source. Both a missing break (-1) and an empty name
    // (0) are refused.
    if (line <= 0)
        return;
    const QString name = QString::fromUtf8(packet.text.left(line));
    // Scripts of the same name do not replace each other in the collection, so the old ones are
    // taken out first, or each load would run them all.
    for (const QWebEngineScript& old : page_->scripts().find(name))
        page_->scripts().remove(old);
    QWebEngineScript script;
    script.setName(name);
    // 0 to 2 are the values the enumeration has: deferred, document ready and document creation.
    // Anything outside goes to the nearer end.
    script.setInjectionPoint(QWebEngineScript::InjectionPoint(std::clamp<std::int64_t>(packet.v[0], 0, 2)));
    script.setWorldId(packet.v[1] == 1 ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(packet.v[2] != 0);
    script.setSourceCode(QString::fromUtf8(packet.text.mid(line + 1)));
    page_->scripts().insert(script);
}

// An id of 0 asks for no answer. With any other, the result is sent back under the same id, by
// which the program can match the two.
void HostPage::runScript(const pagewire::Packet& packet)
{
    const QString source = QString::fromUtf8(packet.text);
    const quint32 world = packet.v[0] == 1 ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld;
    if (packet.id == 0) {
        page_->runJavaScript(source, world);
        return;
    }
    const std::uint32_t id = packet.id;
    QPointer<HostPage> self(this);
    page_->runJavaScript(source, world, [self, id](const QVariant& result) {
        if (!self)
            return;
        pagewire::Packet answer = packetOf(pagewire::Kind::Answer, self->number_, id);
        // Numbers and truth values become text, while an object or a list has no text form and
        // gives an empty answer.
        answer.text = result.toString().toUtf8().left(kMostTold);
        self->tell(answer);
    });
}

void HostPage::mouse(const pagewire::Packet& packet)
{
    // The focus proxy is the widget that takes the page's input; the view itself stands in while
    // there is none.
    QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
    // A point outside is moved to the edge: x of 700 in a view 640 wide becomes 640.
    const QPointF local(std::clamp(packet.x, 0.0, double(view_->width())),
                        std::clamp(packet.y, 0.0, double(view_->height())));
    const QPointF global = target->mapToGlobal(local);
    const auto type = QEvent::Type(packet.v[0]);
    // The type is a bare number from the packet, and a mouse event object must not carry the type
    // of some other event.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
        return;
    const auto modifiers = Qt::KeyboardModifiers(int(packet.v[3]));
    if (type == QEvent::MouseButtonPress) {
        view_->setFocus(Qt::MouseFocusReason);
        // A press is preceded by a move to the same point with no button held, so that the page
        // has the pointer over the element before it is pressed, as with a real mouse.
        QMouseEvent arrive(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton, modifiers,
                           QPointingDevice::primaryPointingDevice());
        QApplication::sendEvent(target, &arrive);
    }
    QMouseEvent event(type, local, local, global, Qt::MouseButton(int(packet.v[1])), Qt::MouseButtons(int(packet.v[2])),
                      modifiers, QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(target, &event);
}

void HostPage::wheel(const pagewire::Packet& packet)
{
    QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
    const QPointF local(std::clamp(packet.x, 0.0, double(view_->width())),
                        std::clamp(packet.y, 0.0, double(view_->height())));
    // v[4] holds the buttons in its low 8 bits and the modifiers above them: 0x400000001 is the
    // left button (1) with Ctrl (0x04000000). v[5] holds the scroll phase in the same way, with
    // the inverted flag above: 0x102 is phase 2, inverted.
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(int(packet.v[0]), int(packet.v[1])),
                      QPoint(int(packet.v[2]), int(packet.v[3])), Qt::MouseButtons(int(packet.v[4] & 0xFF)),
                      Qt::KeyboardModifiers(int(packet.v[4] >> 8)), Qt::ScrollPhase(int(packet.v[5] & 0xFF)),
                      (packet.v[5] >> 8) != 0, Qt::MouseEventNotSynthesized, QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(target, &event);
}

void HostPage::key(const pagewire::Packet& packet)
{
    const auto type = QEvent::Type(packet.v[0]);
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return;
    QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
    // The repeat count is held to 1 to 100, so a count left at 0 is one key press. The native
    // codes are 0, as no real keyboard is behind the event.
    QKeyEvent event(type, int(packet.v[1]), Qt::KeyboardModifiers(int(packet.v[2])), 0, 0, 0,
                    QString::fromUtf8(packet.text), packet.v[4] != 0, quint16(std::clamp<std::int64_t>(packet.v[3], 1, 100)),
                    QInputDevice::primaryKeyboard());
    QApplication::sendEvent(target, &event);
}

}  // namespace kvn
