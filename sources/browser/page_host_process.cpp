#include "sources/browser/page_host_process.h"

#include "app/log.h"
#include "platform/packet_channel.h"
#include "platform/process_group.h"
#include "platform/tcp_peer_user.h"
#include "sources/browser/local_folder.h"
#include "sources/browser/page_budget.h"
#include "sources/browser/page_host.h"
#include "sources/browser/page_host_launch.h"
#include "sources/browser/page_wire.h"
#include "sources/browser/refusal_log.h"
#include "sources/release_thread.h"
#include "ui/kit/quit_joined_pool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvn {

namespace {

using Wire = pagewire::Kind;
using pagewire::Packet;

// What of a host's own output reaches the log: a line at most this long.
constexpr qsizetype kLongestLine = 400;
// What a packet waiting for the GUI thread counts for beside its text.
constexpr std::size_t kPacketCost = 256;
// The heartbeat, and how many of them a host may leave unanswered: once it
// answered, 15 s; before, while it starts on a loaded machine, 60 s.
constexpr int kHeartbeatMs = 3000;
constexpr int kSilentBeats = 5;
constexpr int kStartingBeats = 20;

// Where the files a host asks for are opened: its reading thread never
// waits on a disk (and so neither does an end that joins it).
QuitJoinedPool& filePool()
{
    static QuitJoinedPool pool(2);
    return pool;
}

// The running hosts pages share: one for each folder's pages, one for the
// operator's pages from the network and one for pages off the record.
std::vector<std::weak_ptr<HostProcess>>& sharedHosts()
{
    static std::vector<std::weak_ptr<HostProcess>> hosts;
    return hosts;
}

// Whether `host` draws pages of `kind` from `folder`: a folder's host only
// that folder's, whose addresses it was confined to.
bool draws(const HostProcess& host, HostProcess::Kind kind, const LocalFolder* folder)
{
    if (host.ended() || host.kind() != kind)
        return false;
    if (kind != HostProcess::Kind::Files)
        return true;
    return folder && host.folder() && host.folder()->samePages(*folder);
}

std::shared_ptr<HostProcess> runningHost(HostProcess::Kind kind, const LocalFolder* folder)
{
    std::vector<std::weak_ptr<HostProcess>>& hosts = sharedHosts();
    std::erase_if(hosts, [](const std::weak_ptr<HostProcess>& host) { return host.expired(); });
    for (const std::weak_ptr<HostProcess>& each : hosts)
        if (std::shared_ptr<HostProcess> host = each.lock(); host && draws(*host, kind, folder))
            return host;
    return nullptr;
}

// How long a host that was asked to end (its channel closed) has to end
// by itself, its profile written, before it is killed.
constexpr int kEndingMs = 2500;

// A host asked to end, ended: on a thread of its own, which the program's
// quit gives a moment (sources/release_thread.h), it waits for the host's
// own end, kills it past that, reaps it and removes its private folder
// (where it had one), and its sockets no longer count as the program's.
// Nothing of the GUI thread's waits for it.
void endWhenDone(long long pid, int pidfd, const QString& privateFolder, HelperCgroup cgroup,
                 std::optional<ProfileCopy> profile, bool ran, uid_t user)
{
    endAside([pid, pidfd, privateFolder, cgroup, profile, ran, user]() mutable {
        pollfd ended{pidfd, POLLIN, 0};
        if (::poll(&ended, 1, kEndingMs) != 1)
            killGroup(pid, processesBelow(pid));
        // Its sockets counted as the program's until it was gone (its id
        // is no other process's until it is reaped).
        stopCountingAsThisProcess(pid);
        siginfo_t info{};
        ::waitid(idtype_t(P_PIDFD), id_t(pidfd), &info, WEXITED);
        // Its profile first: the program's quit gives this a moment only.
        if (profile)
            profileHostEnded(*profile, ran, user);
        if (!privateFolder.isEmpty())
            QDir(privateFolder).removeRecursively();
        removeHelperCgroup(cgroup);
        ::close(pidfd);
    });
}

// What a host's processes may hold together where a cgroup bounds them: a
// page process's budget for each page it draws, and its own share.
std::uint64_t hostMemory(std::size_t pages)
{
    return (std::uint64_t(1) << 30) + std::uint64_t(kPageProcessMostBytes) * std::max<std::size_t>(pages, 1);
}

// A cgroup of its own for a host, where this machine lets the program make
// one; said once where it does not, as this user's own programs are then
// judged as another account's while a host of pages from the network runs.
HelperCgroup hostCgroup()
{
    std::string why;
    std::optional<HelperCgroup> made = makeHelperCgroup(hostMemory(1), &why);
    static bool told = false;
    if (!made && !told) {
        told = true;
        logInfo(QStringLiteral("Web Browser: page hosts run without a cgroup of their own (%1): while a page from "
                               "the network is shown, this user's programs on this computer count as another "
                               "account's on Kavren's ports")
                    .arg(QString::fromStdString(why)));
    }
    return made.value_or(HelperCgroup{});
}

PageSource sourceOf(HostProcess::Kind kind, const std::shared_ptr<const LocalFolder>& folder)
{
    switch (kind) {
    case HostProcess::Kind::Files:
        return PageSource{PageSource::Kind::Files, folder ? folder->host() : QString()};
    case HostProcess::Kind::Network:
        return PageSource{PageSource::Kind::Network, {}};
    case HostProcess::Kind::OffTheRecord:
        return PageSource{PageSource::Kind::OffTheRecord, {}};
    }
    return {};
}

}  // namespace

