/*
 * Drives one page that lives in another process. Requests leave as packets through send, which
 * stamps the page's number, and what the host tells comes back through received, which updates the
 * remembered state and calls the listener's events. Pictures take a separate path: resize hands
 * the host a shared block, and pickUpPicture copies the newest picture out of it on a pool thread
 * and delivers it on the GUI thread. A hold, begun before a load, makes pickUpPicture pass over
 * pictures until that load has produced one worth showing.
 */
#include "sources/browser/page_host.h"

#include "platform/shared_block.h"
#include "sources/browser/own_servers.h"
#include "sources/browser/page_host_process.h"
#include "sources/browser/page_wire.h"
#include "sources/video_frame.h"
#include "ui/kit/quit_joined_pool.h"

#include <QCoreApplication>
#include <QPointer>

namespace kvn {

namespace {

using pagewire::Kind;
using pagewire::Packet;

Packet packetOf(Kind kind, std::uint32_t id = 0)
{
    Packet packet;
    packet.kind = kind;
    packet.id = id;
    return packet;
}

// Where the pages' pictures are copied out of their blocks.
QuitJoinedPool& picturePool()
{
    static QuitJoinedPool pool(2);
    return pool;
}

// The ports as decimal text with commas between them, such as "8080,9000"; empty when there are
// none.
QString ownPortsText()
{
    QStringList ports;
    for (const int port : currentOwnServerPorts())
        ports << QString::number(port);
    return ports.join(u',');
}

}  // namespace

std::unique_ptr<PageHost> PageHost::start(Source source, Events events, QString* why)
{
    // A folder decides the kind before offTheRecord does. The kind has to be worked out here,
    // since the folder is moved away in the next statement.
    const HostProcess::Kind kind = source.folder         ? HostProcess::Kind::Files
                                   : source.offTheRecord ? HostProcess::Kind::OffTheRecord
                                                         : HostProcess::Kind::Network;
    std::shared_ptr<HostProcess> host = source.folder && source.offTheRecord
                                            ? HostProcess::ofItsOwn(std::move(source.folder), why)
                                            : HostProcess::forPages(kind, std::move(source.folder), why);
    if (!host)
        return nullptr;
    picturePool();  // made on the GUI thread, as its quit needs
    std::unique_ptr<PageHost> page(new PageHost(std::move(host), std::move(events), source.offTheRecord));
    // The number comes from the host only once the page exists to be registered, and send puts it
    // on the page's packets, so nothing may be sent before this.
    page->number_ = page->host_->join(page.get());
    return page;
}

// copying_ is shared with the running copy, which may finish and clear the flag after the page has
// been deleted.
PageHost::PageHost(std::shared_ptr<HostProcess> host, Events events, bool offTheRecord)
    : host_(std::move(host)), events_(std::move(events)), offTheRecord_(offTheRecord),
      copying_(std::make_shared<std::atomic<bool>>(false))
{
}

PageHost::~PageHost() { host_->leave(number_); }

// The page leaves its host at once but is deleted from the event loop, so a caller further up the
// stack may still be inside it. The destructor then calls leave a second time with the same
// number, so leave has to accept a number that has already left.
void PageHost::retire(std::unique_ptr<PageHost> page)
{
    if (!page)
        return;
    page->events_ = {};
    page->host_->leave(page->number_);
    page.release()->deleteLater();
}

const std::shared_ptr<const LocalFolder>& PageHost::folder() const { return host_->folder(); }

long long PageHost::pid() const { return host_->pid(); }

// The host reports the process id as seen from inside it, so it is translated before anyone
// outside uses it.
long long PageHost::rendererPid() const { return host_->outsidePid(rendererPid_); }

QString PageHost::fence() const { return host_->fence(); }

void PageHost::send(Packet& packet, const std::vector<int>& descriptors)
{
    packet.page = number_;
    // A load asked of the page: the end the host tells next ends a hold.
    if (packet.kind == Kind::Load || packet.kind == Kind::Reload || packet.kind == Kind::Back ||
        packet.kind == Kind::Forward)
        loadAskedSinceHold_ = true;
    host_->send(packet, descriptors);
}

void PageHost::received(const Packet& packet)
{
    switch (packet.kind) {
    case Kind::Loaded:
        url_ = QUrl::fromEncoded(packet.text);
        // The end of a load counts only if one was asked for after the hold began; a leftover from
        // before it changes nothing. A negative sequence is raised to 0, as the cast to unsigned
        // would otherwise make it huge and no picture would pass until the hold timed out.
        if (holding_ && loadAskedSinceHold_) {
            loadedSinceHold_ = true;
            drawnBeforeLoaded_ = std::uint64_t(std::max<std::int64_t>(packet.v[1], 0));
        }
        if (events_.loaded)
            events_.loaded(packet.v[0] != 0);
        break;
    case Kind::Url:
        url_ = QUrl::fromEncoded(packet.text);
        canGoBack_ = packet.v[0] != 0;
        canGoForward_ = packet.v[1] != 0;
        if (events_.moved)
            events_.moved();
        break;
    case Kind::Answer: {
        const auto found = answers_.find(packet.id);
        if (found == answers_.end())
            break;
        // Taken out of the map before it is called, because the answer may itself run another
        // script and change the map. An id not found, such as one pushed out by the limit, is
        // ignored.
        const std::function<void(const QString&)> answer = std::move(found->second);
        answers_.erase(found);
        answer(QString::fromUtf8(packet.text));
        break;
    }
    case Kind::Console:
        if (events_.console)
            events_.console(QString::fromUtf8(packet.text));
        break;
    case Kind::Pong:
        if (events_.answered)
            events_.answered();
        break;
    case Kind::RendererEnded:
        // With v holding 1, 9 and 1 the end is Budget and the text reads "page process ended,
        // status 1 code 9, past its memory budget".
        if (events_.ended)
            events_.ended(packet.v[2] != 0 ? End::Budget : End::Renderer,
                          QStringLiteral("page process ended, status %1 code %2%3")
                              .arg(QString::number(packet.v[0]), QString::number(packet.v[1]),
                                   packet.v[2] != 0 ? QStringLiteral(", past its memory budget") : QString()));
        break;
    case Kind::Log:
        // Cut as bytes before decoding, so one packet adds at most 400 bytes of text to the log.
        lines_.log(QString::fromUtf8(packet.text.left(400)));
        break;
    case Kind::Renderer:
        rendererPid_ = packet.v[0];
        break;
    case Kind::FirstPicture:
        // Clamped while still 64 bits wide, so narrowing to int cannot wrap. The upper limit for
        // the time, 1 << 30 ms, is a little over 12 days.
        firstPictureBehind_ = int(std::clamp<std::int64_t>(packet.v[0], 0, 1 << 20));
        firstPictureMs_ = int(std::clamp<std::int64_t>(packet.v[1], 0, 1 << 30));
        break;
    default:
        break;
    }
}

// Only the first end is told. The listener is called through a local copy, since retire clears
// events_ and would otherwise destroy the function while it runs.
void PageHost::hostEnded(End end, const QString& why)
{
    if (ended_)
        return;
    ended_ = true;
    // Told last: the listener may retire this page.
    if (const std::function<void(End, const QString&)> ended = events_.ended)
        ended(end, why);
}

void PageHost::load(const QUrl& address)
{
    if (host_->kind() != HostProcess::Kind::Files) {
        // The ports as the settings stand now, before the page may reach for them.
        Packet ports = packetOf(Kind::OwnPorts);
        ports.text = ownPortsText().toUtf8();
        // Sent to the host directly and not through send, so it does not carry this page's number.
        // It goes ahead of the load packet, so the host is given the current ports first.
        host_->send(ports);
    }
    Packet packet = packetOf(Kind::Load);
    packet.text = address.toEncoded();
    // Back to "not drawn yet" before the request leaves, so the figures of the load before are not
    // read as this one's.
    firstPictureBehind_ = firstPictureMs_ = -1;
    send(packet);
}

void PageHost::back()
{
    Packet packet = packetOf(Kind::Back);
    send(packet);
}

void PageHost::forward()
{
    Packet packet = packetOf(Kind::Forward);
    send(packet);
}

void PageHost::reload()
{
    Packet packet = packetOf(Kind::Reload);
    send(packet);
}

// Without an answer the packet keeps id 0 and nothing is stored. Otherwise the id, counted up from
// 1 and shared with audible and ping, leads the host's Answer packet back to the function.
void PageHost::runScript(const QString& script, bool programWorld, std::function<void(const QString&)> answer)
{
    Packet packet = packetOf(Kind::Script);
    packet.v[0] = programWorld ? 1 : 0;
    packet.text = script.toUtf8();
    if (answer) {
        packet.id = ++nextId_;
        // Ids grow, so the first entry of the map is the oldest. It is dropped without being
        // called, so a caller must not count on hearing back.
        if (answers_.size() >= kMostAnswers)
            answers_.erase(answers_.begin());  // a host that never answers keeps none
        answers_[packet.id] = std::move(answer);
    }
    send(packet);
}

void PageHost::audible(std::function<void(const QString&)> answer)
{
    Packet packet = packetOf(Kind::Audible, ++nextId_);
    if (answers_.size() >= kMostAnswers)
        answers_.erase(answers_.begin());
    answers_[packet.id] = std::move(answer);
    send(packet);
}

void PageHost::addScript(const QString& name, const QString& source, int injectionPoint, bool programWorld,
                         bool subFrames)
{
    Packet packet = packetOf(Kind::AddScript);
    packet.v[0] = injectionPoint;
    packet.v[1] = programWorld ? 1 : 0;
    packet.v[2] = subFrames ? 1 : 0;
    // The newline marks where the name ends and the source begins, so a name must not contain one.
    packet.text = name.toUtf8() + '\n' + source.toUtf8();
    send(packet);
}

void PageHost::removeScript(const QString& name)
{
    Packet packet = packetOf(Kind::RemoveScript);
    packet.text = name.toUtf8();
    send(packet);
}

void PageHost::setCapturePrefix(const QString& prefix)
{
    Packet packet = packetOf(Kind::Capture);
    packet.text = prefix.toUtf8();
    send(packet);
}

// Asking for the present size again keeps the block. When a new block cannot be made, the old
// block and size stay in use and false is returned. A copy still running holds its own share of
// the old block and delivers a picture of the old size.
bool PageHost::resize(int width, int height)
{
    if (width == width_ && height == height_ && block_)
        return true;
    SharedBlockError error;
    std::shared_ptr<SharedBlock> block = createSealedSharedBlock(pagewire::blockBytes(width, height), &error);
    if (!block)
        return false;
    Packet packet = packetOf(Kind::Size);
    packet.v[0] = width;
    packet.v[1] = height;
    send(packet, {block->descriptor()});
    block_ = std::move(block);
    width_ = width;
    height_ = height;
    // Sequences taken from the old block say nothing about the new one, so its first picture must
    // count as new.
    taken_ = 0;
    return true;
}

// Call this before asking for the load: send notes a load only from here on, and one already under
// way would not end the hold. A second call restarts the time limit.
void PageHost::holdPicturesUntilLoaded()
{
    ++holds_;
    holding_ = true;
    loadAskedSinceHold_ = false;
    loadedSinceHold_ = false;
    heldFor_.start();
}

void PageHost::setInterval(int milliseconds)
{
    Packet packet = packetOf(Kind::Interval);
    packet.v[0] = milliseconds;
    send(packet);
}

void PageHost::mouse(int type, int button, int buttons, int modifiers, double x, double y)
{
    Packet packet = packetOf(Kind::Mouse);
    packet.v[0] = type;
    packet.v[1] = button;
    packet.v[2] = buttons;
    packet.v[3] = modifiers;
    packet.x = x;
    packet.y = y;
    send(packet);
}

void PageHost::wheel(QPoint pixels, QPoint angle, int buttons, int modifiers, int phase, bool inverted, double x,
                     double y)
{
    Packet packet = packetOf(Kind::Wheel);
    packet.v[0] = pixels.x();
    packet.v[1] = pixels.y();
    packet.v[2] = angle.x();
    packet.v[3] = angle.y();
    // Two values share one number: buttons in the low 8 bits, modifiers above them. Buttons 1 with
    // modifiers 0x04000000 give 0x400000001, which is why the modifiers are widened to 64 bits
    // before the shift. Below, phase 2 with inverted set gives 0x102.
    packet.v[4] = (buttons & 0xFF) | (std::int64_t(modifiers) << 8);
    packet.v[5] = (phase & 0xFF) | (inverted ? 0x100 : 0);
    packet.x = x;
    packet.y = y;
    send(packet);
}

void PageHost::key(int type, int key, int modifiers, const QString& text, bool autoRepeat, int count)
{
    Packet packet = packetOf(Kind::Key);
    packet.v[0] = type;
    packet.v[1] = key;
    packet.v[2] = modifiers;
    packet.v[3] = count;
    packet.v[4] = autoRepeat ? 1 : 0;
    packet.text = text.toUtf8();
    send(packet);
}

// The reply arrives as Pong, and received calls answered for it without comparing the id.
void PageHost::ping()
{
    Packet packet = packetOf(Kind::Ping, ++nextId_);
    send(packet);
}

void PageHost::killRenderer()
{
    Packet packet = packetOf(Kind::KillRenderer);
    send(packet);
}

void PageHost::pickUpPicture(std::function<void(std::shared_ptr<VideoFrame>)> deliver)
{
    // A call made while a copy runs is dropped along with its deliver, so the caller has to keep
    // asking.
    if (!block_ || copying_->load())
        return;
    const std::uint64_t sequence = pagewire::newestPicture(*block_, width_, height_, taken_);
    if (sequence == 0)
        return;
    // Noted before the hold is looked at, so a picture passed over during a hold is not offered
    // again.
    taken_ = sequence;
    // Held, a picture drawn since the load ends the hold unless it is clear.
    bool unlessClear = false;
    if (holding_) {
        // Say the load ended with drawnBeforeLoaded_ at 7. Picture 7 is skipped; picture 8 is
        // copied, but the hold stays until the copy shows that it is not clear. Once kMostHeldMs
        // has passed, the hold ends here and the picture is taken whatever it contains.
        const bool longEnough = heldFor_.elapsed() >= kMostHeldMs;
        if ((!loadedSinceHold_ || sequence <= drawnBeforeLoaded_) && !longEnough)
            return;
        unlessClear = !longEnough;
        holding_ = unlessClear;
    }
    copying_->store(true);
    QuitJoinedPool& pool = picturePool();
    // The job owns shares of the block and the flag and touches no member of the page. Through
    // self it reaches the page only on the GUI thread.
    pool.pool.start([&pool, block = block_, width = width_, height = height_, sequence, copying = copying_,
                     unlessClear, hold = holds_, self = QPointer<PageHost>(this),
                     deliver = std::move(deliver)]() mutable {
        std::shared_ptr<VideoFrame> frame;
        // During quit the copy is skipped, but the flag below is still cleared.
        if (!pool.quitting) {
            frame = VideoFrame::allocate(PixFmt::BgraPremul, width, height);
            bool clear = false;
            if (!pagewire::copyPicture(*block, width, height, sequence, frame->planes[0],
                                       std::size_t(frame->strides[0]), &frame->opaque,
                                       unlessClear ? &clear : nullptr) ||
                clear)
                frame.reset();
        }
        // Cleared before the check for a frame; after a failed or clear copy the page could
        // otherwise never take another picture.
        copying->store(false);
        if (!frame)
            return;
        // Handed over on the GUI thread, where the page is known to be there still.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, unlessClear, hold, frame = std::move(frame), deliver = std::move(deliver)] {
                if (!self)
                    return;
                // Whether the picture was clear is known only after the copy, so the hold ends
                // here, and only if no newer hold began meanwhile.
                if (unlessClear && self->holds_ == hold)
                    self->holding_ = false;
                deliver(frame);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace kvn
