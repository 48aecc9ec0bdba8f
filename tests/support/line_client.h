#pragma once
// A control surface's connection to a line server on loopback (the TCP
// API), on a thread of the caller's own: blocking reads of CR LF lines and
// of counted bytes, each read giving up after 10 s, never hanging.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace kvn::test {

class LineClient {
public:
    explicit LineClient(unsigned short port) : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        const timeval limit{.tv_sec = 10, .tv_usec = 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~LineClient() { ::close(fd_); }
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    bool connected() const { return connected_; }
    bool send(std::string_view bytes)
    {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // The next line without its CR LF; "(none)" when none came.
    std::string line()
    {
        std::size_t end;
        while ((end = pending_.find("\r\n")) == std::string::npos)
            if (!more())
                return "(none)";
        std::string text = pending_.substr(0, end);
        pending_.erase(0, end + 2);
        return text;
    }
    // The next `count` bytes; fewer when they did not come.
    std::string bytes(std::size_t count)
    {
        while (pending_.size() < count && more()) {
        }
        std::string taken = pending_.substr(0, count);
        pending_.erase(0, taken.size());
        return taken;
    }

private:
    bool more()
    {
        char buffer[65536];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        pending_.append(buffer, std::size_t(got));
        return true;
    }

    int fd_;
    bool connected_ = false;
    std::string pending_;
};

}  // namespace kvn::test