std::shared_ptr<HostProcess> HostProcess::forPages(Kind kind, std::shared_ptr<const LocalFolder> folder, QString* why)
{
    if (std::shared_ptr<HostProcess> running = runningHost(kind, folder.get())) {
        // A page past what the host draws would stay black, its host
        // taken for hung.
        if (running->pages_.size() >= pagewire::kMostPages) {
            *why = QStringLiteral("its page host draws %1 pages already; remove one to show this one")
                       .arg(pagewire::kMostPages);
            return nullptr;
        }
        return running;
    }
    std::shared_ptr<HostProcess> host = started(kind, std::move(folder), why);
    if (host)
        sharedHosts().push_back(host);
    return host;
}

std::shared_ptr<HostProcess> HostProcess::ofItsOwn(std::shared_ptr<const LocalFolder> folder, QString* why)
{
    return started(Kind::Files, std::move(folder), why);
}

std::shared_ptr<HostProcess> HostProcess::started(Kind kind, std::shared_ptr<const LocalFolder> folder, QString* why)
{
    int helperEnd = -1;
    std::string error;
    std::unique_ptr<PacketChannel> channel = PacketChannel::pair(&helperEnd, &error);
    if (!channel) {
        *why = QStringLiteral("No page host: ") + QString::fromStdString(error);
        return nullptr;
    }
    std::optional<PageHostLaunch> launch = pageHostLaunch(sourceOf(kind, folder), helperEnd, why);
    if (!launch) {
        ::close(helperEnd);
        return nullptr;
    }
    HelperCgroup cgroup = hostCgroup();
    launch->command.cgroup = cgroup.folder;
    const std::optional<ConfinedChild> child = startConfined(launch->command, &error);
    ::close(helperEnd);
    if (!child) {
        if (!launch->privateFolder.isEmpty())
            QDir(launch->privateFolder).removeRecursively();
        removeHelperCgroup(cgroup);
        if (launch->profile)
            endAside([profile = *launch->profile, user = launch->user] { profileHostEnded(profile, false, user); });
        *why = QStringLiteral("No page host: ") + QString::fromStdString(error);
        return nullptr;
    }
    const bool placed = !cgroup.path.empty() && (child->inCgroup || launch->command.fence == NetworkFence::SocketFilter);
    std::shared_ptr<HostProcess> host(new HostProcess(kind, std::move(folder)));
    host->channel_ = std::move(channel);
    host->pid_ = child->pid;
    host->pidfd_ = child->pidfd;
    host->output_ = child->output;
    host->failure_ = child->failure;
    host->privateFolder_ = launch->privateFolder;
    host->cgroup_ = cgroup;
    host->profile_ = launch->profile;
    host->user_ = launch->user;
    host->fence_ = fenceName(launch->command.fence);
    HostProcess* self = host.get();
    host->pidWatch_ = new QSocketNotifier(host->pidfd_, QSocketNotifier::Read, self);
    connect(host->pidWatch_, &QSocketNotifier::activated, self, [self] { self->processEnded(); });
    host->outputWatch_ = new QSocketNotifier(host->output_, QSocketNotifier::Read, self);
    connect(host->outputWatch_, &QSocketNotifier::activated, self, [self] { self->readOutput(); });
    host->failureWatch_ = new QSocketNotifier(host->failure_, QSocketNotifier::Read, self);
    connect(host->failureWatch_, &QSocketNotifier::activated, self, [self] { self->failureReported(); });
    host->heartbeat_ = new QTimer(self);
    connect(host->heartbeat_, &QTimer::timeout, self, [self] { self->heartbeat(); });
    host->heartbeat_->start(kHeartbeatMs);
    // A host of pages from the network shares this program's network: the
    // program's own servers refuse its connections as this process's own,
    // told apart by its id (a child of root's) or its cgroup.
    if (kind != Kind::Files)
        countAsThisProcess(host->pid_, launch->user, placed ? cgroup.id : 0);
    filePool();  // made on the GUI thread, as its quit needs
    host->reader_ = std::thread([self] { self->readPackets(); });
    for (Packet& packet : launch->first) {
        packet.page = 0;
        host->send(packet);
    }
    return host;
}

