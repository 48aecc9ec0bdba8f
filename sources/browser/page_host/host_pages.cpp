/*
 * Sorts incoming packets by page number: those for page 0 are answered by the host itself, the
 * rest go to the page of that number. The kind chosen at the start settles which profile a page
 * gets and what it may load. The ports and the proxy login are kept here and read through
 * callbacks, so newer values reach pages already open. A timer measures how busy the GUI thread is
 * and sets the pace, which the pages hold by reference. For that reason, and because pages draw in
 * profiles, pages must end before both.
 */
#include "sources/browser/page_host/host_pages.h"

#include "platform/packet_channel.h"
#include "sources/browser/page_host/host_files.h"
#include "sources/browser/page_host/host_page.h"
#include "sources/browser/page_host/pace_rule.h"
#include "sources/browser/page_requests.h"
#include "sources/browser/page_wire.h"

#include <QDateTime>
#include <QDir>
#include <QStringList>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <ctime>
#include <unistd.h>

namespace kvn {

namespace {

// Lines for the program's log of refused requests, a second at most.
constexpr int kRefusalsASecond = 20;
// Processor time of the calling thread alone: waiting does not count, nor does the work of render
// processes. The values can be compared only if taken on one thread, here the GUI thread. 2 s and
// 500000 ns give 2000500.
qint64 threadMicroseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

const QString kUserAgentTail = QStringLiteral(" Kavren/1.0 vMix/29");

// Empties the list as well, so what was closed once is not closed again. Whoever passes a
// descriptor on takes it out of the list before this runs.
void closeAll(std::vector<int>& descriptors)
{
    for (const int fd : descriptors)
        ::close(fd);
    descriptors.clear();
}

// To be called once for each profile, as every call adds the tail to the user agent again.
void settle(QWebEngineProfile* profile)
{
    profile->setHttpUserAgent(profile->httpUserAgent() + kUserAgentTail);
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
}

}  // namespace

std::unique_ptr<HostPages> HostPages::fromArguments(PacketChannel& channel, const QStringList& arguments)
{
    if (arguments.size() != 2 || arguments[1].isEmpty())
        return nullptr;
    if (arguments[0] == QLatin1String("files"))
        return std::unique_ptr<HostPages>(new HostPages(channel, Kind::Files, arguments[1]));
    // A folder of "-" becomes an empty argument: the constructor then makes no lasting profile,
    // and open() gives each page its own.
    if (arguments[0] == QLatin1String("network"))
        return std::unique_ptr<HostPages>(
            new HostPages(channel, Kind::Network, arguments[1] == QLatin1String("-") ? QString() : arguments[1]));
    return nullptr;
}

HostPages::HostPages(PacketChannel& channel, Kind kind, const QString& argument)
    : channel_(channel), kind_(kind), argument_(argument)
{
    if (kind_ == Kind::Files) {
        profile_ = new QWebEngineProfile(this);  // no name: off the record
        files_ = new HostFiles(channel_, argument_, profile_);
        profile_->installUrlSchemeHandler(pagewire::kScheme, files_);
        profile_->setUrlRequestInterceptor(new HostRequests(argument_, profile_));
        profile_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settle(profile_);
    } else if (!argument_.isEmpty()) {
        profile_ = networkProfile(false);
    }
    connect(&paceTimer_, &QTimer::timeout, this, &HostPages::keepPace);
    paceTimer_.start(kPaceMs);
    sincePace_.start();
    // The starting point for the first tick, so that the time spent setting up the profile is not
    // taken for load.
    busySince_ = threadMicroseconds();
    // Sent last, when the profile, its file handler and its interceptor are in place for the first
    // page.
    pagewire::Packet ready;
    ready.kind = pagewire::Kind::Ready;
    ready.v[0] = ::getpid();
    pagewire::send(channel_, ready);
}

HostPages::~HostPages()
{
    // Pages before the profiles they draw in.
    for (auto& [number, open] : pages_) {
        // A page's own profile has no parent and is deleted here. The shared one is a child of
        // this object and goes later, in the base class's destructor, when no page is left.
        open.page.reset();
        delete open.ownProfile;
    }
    pages_.clear();
}

// A profile of the network's pages: the operator's, kept in the bound
// folder, or one of its own off the record.
QWebEngineProfile* HostPages::networkProfile(bool offTheRecord)
{
    QWebEngineProfile* profile = nullptr;
    if (offTheRecord) {
        // Made without a parent: the caller owns it and has to delete it after its page.
        profile = new QWebEngineProfile();
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    } else {
        profile = new QWebEngineProfile(QStringLiteral("Kavren"), this);
        profile->setPersistentStoragePath(argument_);
        // The engine's cache in the host's own folder: not kept with the profile.
        profile->setCachePath(QDir::homePath() + QStringLiteral("/cache"));
    }
    // The interceptor gets functions and not values, so a later OwnPorts packet counts without the
    // profile being made anew. Both capture this object, which outlives its profiles.
    profile->setUrlRequestInterceptor(new RemotePagesInterceptor(
        [this] { return ownPorts_; }, [this](const QString& line) { refused(line); }, profile));
    // Its interceptor keeps a page of the network from files.
    profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settle(profile);
    return profile;
}

void HostPages::keepPace()
{
    const qint64 busy = threadMicroseconds();
    const qint64 elapsed = std::max<qint64>(1, sincePace_.restart());
    // The part of the time since the last tick that the thread was working: 150000 microseconds
    // over 500 ms are 150 / 500 = 0.3. The elapsed time is at least 1, so there is no division by
    // zero.
    const double share = double(busy - busySince_) / 1000.0 / double(elapsed);
    busySince_ = busy;
    pace_.halves = nextHalves(pace_.halves, share, elapsed, paceTicks_);
}

void HostPages::refused(const QString& line)
{
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    // Any change of second starts a new count, also when the clock is set back. Of 50 refusals in
    // one second the first 20 are told and the other 30 dropped.
    if (second != refusalSecond_) {
        refusalSecond_ = second;
        refusalsThisSecond_ = 0;
    }
    if (++refusalsThisSecond_ > kRefusalsASecond)
        return;
    pagewire::Packet log;
    log.kind = pagewire::Kind::Log;
    log.text = (QStringLiteral("Web Browser: ") + line).toUtf8();
    pagewire::send(channel_, log);
}

// Owns the descriptors: a page that is found takes them all over, and on every other path they are
// closed here. Packets for a number that is not open are dropped without an answer.
void HostPages::handle(const pagewire::Packet& packet, std::vector<int> descriptors)
{
    using pagewire::Kind;
    if (packet.page == 0) {
        handleOwn(packet, descriptors);
        closeAll(descriptors);
        return;
    }
    if (packet.kind == Kind::OpenPage) {
        open(packet.page, packet.v[0] == 1);
    } else if (packet.kind == Kind::ClosePage) {
        close(packet.page);
    } else if (const auto found = pages_.find(packet.page); found != pages_.end()) {
        found->second.page->handle(packet, std::move(descriptors));
        return;
    }
    closeAll(descriptors);
}

// The list comes by reference, so that a descriptor taken out here is not closed by the caller,
// which closes the rest.
void HostPages::handleOwn(const pagewire::Packet& packet, std::vector<int>& descriptors)
{
    using pagewire::Kind;
    switch (packet.kind) {
    case Kind::Ping: {
        // Answered straight from the GUI thread: it shows that the host's event loop runs. A Ping
        // for a page goes through its render process instead.
        pagewire::Packet pong;
        pong.kind = Kind::Pong;
        pong.id = packet.id;
        pagewire::send(channel_, pong);
        break;
    }
    case Kind::OwnPorts:
        // Each packet replaces the whole list. "8080,abc,70000" leaves just 8080, as text that is
        // no number reads as 0 and the range ends at 65535.
        ownPorts_.clear();
        for (const QByteArray& port : packet.text.split(','))
            if (const int number = port.toInt(); number > 0 && number < 65536)
                ownPorts_.push_back(number);
        break;
    case Kind::ProxyLogin: {
        // The user stands before the first line break and the password after it; without a break
        // the whole text is the user and the password is empty.
        const qsizetype line = packet.text.indexOf('\n');
        proxyUser_ = QString::fromUtf8(packet.text.left(line < 0 ? packet.text.size() : line));
        proxyPassword_ = line < 0 ? QString() : QString::fromUtf8(packet.text.mid(line + 1));
        break;
    }
    case Kind::File:
        // A host of network pages has no file handler; the descriptor then stays in the list and
        // is closed by the caller.
        if (files_) {
            files_->answered(packet, descriptors.empty() ? -1 : descriptors.front());
            if (!descriptors.empty())
                descriptors.erase(descriptors.begin());
        }
        break;
    default:
        break;
    }
}

void HostPages::open(std::uint32_t number, bool offTheRecord)
{
    // A number in use or a full host is passed over without a word, and the page already open
    // under that number is left as it is.
    if (pages_.count(number) || pages_.size() >= pagewire::kMostPages)
        return;
    Open opened;
    QWebEngineProfile* profile = profile_;
    HostPage::MayLoad mayLoad;
    if (kind_ == Kind::Files) {
        mayLoad = [host = argument_](const QUrl& address) { return hostedPageMayLoad(address, host); };
    } else {
        // A page also gets its own profile when the host was started without a folder, whatever
        // the packet asked for.
        if (offTheRecord || !profile)
            profile = opened.ownProfile = networkProfile(true);
        // Its profile's interceptor judges every request, the page's own
        // among them, and says why it refused one.
        mayLoad = [](const QUrl&) { return true; };
    }
    // The login is read when the page calls this, not when it is opened.
    opened.page = std::make_unique<HostPage>(
        channel_, number, profile, std::move(mayLoad), [this] { return std::pair(proxyUser_, proxyPassword_); }, pace_);
    pages_.emplace(number, std::move(opened));
}

void HostPages::close(std::uint32_t number)
{
    const auto found = pages_.find(number);
    if (found == pages_.end())
        return;
    // The page ends before its profile. The profile's pointer is copied out before the erase,
    // which destroys the entry that holds it.
    found->second.page.reset();
    QWebEngineProfile* own = found->second.ownProfile;
    pages_.erase(found);
    if (own)
        own->deleteLater();  // once the page's own end has run
}

}  // namespace kvn
