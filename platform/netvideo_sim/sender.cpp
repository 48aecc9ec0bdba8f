/*
 * Publishes one named source on a local socket and sends its pictures, sound and metadata to every
 * receiver that connects. One thread accepts connections, and each connection has a reader, which
 * learns what the receiver wants and reports its messages as events, and a writer, which empties
 * that connection's queue. The send calls pace and stamp a frame where asked, encode it once and
 * put the same packet into the queue of each connection that wants it. `mutex_` guards the
 * connection list, tallies and figures, and each connection's own mutex guards its queue. Where
 * both are needed `mutex_` is taken first, an order new code has to keep.
 */
#include "platform/netvideo_sim/sender.h"

#include "platform/netvideo_sim/sim_clock.h"
#include "platform/netvideo_sim/sim_thread.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <deque>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvn::netsim {

namespace {

// Packets one receiver may have waiting before its oldest picture goes.
constexpr std::size_t kQueuedPictures = 4;
// Bound for a whole queue, whatever its kinds. When it is reached the oldest packet goes, even if
// it is sound or metadata.
constexpr std::size_t kQueuedPackets = 256;

// A bound TCP port on loopback: the number in the source's URL address.
int holdPort(int& port)
{
    // The port number is left at 0, so the system picks a free one and getsockname() tells which.
    // Nothing here accepts on this socket: receivers connect through the listening socket, and
    // this one only keeps the number taken.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        port = 0;
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

// One lane of one receiver; a receiver with pictures has two of these, tied together by
// `receiverId`. All wishes start as false, so nothing is fanned out to a connection before its
// Hello. The atomics are read by other threads without the connection's mutex, while `program` and
// `preview` are guarded by the sender's `mutex_`.
struct Sender::Connection {
    int fd = -1;
    std::thread reader;
    std::thread writer;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<PacketPtr> queue;
    std::atomic<bool> closed{false};
    std::atomic<bool> helloSeen{false};
    std::atomic<bool> wantsVideo{false};
    std::atomic<bool> wantsAudio{false};
    std::atomic<bool> wantsRest{false};  // metadata, quality
    std::atomic<bool> picturesLane{false};
    std::atomic<bool> picturesExpected{false};  // a receiver's other lane: its pictures lane follows
    std::atomic<std::uint64_t> receiverId{0};
    // Each is set as its thread's last step. Once both are true, joining does not wait and the
    // socket has no user left.
    std::atomic<bool> readerDone{false};
    std::atomic<bool> writerDone{false};
    std::string receiverName;
    bool program = false;
    bool preview = false;
};

// Opens the source step by step and gives up quietly when a step fails, so the caller has to ask
// isOpen(). A name that is empty or holds a line break is refused.
Sender::Sender(Proto proto, std::string name, Options options, EventFn onEvent)
    : proto_(proto), name_(std::move(name)), options_(options), onEvent_(std::move(onEvent))
{
    if (name_.empty() || name_.find_first_of("\r\n") != std::string::npos || folder().empty())
        return;
    SourceEntry existing;
    // A name held by another process is refused. One held by this process is not, so a new sender
    // may take over a name before the old one is destroyed.
    if (findSource(proto_, name_, existing) && existing.pid != getpid())
        return;
    // Listening comes before writeInfo(), so a receiver that finds the entry already has a socket
    // to connect to.
    listening_ = listenAt(socketPath(proto_, name_));
    if (listening_ < 0)
        return;
    int port = 0;
    portHolder_ = holdPort(port);
    url_ = "127.0.0.1:" + std::to_string(port);
    SourceEntry entry{.name = name_, .url = url_, .socket = {}, .pid = getpid()};
    if (!writeInfo(proto_, entry)) {
        close(listening_);
        listening_ = -1;
        return;
    }
    // Started last, as the thread uses members set above.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

Sender::~Sender()
{
    stop_.store(true);
    // The accept thread goes first: after this no connection is added and reapClosed() no longer
    // runs.
    if (acceptThread_.joinable())
        acceptThread_.join();
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(mutex_);
        // The list is emptied under the lock but the threads are joined outside it. Readers and
        // writers take `mutex_` themselves on their way, so joining with it held would deadlock.
        connections.swap(connections_);
    }
    for (auto& connection : connections) {
        connection->closed.store(true);
        shutdown(connection->fd, SHUT_RDWR);
        connection->wake.notify_all();
        connection->reader.join();
        connection->writer.join();
        close(connection->fd);
    }
    if (listening_ >= 0) {
        close(listening_);
        // A newer sender of this process may publish the name by now.
        SourceEntry entry;
        if (findSource(proto_, name_, entry) && entry.url == url_) {
            unlink(socketPath(proto_, name_).c_str());
            removeInfo(proto_, name_);
        }
    }
    // Let go only after the URL comparison above. While the port is held, the system does not give
    // its number to another sender, so an equal URL means this sender's own entry.
    if (portHolder_ >= 0)
        close(portHolder_);
}

// Wakes at least every 100 ms to collect finished connections and to notice that the sender is
// stopping.
void Sender::acceptLoop()
{
    while (!stop_.load()) {
        reapClosed();
        pollfd p{listening_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        const int fd = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        // Taken before the pointer is moved into the list. The connection itself stays where it is
        // on the heap, so the reference and the two threads using it are not disturbed when the
        // list changes.
        Connection& c = *connection;
        {
            std::lock_guard lock(mutex_);
            connections_.push_back(std::move(connection));
        }
        c.reader = std::thread([this, &c] { readLoop(c); });
        c.writer = std::thread([this, &c] { writeLoop(c); });
    }
}

// Runs on the accept thread only. Finished connections are moved out under the lock, then joined
// and closed without it, so senders are not held up.
void Sender::reapClosed()
{
    std::list<std::unique_ptr<Connection>> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if ((*it)->readerDone.load() && (*it)->writerDone.load()) {
                done.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& connection : done) {
        connection->reader.join();
        connection->writer.join();
        close(connection->fd);
    }
}

// Reads one connection's messages until it ends or the sender stops. Events are told with no lock
// held, so the handler may call back into the sender. A message that does not decode is skipped
// and the connection goes on.
void Sender::readLoop(Connection& c)
{
    auto tell = [this](const SenderEvent& event) {
        if (onEvent_)
            onEvent_(event);
    };
    Message message;
    while (readMessage(c.fd, message, stop_)) {
        SenderEvent event;
        switch (message.type) {
        case MsgType::Hello: {
            Hello hello;
            if (!decodeHello(message.body, hello))
                break;
            c.receiverName = hello.receiverName;
            c.receiverId.store(hello.receiverId);
            // Stored before `wantsRest`, which makes connections() look at this lane. The other
            // way round, a receiver could be counted for a moment before it is known to want
            // pictures.
            c.picturesExpected.store(hello.lane == Lane::Rest && wantsPictures(hello.bandwidth));
            c.wantsVideo.store(hello.lane == Lane::Pictures && wantsPictures(hello.bandwidth));
            c.wantsAudio.store(hello.lane == Lane::Rest && hello.bandwidth != -10);
            // Last, as connections() reads them: the lane is whole once seen.
            c.picturesLane.store(hello.lane == Lane::Pictures);
            c.wantsRest.store(hello.lane == Lane::Rest);
            c.helloSeen.store(true);
            // The pictures lane ends here, so a receiver with two lanes is told the quality once
            // and gives one Connect event.
            if (hello.lane == Lane::Pictures)
                break;
            if (options_.quality >= 0) {
                std::lock_guard lock(c.mutex);
                c.queue.push_back(encodeValue(MsgType::Quality, options_.quality));
                c.wake.notify_one();
            }
            event.kind = SenderEvent::Kind::Connect;
            event.text = hello.receiverName;
            tell(event);
            // Holds this reader until the named file exists, so messages that follow the Hello
            // wait unread. Checking `stop_` lets the sender be destroyed during the stall.
            while (!options_.stallUntil.empty() && !stop_.load() && access(options_.stallUntil.c_str(), F_OK) != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            break;
        }
        case MsgType::Tally:
            if (decodeTally(message.body, event.program, event.preview)) {
                {
                    // Uses the sender's mutex and not the connection's, because tally() goes over
                    // the values of all connections.
                    std::lock_guard lock(mutex_);
                    c.program = event.program;
                    c.preview = event.preview;
                }
                event.kind = SenderEvent::Kind::Tally;
                tell(event);
            }
            break;
        case MsgType::Metadata: {
            Metadata metadata;
            if (decodeMetadata(message.body, metadata)) {
                event.kind = SenderEvent::Kind::Metadata;
                event.text = metadata.text;
                tell(event);
            }
            break;
        }
        case MsgType::Ptz: {
            PtzCall call;
            if (decodePtz(message.body, call)) {
                event.kind = SenderEvent::Kind::Ptz;
                event.text = call.call;
                event.values = call.values;
                tell(event);
            }
            break;
        }
        case MsgType::Flags:
        case MsgType::Quality:
            if (decodeValue(message.body, event.value)) {
                event.kind = message.type == MsgType::Flags ? SenderEvent::Kind::Flags : SenderEvent::Kind::Quality;
                tell(event);
            }
            break;
        default:
            break;
        }
    }
    c.closed.store(true);
    c.wake.notify_all();
    // Matches the Connect event: told for the lane that said Hello and is not the pictures lane,
    // and not when the sender itself is closing.
    if (!stop_.load() && c.helloSeen.load() && !c.picturesLane.load()) {
        SenderEvent event;
        event.kind = SenderEvent::Kind::Disconnect;
        event.text = c.receiverName;
        tell(event);
    }
    {
        std::lock_guard lock(mutex_);
        // A receiver that has gone must not keep the source on program or preview.
        c.program = c.preview = false;
    }
    c.readerDone.store(true);
}

void Sender::writeLoop(Connection& c)
{
    raiseThreadPriority();
    for (;;) {
        PacketPtr packet;
        {
            std::unique_lock lock(c.mutex);
            c.wake.wait(lock, [&] { return c.closed.load() || !c.queue.empty(); });
            if (c.closed.load())
                break;
            // The packet leaves the queue under the lock but is written without it, so a slow
            // receiver does not block fanOut() and with it the other receivers.
            packet = std::move(c.queue.front());
            c.queue.pop_front();
        }
        {
            // Counted as the packet is handed to the connection: a receiver
            // that has it never finds it missing from the sender's figures.
            std::lock_guard lock(mutex_);
            stats_.bytesSent += std::int64_t(packet->head.size() + packet->media.size());
        }
        if (!writePacket(c.fd, *packet)) {
            c.closed.store(true);
            // Ends the reader's wait on the same socket too, so that both threads finish and the
            // connection can be collected.
            shutdown(c.fd, SHUT_RDWR);
            break;
        }
    }
    c.writerDone.store(true);
}

// Queues one packet for every open connection that wants its kind; the packet is shared, not
// copied. It does not wait for slow receivers but drops from their queues. `frames` counts a
// picture once even with no receiver, while `dropped` counts per connection, so two slow receivers
// losing the same picture add 2.
void Sender::fanOut(const PacketPtr& packet)
{
    std::lock_guard lock(mutex_);
    if (packet->isVideo())
        ++stats_.frames;
    for (auto& connection : connections_) {
        Connection& c = *connection;
        const bool wanted = packet->isVideo()                 ? c.wantsVideo.load()
                            : packet->type == MsgType::Audio ? c.wantsAudio.load()
                                                             : c.wantsRest.load();
        if (c.closed.load() || !wanted)
            continue;
        std::lock_guard queueLock(c.mutex);
        if (packet->isVideo()) {
            std::size_t pictures = 0;
            for (const PacketPtr& queued : c.queue)
                pictures += queued->isVideo() ? 1 : 0;
            // With four pictures waiting, the oldest is taken out and the new one brings the
            // number back to four. Sound and metadata between them keep their places.
            if (pictures >= kQueuedPictures)
                for (auto it = c.queue.begin(); it != c.queue.end(); ++it)
                    if ((*it)->isVideo()) {
                        c.queue.erase(it);
                        ++stats_.dropped;
                        break;
                    }
        }
        if (c.queue.size() >= kQueuedPackets) {
            c.queue.pop_front();
            ++stats_.dropped;
        }
        c.queue.push_back(packet);
        c.wake.notify_one();
    }
}

// Sleeps until the frame is due and sets the time of the next. With a period of 40 ms and a frame
// due at 1000, arriving at 1030 sends at once and the next is due at 1040, so a small delay is
// made up. Arriving at 1050 starts again from there, with the next due at 1090. The caller holds
// `paceMutex_`, which guards the due times.
void Sender::pace(std::int64_t& due, std::int64_t periodNs)
{
    const std::int64_t now = monotonicNs();
    if (due == 0 || due < now - periodNs)  // first frame, or fallen a frame behind: start again from now
        due = now;
    // Asks the clock again after each sleep, as a sleep may end early.
    while (due > monotonicNs())
        sleepUntilNs(due);
    due += periodNs;
}

// Gives a time that is later than every one before, for pictures and sounds alike. If the last
// stamp was 500 and the clock says 500 or has gone back to 480, the result is 501.
std::int64_t Sender::stamp()
{
    std::lock_guard lock(paceMutex_);
    lastStamp_ = std::max(lastStamp_ + 1, realtime100ns());
    return lastStamp_;
}

void Sender::sendPicture(Picture fields, const std::uint8_t* data, std::size_t bytes)
{
    if (!isOpen())
        return;
    if (options_.clockVideo && fields.rateN > 0 && fields.rateD > 0) {
        std::lock_guard lock(paceMutex_);
        // The length of one frame in nanoseconds, worked out in floating point: 30000/1001 gives
        // 33366666.
        pace(videoDue_, std::int64_t(1000000000.0 * fields.rateD / fields.rateN));
    }
    // Stamped after pacing, so the time is that of sending and not of the call.
    if (options_.stampTimes)
        fields.timestamp = stamp();
    fanOut(encodePicture(fields, data, bytes));
}

void Sender::sendSound(Sound fields, const std::uint8_t* data, std::size_t bytes)
{
    if (!isOpen())
        return;
    if (options_.clockAudio && fields.rate > 0 && fields.samples > 0) {
        std::lock_guard lock(paceMutex_);
        // Sound is paced by its own length: 1600 samples at 48000 last 33333333 ns.
        pace(audioDue_, std::int64_t(1000000000.0 * fields.samples / fields.rate));
    }
    if (options_.stampTimes)
        fields.timestamp = stamp();
    fanOut(encodeSound(fields, data, bytes));
}

// Metadata is neither paced nor stamped; its timecode goes out as given.
void Sender::sendMetadata(const Metadata& metadata)
{
    if (isOpen())
        fanOut(encodeMetadata(metadata));
}

// Counts receivers, not sockets, by counting their lanes for everything but pictures. One that
// wants no pictures counts as soon as that lane is up.
int Sender::connections() const
{
    std::lock_guard lock(mutex_);
    // A receiver counts once its pictures' lane is up as well: a picture sent
    // before would not reach it, as none is lost to a connected receiver.
    const auto picturesUp = [this](std::uint64_t id) {
        for (const auto& lane : connections_)
            if (lane->picturesLane.load() && !lane->closed.load() && lane->receiverId.load() == id)
                return true;
        return false;
    };
    int count = 0;
    for (const auto& connection : connections_) {
        const Connection& c = *connection;
        if (!c.closed.load() && c.wantsRest.load() && (!c.picturesExpected.load() || picturesUp(c.receiverId.load())))
            ++count;
    }
    return count;
}

// A source is on program or preview when at least one receiver says so. The result tells whether
// that differs from the previous call, and the call stores the new state, so asking twice in a row
// gives false the second time unless something changed between.
bool Sender::tally(bool& program, bool& preview)
{
    std::lock_guard lock(mutex_);
    program = preview = false;
    for (const auto& connection : connections_) {
        program = program || connection->program;
        preview = preview || connection->preview;
    }
    const bool changed = program != lastProgram_ || preview != lastPreview_;
    lastProgram_ = program;
    lastPreview_ = preview;
    return changed;
}

Sender::Stats Sender::stats() const
{
    std::lock_guard lock(mutex_);
    return stats_;
}

}  // namespace kvn::netsim