HostProcess::HostProcess(Kind kind, std::shared_ptr<const LocalFolder> folder)
    : kind_(kind), folder_(std::move(folder)), openFiles_(std::make_shared<std::atomic<int>>(0))
{
}

HostProcess::~HostProcess()
{
    ending_ = true;
    // Its end told, the host ends by itself, its profile written.
    channel_->close();
    if (reader_.joinable())
        reader_.join();
    delete pidWatch_;
    delete outputWatch_;
    delete failureWatch_;
    // Whether its program ran, where that was not read yet.
    if (const std::optional<std::string> failure = ran_ ? std::nullopt : confinementFailure(failure_))
        ran_ = failure->empty();
    endWhenDone(pid_, pidfd_, privateFolder_, cgroup_, profile_, ran_, user_);
    ::close(output_);
    ::close(failure_);
}

std::uint32_t HostProcess::join(PageHost* page)
{
    const std::uint32_t number = ++nextPage_;
    pages_[number] = page;
    boundMemory();
    Packet open;
    open.kind = Wire::OpenPage;
    open.page = number;
    open.v[0] = kind_ == Kind::OffTheRecord ? 1 : 0;
    send(open);
    return number;
}

void HostProcess::leave(std::uint32_t number)
{
    if (pages_.erase(number) == 0 || ended_)
        return;
    boundMemory();
    Packet close;
    close.kind = Wire::ClosePage;
    close.page = number;
    send(close);
}

void HostProcess::boundMemory()
{
    if (cgroup_.memoryBounded)
        endAside([cgroup = cgroup_, most = hostMemory(pages_.size())] { boundHelperMemory(cgroup, most); });
}

bool HostProcess::send(const Packet& packet, const std::vector<int>& descriptors)
{
    // A host whose room is full has stopped reading: its heartbeat finds it.
    return !ended_ && pagewire::send(*channel_, packet, descriptors);
}

// The reading thread.
void HostProcess::readPackets()
{
    std::vector<std::uint8_t> bytes;
    std::vector<int> descriptors;
    QString broke;
    while (channel_->receive(bytes, descriptors)) {
        std::optional<Packet> packet = pagewire::read(bytes, descriptors, pagewire::kMaxTextFromHost);
        // The host hands over nothing: what it sends along is closed.
        for (const int fd : descriptors)
            ::close(fd);
        descriptors.clear();
        if (!packet) {
            broke = QStringLiteral("the page host sent what is no packet of a host's");
            break;
        }
        if (packet->kind == Wire::Open) {
            if (kind_ != Kind::Files) {
                broke = QStringLiteral("the page host asked for a file, and pages from the network have none");
                break;
            }
            if (openFiles_->load() >= kMostOpenFiles) {
                broke = QStringLiteral("the page host asked for more than %1 files at once").arg(kMostOpenFiles);
                break;
            }
            answerOpen(*packet);
            continue;
        }
        const std::size_t cost = kPacketCost + std::size_t(packet->text.size());
        if (waitingBytes_.fetch_add(cost) + cost > kMostWaitingBytes) {
            broke = QStringLiteral("the page host sent more than %1 MiB the program had not yet taken")
                        .arg(kMostWaitingBytes >> 20);
            break;
        }
        QMetaObject::invokeMethod(
            this,
            [this, cost, packet = std::move(*packet)] {
                waitingBytes_ -= cost;
                received(packet);
            },
            Qt::QueuedConnection);
    }
    if (ending_.load())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, broke] {
            failureReported();  // one that could not be confined says so before it ends
            if (!broke.isEmpty())
                tellEnd(End::Held, broke);
            else
                tellEnd(End::Host, QStringLiteral("the page host stopped talking"));
        },
        Qt::QueuedConnection);
}

