// Bytes from any HTTP client, as the server's connection layer takes them:
// the fuzzer's bytes through a socket pair into one connection (head and
// body limits, chunked bodies, keep-alive), answered by a route that
// echoes the body's length.
#include "remote/http_connection.h"

#include <httplib.h>

#include <cstdint>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

class Server : public httplib::Server {
public:
    Server()
    {
        Post(".*", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::to_string(request.body.size()), "text/plain");
        });
        Get(".*", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
    }
    void serve(int socket)
    {
        kvn::net::ConnectionLimits limits;
        limits.keepAliveWait = std::chrono::milliseconds(20);
        limits.headTime = std::chrono::milliseconds(50);
        limits.readTimeout = std::chrono::milliseconds(50);
        limits.bodyTime = std::chrono::milliseconds(50);
        limits.writeTimeout = std::chrono::milliseconds(50);
        limits.maxHeadBytes = 4096;
        limits.maxBodyBytes = 8192;
        limits.maxRequests = 16;
        kvn::net::WaitingConnections waiting(limits.maxWaitingPerAddress, limits.maxWaiting);
        kvn::net::serveConnection(
            socket, limits, waiting, [] { return true; },
            [this](httplib::Stream& stream, bool last, bool& closed,
                   const std::function<void(httplib::Request&)>& headRead) {
                return process_request(stream, last, closed, headRead);
            });
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Server server;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return 0;
    // The client writes everything and stops sending; what comes back is drained.
    std::thread client([&] {
        for (std::size_t at = 0; at < size;) {
            const ssize_t n = ::send(ends[0], data + at, size - at, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            at += std::size_t(n);
        }
        ::shutdown(ends[0], SHUT_WR);
        char sink[4096];
        while (::recv(ends[0], sink, sizeof sink, 0) > 0) {
        }
    });
    server.serve(ends[1]);
    client.join();
    ::close(ends[0]);
    return 0;
}
