#include "remote/http_connection.h"

#include "remote/http_head.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace kvn::net {

namespace {

using Clock = std::chrono::steady_clock;

enum class Phase { Head, Body };

constexpr std::string_view kBadRequest = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
                                        "Content-Length: 11\r\nConnection: close\r\n\r\nBad Request";
constexpr std::string_view kHeadTooLarge =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Content-Length: 31\r\nConnection: close\r\n\r\nRequest Header Fields Too Large";
constexpr std::string_view kTargetTooLong = "HTTP/1.1 414 URI Too Long\r\nContent-Type: text/plain; charset=utf-8\r\n"
                                           "Content-Length: 12\r\nConnection: close\r\n\r\nURI Too Long";

// The socket as the library's stream, with the limits of the phase a request
// is in: the head has a deadline and a byte limit, the body a byte limit,
// every read and write a time-out. Bytes are counted as the library takes
// them, so data read ahead for a pipelined request counts toward that one.
// Each head is read here first, by the program's own strict reader, and
// reaches the library only when its framing is unambiguous; a chunked
// body's framing is checked as the library reads it.
class GuardedStream final : public httplib::Stream {
public:
    GuardedStream(int socket, const ConnectionLimits& limits) : socket_(socket), limits_(limits) {}

    // Reads until the buffered bytes hold the next request's whole head (or
    // break a rule, or pass the size limit); Incomplete when the client
    // closed or the head's deadline passed first. The head is left buffered
    // for the library.
    HeadRead readHead()
    {
        for (std::size_t checked = 0;;) {
            HeadRead read = readRequestHead(buffered(), limits_.maxHeadBytes, checked);
            if (read.step != HeadRead::Step::Incomplete)
                return read;
            checked = read.size;
            if (!fill())
                return read;
        }
    }
    // An absolute-form target reaches the library as its path, with its
    // authority as the Host (RFC 9112 3.2.2): the buffered head is written
    // again in origin form, and the head's size is that of the new text.
    void toOriginForm(HeadRead& read)
    {
        const std::string head = originFormHead(read.head);
        buffer_.replace(begin_, read.size, head);
        read.size = head.size();
    }
    // What the library took of this request must be exactly its head and
    // its framed body; anything else leaves the stream between requests
    // where the next head cannot be found.
    void expect(const HeadRead& head)
    {
        headSize_ = head.size;
        body_ = head.head.body;
        bodyLength_ = head.head.length;
        chunks_ = ChunkedFraming();
    }
    bool requestTakenWhole() const
    {
        switch (body_) {
        case RequestHead::Body::None:
            return taken_ == headSize_;
        case RequestHead::Body::Length:
            return taken_ == headSize_ + bodyLength_;
        case RequestHead::Body::Chunked:
            return chunks_.state() == ChunkedFraming::State::Ended;
        }
        return false;
    }
    bool writeAll(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = write(bytes.data(), bytes.size());
            if (n <= 0)
                return false;
            bytes.remove_prefix(std::size_t(n));
        }
        return true;
    }