// The reading thread: a file of the page's folder, opened on the file pool
// from the held folder as every file of a page is (local_folder.h), or why not.
void HostProcess::answerOpen(const Packet& packet)
{
    QuitJoinedPool& pool = filePool();
    ++*openFiles_;
    pool.pool.start([&pool, channel = channel_, folder = folder_, open = openFiles_, id = packet.id,
                     path = QString::fromUtf8(packet.text.left(4096))] {
        --*open;
        if (pool.quitting)
            return;
        Packet answer;
        answer.kind = Wire::File;
        answer.id = id;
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

void HostProcess::received(const Packet& packet)
{
    if (packet.page != 0) {
        if (const auto found = pages_.find(packet.page); found != pages_.end())
            found->second->received(packet);
        return;
    }
    switch (packet.kind) {
    case Wire::Pong:
        sinceAnswer_ = 0;
        answeredOnce_ = true;
        break;
    case Wire::Log:
        logBrowserLine(QString::fromUtf8(packet.text.left(kLongestLine)));
        break;
    default:
        break;
    }
}

void HostProcess::heartbeat()
{
    if (ended_)
        return;
    const int limit = answeredOnce_ ? kSilentBeats : kStartingBeats;
    if (++sinceAnswer_ > limit) {
        tellEnd(End::Host, QStringLiteral("the page host did not answer for %1 s").arg(limit * kHeartbeatMs / 1000));
        return;
    }
    Packet ping;
    ping.kind = Wire::Ping;
    send(ping);
}

void HostProcess::readOutput()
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

void HostProcess::failureReported()
{
    const std::optional<std::string> failure = confinementFailure(failure_);
    if (!failure)
        return;
    failureWatch_->setEnabled(false);
    if (failure->empty()) {
        ran_ = true;  // its program runs
        return;
    }
    const QString text = QString::fromStdString(*failure);
    if (text.startsWith(QLatin1String("making its namespaces")) || text.startsWith(QLatin1String("mapping its user")))
        noteNamespacesRefused();
    tellEnd(End::Confinement, QStringLiteral("the page host could not be confined: ") + text);
}

void HostProcess::processEnded()
{
    pidWatch_->setEnabled(false);
    failureReported();  // a failure before its program ran says more than its exit
    tellEnd(End::Host, QStringLiteral("the page host ended"));
}

void HostProcess::tellEnd(End end, const QString& why)
{
    if (ended_)
        return;
    ended_ = true;
    heartbeat_->stop();
    // Ended now, not with its last page: a host held or silent draws no more.
    killGroup(pid_, processesBelow(pid_));
    if (end == End::Held)
        logBrowserRefusal(QStringLiteral("page host %1 ended and held: %2").arg(QString::number(pid_), why));
    const PageHost::End told = end == End::Held          ? PageHost::End::Held
                               : end == End::Confinement ? PageHost::End::Confinement
                                                         : PageHost::End::Host;
    // Told last: a page may leave, and the host go with it, meanwhile.
    const std::map<std::uint32_t, PageHost*> pages = pages_;
    for (const auto& [number, page] : pages)
        if (pages_.count(number))
            page->hostEnded(told, why);
}

long long HostProcess::outsidePid(long long inside) const
{
    if (inside <= 0)
        return 0;
    for (const ProcessMark& mark : processesBelow(pid_)) {
        QFile status(QStringLiteral("/proc/%1/status").arg(mark.pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.read(8192).split('\n'))
            if (line.startsWith("NSpid:")) {
                const QList<QByteArray> ids = line.mid(6).simplified().split(' ');
                if (ids.size() >= 2 && ids[1].toLongLong() == inside)
                    return mark.pid;
            }
    }
    return 0;
}

}  // namespace kvn
