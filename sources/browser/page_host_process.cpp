#include "sources/browser/page_host_process.h"

#include "platform/packet_channel.h"
#include "platform/process_group.h"
#include "platform/shared_block.h"
#include "sources/browser/local_folder.h"
#include "sources/browser/page_host_launch.h"
#include "sources/browser/page_wire.h"
#include "sources/browser/refusal_log.h"
#include "ui/kit/quit_joined_pool.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <chrono>
#include <csignal>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvn {

namespace {

using pagewire::Kind;
using pagewire::Packet;

// What of a host's own output reaches the log: a line at most this long.
constexpr qsizetype kLongestLine = 400;
// Packets handed to the GUI thread and not yet taken: past this the
// reading thread waits, the channel fills and the host waits for room, so
// a host that floods the program holds itself up, not the program's memory.
constexpr int kMostHanded = 256;

Packet packetOf(Kind kind, std::uint32_t id = 0)
{
    Packet packet;
    packet.kind = kind;
    packet.id = id;
    return packet;
}

// Where the files a host asks for are opened: its reading thread never
// waits on a disk (and so neither does an end that joins it).
QuitJoinedPool& filePool()
{
    static QuitJoinedPool pool(2);
    return pool;
}

// A host that was ended is reaped once its end shows, and its private
// folder (where it had one) removed; nothing waits for it.
void reapWhenEnded(int pidfd, const QString& privateFolder)
{
    auto* watch = new QSocketNotifier(pidfd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(watch, &QSocketNotifier::activated, watch, [watch, pidfd, privateFolder] {
        siginfo_t info{};
        if (::waitid(idtype_t(P_PIDFD), id_t(pidfd), &info, WEXITED | WNOHANG) == 0 && info.si_pid == 0)
            return;  // not yet
        if (!privateFolder.isEmpty())
            QDir(privateFolder).removeRecursively();
        ::close(pidfd);
        watch->deleteLater();
    });
}

}  // namespace

std::unique_ptr<PageHost> PageHost::start(std::shared_ptr<const LocalFolder> folder, Events events, QString* why)
{
    int helperEnd = -1;
    std::string error;
    std::unique_ptr<PacketChannel> channel = PacketChannel::pair(&helperEnd, &error);
    if (!channel) {
        *why = QStringLiteral("No page host: ") + QString::fromStdString(error);
        return nullptr;
    }
    std::optional<PageHostLaunch> launch = pageHostLaunch(folder->host(), helperEnd, why);
    if (!launch) {
        ::close(helperEnd);
        return nullptr;
    }
    const std::optional<ConfinedChild> child = startConfined(launch->command, &error);
    ::close(helperEnd);
    if (!child) {
        if (!launch->privateFolder.isEmpty())
            QDir(launch->privateFolder).removeRecursively();
        *why = QStringLiteral("No page host: ") + QString::fromStdString(error);
        return nullptr;
    }
    std::unique_ptr<PageHost> host(new PageHost(std::move(folder), std::move(events)));
    host->channel_ = std::move(channel);
    host->pid_ = child->pid;
    host->pidfd_ = child->pidfd;
    host->output_ = child->output;
    host->failure_ = child->failure;
    host->privateFolder_ = launch->privateFolder;
    host->fence_ = fenceName(launch->command.fence);
    PageHost* self = host.get();
    host->pidWatch_ = new QSocketNotifier(host->pidfd_, QSocketNotifier::Read, self);
    connect(host->pidWatch_, &QSocketNotifier::activated, self, [self] { self->processEnded(); });
    host->outputWatch_ = new QSocketNotifier(host->output_, QSocketNotifier::Read, self);
    connect(host->outputWatch_, &QSocketNotifier::activated, self, [self] { self->readOutput(); });
    host->failureWatch_ = new QSocketNotifier(host->failure_, QSocketNotifier::Read, self);
    connect(host->failureWatch_, &QSocketNotifier::activated, self, [self] { self->failureReported(); });
    filePool();  // made on the GUI thread, as its quit needs
    host->reader_ = std::thread([self] { self->readPackets(); });
    return host;
}

PageHost::PageHost(std::shared_ptr<const LocalFolder> folder, Events events)
    : folder_(std::move(folder)), events_(std::move(events))
{
}

PageHost::~PageHost()
{
    ending_ = true;
    channel_->close();
    if (reader_.joinable())
        reader_.join();
    delete pidWatch_;
    delete outputWatch_;
    delete failureWatch_;
    killGroup(pid_, processesBelow(pid_));
    reapWhenEnded(pidfd_, privateFolder_);
    ::close(output_);
    ::close(failure_);
}

void PageHost::retire(std::unique_ptr<PageHost> host)
{
    if (!host)
        return;
    host->events_ = {};
    host.release()->deleteLater();
}

void PageHost::send(const Packet& packet, const std::vector<int>& descriptors)
{
    // A host whose room is full has stopped reading: the heartbeat finds it.
    pagewire::send(*channel_, packet, descriptors);
}

// The reading thread.
void PageHost::readPackets()
{
    std::vector<std::uint8_t> bytes;
    std::vector<int> descriptors;
    while (channel_->receive(bytes, descriptors)) {
        std::optional<Packet> packet = pagewire::read(bytes, descriptors);
        // The host hands over nothing: what it sends along is closed.
        for (const int fd : descriptors)
            ::close(fd);
        descriptors.clear();
        if (!packet)
            break;  // not a packet of a host's: it is ended as a broken one
        if (packet->kind == Kind::Open) {
            answerOpen(*packet);
            continue;
        }
        while (handed_.load() >= kMostHanded && !ending_.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++handed_;
        QMetaObject::invokeMethod(
            this,
            [this, packet = std::move(*packet)] {
                --handed_;
                received(packet);
            },
            Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            failureReported();  // one that could not be confined says so before it ends
            tellEnd(End::Host, QStringLiteral("the page host stopped talking"));
        },
        Qt::QueuedConnection);
}

// The reading thread: a file of the page's folder, opened on the file pool
// from the held folder as every file of a page is (local_folder.h), or why not.
void PageHost::answerOpen(const Packet& packet)
{
    QuitJoinedPool& pool = filePool();
    pool.pool.start([&pool, channel = channel_, folder = folder_, id = packet.id, path = QString::fromUtf8(packet.text)] {
        if (pool.quitting)
            return;
        Packet answer = packetOf(Kind::File, id);
        QString why;
        const int fd = folder->openFile(path, &why);
        if (fd >= 0) {
            pagewire::send(*channel, answer, {fd});
            ::close(fd);
            return;
        }
        answer.text = why.toUtf8();
        pagewire::send(*channel, answer);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [path = path.left(200), why] { logBrowserRefusal(QStringLiteral("%1 is not shown: %2").arg(path, why)); },
            Qt::QueuedConnection);
    });
}

void PageHost::received(const Packet& packet)
{
    switch (packet.kind) {
    case Kind::Loaded:
        url_ = QUrl::fromEncoded(packet.text);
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
        if (events_.ended)
            events_.ended(End::Renderer, QStringLiteral("page process ended, status %1 code %2")
                                             .arg(QString::number(packet.v[0]), QString::number(packet.v[1])));
        break;
    case Kind::Log:
        logBrowserLine(QString::fromUtf8(packet.text.left(kLongestLine)));
        break;
    case Kind::Renderer:
        rendererPid_ = packet.v[0];
        break;
    default:
        break;
    }
}

void PageHost::readOutput()
{
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(output_, buffer, sizeof buffer)) > 0) {
        outputLine_.append(buffer, n);
        for (qsizetype end; (end = outputLine_.indexOf('\n')) >= 0;) {
            const QByteArray line = outputLine_.left(std::min(end, kLongestLine)).trimmed();
            outputLine_.remove(0, end + 1);
            if (!line.isEmpty())
                logBrowserRefusal(QStringLiteral("page host: ") + QString::fromUtf8(line));
        }
        if (outputLine_.size() > kLongestLine)
            outputLine_.clear();
    }
    if (n == 0)
        outputWatch_->setEnabled(false);
}