    // Waits up to `wait` for the first byte of a request; false when none
    // comes, the client closed or `serving` turned false.
    bool awaitRequest(std::chrono::milliseconds wait, const std::function<bool()>& serving)
    {
        if (begin_ < buffer_.size())
            return true;
        const auto until = Clock::now() + wait;
        while (serving()) {
            const auto left = until - Clock::now();
            if (left <= Clock::duration::zero())
                return false;
            const auto slice = std::min<Clock::duration>(left, std::chrono::milliseconds(100));
            const int ready = waitFor(POLLIN, std::chrono::duration_cast<std::chrono::milliseconds>(slice));
            if (ready != 0)
                return ready > 0;
        }
        return false;
    }
    void beginHead()
    {
        phase_ = Phase::Head;
        bytes_ = 0;
        taken_ = 0;
        headDeadline_ = Clock::now() + limits_.headTime;
        bodyOverLimit_ = false;
    }
    void beginBody()
    {
        phase_ = Phase::Body;
        bytes_ = 0;
        bodyStart_ = Clock::now();
    }
    // After a refusal, before the close: what the client still sends is
    // read and dropped for a moment, so that the answer reaches it whole (a
    // close with unread bytes resets the connection, and the reset can
    // overtake the answer).
    void drainBeforeClose()
    {
        ::shutdown(socket_, SHUT_WR);
        const auto until = Clock::now() + kDrainTime;
        char sink[kReadSize];
        for (std::size_t left = kDrainBytes; left > 0;) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (wait.count() <= 0 || waitFor(POLLIN, wait) <= 0)
                return;
            const ssize_t n = ::recv(socket_, sink, std::min(sizeof sink, left), 0);
            if (n <= 0)
                return;
            left -= std::size_t(n);
        }
    }
    bool bodyOverLimit() const { return bodyOverLimit_; }
    bool broken() const { return broken_; }

    bool is_readable() const override { return begin_ < buffer_.size() || socketReadable(); }
    bool is_writable() const override { return waitFor(POLLOUT, limits_.writeTimeout) > 0; }

    ssize_t read(char* ptr, size_t size) override
    {
        if (broken_)
            return -1;
        if (begin_ == buffer_.size()) {
            if (!is_readable())
                return fail();
            const ssize_t n = receive();
            if (n <= 0)
                return n < 0 ? fail() : 0;
        }
        const std::size_t n = std::min(size, buffer_.size() - begin_);
        bytes_ += n;
        if (phase_ == Phase::Head && bytes_ > limits_.maxHeadBytes)
            return fail();
        if (phase_ == Phase::Body && limits_.maxBodyBytes && bytes_ > limits_.maxBodyBytes) {
            bodyOverLimit_ = true;
            return fail();
        }
        const std::string_view bytes(buffer_.data() + begin_, n);
        // The chunk framing as the library reads it: it reads up to the
        // body's end, and a size or line end of another form fails the read.
        if (body_ == RequestHead::Body::Chunked && taken_ + n > headSize_) {
            const std::size_t inHead = headSize_ > taken_ ? headSize_ - taken_ : 0;
            if (chunks_.take(bytes.substr(inHead)) != n - inHead)
                return fail();
        }
        std::memcpy(ptr, bytes.data(), n);
        begin_ += n;
        taken_ += n;
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        return ::send(socket_, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return socket_; }

    // What ends the request when this worker is in a request but outside its reads.
    std::function<void()> onRequestRead;

private:
    // Whether the socket has bytes (or its end) within the phase's time.
    bool socketReadable() const
    {
        std::chrono::milliseconds wait = limits_.readTimeout;
        if (phase_ == Phase::Head || limits_.minBodyRate > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline() - Clock::now());
            wait = std::clamp(left, std::chrono::milliseconds(0), wait);
        }
        return waitFor(POLLIN, wait) > 0;
    }
    std::string_view buffered() const { return std::string_view(buffer_).substr(begin_); }
    // Appends what the socket has (waiting up to the phase's time); false
    // when the client closed, failed or ran out of time.
    bool fill()
    {
        if (!socketReadable())
            return false;
        return receive() > 0;
    }
    // One recv appended to the buffer, its taken front dropped first.
    ssize_t receive()
    {
        if (begin_ > 0) {
            buffer_.erase(0, begin_);
            begin_ = 0;
        }
        const std::size_t had = buffer_.size();
        buffer_.resize(had + kReadSize);
        const ssize_t n = ::recv(socket_, buffer_.data() + had, kReadSize, 0);
        buffer_.resize(had + std::size_t(std::max<ssize_t>(n, 0)));
        return n;
    }

    // The head must end by its deadline; a body may take its start time
    // plus as long as its bytes so far take at the minimum rate.
    Clock::time_point deadline() const
    {
        if (phase_ == Phase::Head)
            return headDeadline_;
        const auto earned = std::chrono::milliseconds(std::int64_t(bytes_) * 1000 / std::int64_t(limits_.minBodyRate));
        return bodyStart_ + limits_.bodyTime + earned;
    }
    // 1 ready, 0 timed out, -1 failed or hung up without data.
    int waitFor(short events, std::chrono::milliseconds wait) const
    {
        pollfd p{socket_, events, 0};
        int n;
        do {
            n = ::poll(&p, 1, int(std::min<long long>(wait.count(), 1 << 30)));
        } while (n < 0 && errno == EINTR);
        if (n <= 0)
            return n < 0 ? -1 : 0;
        if (p.revents & events)
            return 1;  // data, or the end of the stream, which recv reports
        return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
    }
    ssize_t fail()
    {
        broken_ = true;
        return -1;
    }
    void address(int (*query)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const
    {
        sockaddr_storage storage{};
        socklen_t length = sizeof storage;
        if (query(socket_, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
            return;
        char host[NI_MAXHOST];
        if (::getnameinfo(reinterpret_cast<sockaddr*>(&storage), length, host, sizeof host, nullptr, 0,
                          NI_NUMERICHOST) == 0)
            ip = host;
        if (storage.ss_family == AF_INET)
            port = ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
        else if (storage.ss_family == AF_INET6)
            port = ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
    }

    static constexpr std::size_t kReadSize = 4096;
    static constexpr std::chrono::milliseconds kDrainTime{500};
    static constexpr std::size_t kDrainBytes = 256 * 1024;

    int socket_;
    const ConnectionLimits& limits_;
    std::string buffer_;     // received; the library has taken its first begin_ bytes
    std::size_t begin_ = 0;
    Phase phase_ = Phase::Head;
    std::size_t bytes_ = 0;
    std::size_t taken_ = 0;  // by the library, of this request
    std::size_t headSize_ = 0;
    RequestHead::Body body_ = RequestHead::Body::None;
    std::uint64_t bodyLength_ = 0;
    ChunkedFraming chunks_;
    Clock::time_point headDeadline_{};
    Clock::time_point bodyStart_{};
    bool bodyOverLimit_ = false;
    bool broken_ = false;
};

thread_local GuardedStream* tCurrent = nullptr;

}  // namespace

void serveConnection(int socket, const ConnectionLimits& limits, WaitingConnections& waiting,
                     const std::function<bool()>& serving, const ProcessRequest& process)
{
    GuardedStream stream(socket, limits);
    std::string address;
    int port = 0;
    stream.get_remote_ip_and_port(address, port);
    tCurrent = &stream;
    for (std::size_t left = limits.maxRequests; left > 0 && serving(); --left) {
        // Waiting for a request, from the keep-alive wait to the end of its
        // body: the ticket holds the connection in its address's queue, and
        // ends it first when too many wait.
        const std::uint64_t ticket = waiting.enter(address, socket);
        bool inQueue = true;
        const auto leaveQueue = [&] {
            if (std::exchange(inQueue, false))
                waiting.leave(address, ticket);
        };
        if (!stream.awaitRequest(limits.keepAliveWait, serving)) {
            leaveQueue();
            break;
        }
        stream.beginHead();
        // A head whose framing another reader could take differently is
        // answered and the connection closed: no byte after it runs.
        HeadRead head = stream.readHead();
        if (head.step != HeadRead::Step::Read) {
            leaveQueue();
            if (head.step == HeadRead::Step::Refused || head.step == HeadRead::Step::TooLarge) {
                const int status = headRefusalStatus(head);
                stream.writeAll(status == 414 ? kTargetTooLong : status == 431 ? kHeadTooLarge : kBadRequest);
                stream.drainBeforeClose();
            }
            break;
        }
        if (head.head.absoluteForm)
            stream.toOriginForm(head);
        stream.expect(head);
        stream.onRequestRead = leaveQueue;
        bool closed = false;
        const bool answered = process(stream, left == 1, closed, [&](httplib::Request&) { stream.beginBody(); });
        stream.onRequestRead = nullptr;
        leaveQueue();
        if (!answered || closed || stream.broken() || !stream.requestTakenWhole())
            break;
    }
    tCurrent = nullptr;
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

bool bodyOverLimitOnThisThread() { return tCurrent && tCurrent->bodyOverLimit(); }

void requestReadOnThisThread()
{
    if (tCurrent && tCurrent->onRequestRead)
        tCurrent->onRequestRead();
}

}  // namespace kvn::net
