#pragma once
// One HTTP connection on the server, from its first byte to its close: the
// wait between keep-alive requests, a deadline for each request head, a
// minimum rate for each body, byte limits for heads and for bodies (chunked
// ones too), and caps on the connections still sending a request, per
// client address and in all. The HTTP library parses the requests; this
// loop owns the socket, so that a client sending its request a byte at a
// time cannot hold a worker for long, many such clients cannot hold every
// worker, and a body without a stated length cannot grow without end.
#include "remote/http_head.h"
#include "remote/waiting_connections.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace httplib {
class Stream;
struct Request;
}  // namespace httplib

namespace kvn::net {

struct ConnectionLimits {
    std::chrono::milliseconds keepAliveWait{5000};  // for the first byte of the next request
    std::chrono::milliseconds headTime{5000};       // from that byte to the end of the head
    std::chrono::milliseconds readTimeout{10000};   // one read of a body
    std::chrono::milliseconds bodyTime{5000};       // a body's start, before its rate counts
    std::size_t minBodyRate = 4096;                 // bytes a second a body keeps up after that; 0: none
    std::chrono::milliseconds writeTimeout{10000};  // one write of an answer
    std::size_t maxHeadBytes = kMaxHeadBytes;
    std::size_t maxBodyBytes = 0;  // one body as sent (chunk framing included); 0: no limit
    std::size_t maxRequests = 1000;
    std::size_t maxWaitingPerAddress = 32;  // connections of one client address sending a request
    std::size_t maxWaiting = 256;           // ... of every address together
};

// The library's request step: parses one request from the stream and
// answers it; `last` asks it to close after this answer; it sets `closed`
// when the client asked to close; it calls `headRead` once the head is read
// (the body follows; its handler calls requestReadOnThisThread).
using ProcessRequest = std::function<bool(httplib::Stream& stream, bool last, bool& closed,
                                          const std::function<void(httplib::Request&)>& headRead)>;

// Serves requests on the connected `socket` until the client closes it, a
// limit or a time-out ends it, or `serving` turns false; then shuts the
// socket down and closes it. Worker thread.
void serveConnection(int socket, const ConnectionLimits& limits, WaitingConnections& waiting,
                     const std::function<bool()>& serving, const ProcessRequest& process);

// Whether the body of the request this worker thread is reading went over
// the body limit (the library then reports a malformed request). Worker
// thread.
bool bodyOverLimitOnThisThread();
// The request this worker thread serves is read whole: its connection
// leaves the waiting ones. Nothing outside serveConnection. Worker thread.
void requestReadOnThisThread();

}  // namespace kvn::net