void PageHost::failureReported()
{
    const std::optional<std::string> failure = confinementFailure(failure_);
    if (!failure)
        return;
    failureWatch_->setEnabled(false);
    if (failure->empty())
        return;  // its program runs
    const QString text = QString::fromStdString(*failure);
    if (text.startsWith(QLatin1String("making its namespaces")))
        noteNamespacesRefused();
    tellEnd(End::Confinement, QStringLiteral("the page host could not be confined: ") + text);
}

void PageHost::processEnded()
{
    pidWatch_->setEnabled(false);
    failureReported();  // a failure before its program ran says more than its exit
    tellEnd(End::Host, QStringLiteral("the page host ended"));
}

void PageHost::tellEnd(End end, const QString& why)
{
    if (ended_)
        return;
    ended_ = true;
    // Told last: the listener may retire this host.
    if (const std::function<void(End, const QString&)> ended = events_.ended)
        ended(end, why);
}

void PageHost::load(const QUrl& address)
{
    Packet packet = packetOf(Kind::Load);
    packet.text = address.toEncoded();
    send(packet);
}

void PageHost::back() { send(packetOf(Kind::Back)); }

void PageHost::forward() { send(packetOf(Kind::Forward)); }

void PageHost::reload() { send(packetOf(Kind::Reload)); }

void PageHost::runScript(const QString& script, bool programWorld, std::function<void(const QString&)> answer)
{
    Packet packet = packetOf(Kind::Script);
    packet.v[0] = programWorld ? 1 : 0;
    packet.text = script.toUtf8();
    if (answer) {
        packet.id = ++nextId_;
        answers_[packet.id] = std::move(answer);
    }
    send(packet);
}

void PageHost::addScript(const QString& name, const QString& source, int injectionPoint, bool programWorld,
                         bool subFrames)
{
    Packet packet = packetOf(Kind::AddScript);
    packet.v[0] = injectionPoint;
    packet.v[1] = programWorld ? 1 : 0;
    packet.v[2] = subFrames ? 1 : 0;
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

bool PageHost::resize(int width, int height)
{
    if (width == width_ && height == height_ && block_)
        return true;
    SharedBlockError error;
    std::unique_ptr<SharedBlock> block = createSealedSharedBlock(pagewire::blockBytes(width, height), &error);
    if (!block)
        return false;
    Packet packet = packetOf(Kind::Size);
    packet.v[0] = width;
    packet.v[1] = height;
    send(packet, {block->descriptor()});
    block_ = std::move(block);
    width_ = width;
    height_ = height;
    shown_ = 0;
    return true;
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

void PageHost::ping() { send(packetOf(Kind::Ping, ++nextId_)); }

void PageHost::killRenderer() { send(packetOf(Kind::KillRenderer)); }

std::optional<QImage> PageHost::newPicture()
{
    if (!block_)
        return std::nullopt;
    return pagewire::readPicture(*block_, width_, height_, shown_);
}

}  // namespace kvn
