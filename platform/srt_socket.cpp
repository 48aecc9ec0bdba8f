/*
 * Loads libsrt at run time and drives one live-mode SRT connection through pointers to its
 * functions, so the library is needed only where SRT is used. Members of SrtSocket reach it
 * through srtLib(), which loads it on first use and keeps the result, good or bad, for the rest of
 * the process. open() closes what the object held, sets the options before any bind or connect,
 * then leaves the data socket in socket_ for recv(), send() and stats(). A listener also keeps its
 * listening socket until close(). An open() that fails after the library check ends with both
 * members at -1.
 */
#include "platform/srt_socket.h"

#include <srt/srt.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>
#include <thread>

namespace kvn {

namespace {

// Both the payload size given to the library and the largest piece send() hands over: the two must
// stay equal, since live mode refuses a message above the payload size.
constexpr int kChunk = 1316;  // seven 188-byte MPEG-TS packets
// The accept error that open() takes for "nobody has called yet"; any other code ends its wait.
constexpr int kNoConnectionYet = 6002;

// The entry points the program uses, resolved by name.
struct SrtLib {
    // decltype takes only the type from the header, so none of these names has to be linked.
    decltype(&srt_startup) startup = nullptr;
    decltype(&srt_cleanup) cleanup = nullptr;
    decltype(&srt_create_socket) createSocket = nullptr;
    decltype(&srt_setsockflag) setsockflag = nullptr;
    decltype(&srt_connect) connect = nullptr;
    decltype(&srt_bind) bind = nullptr;
    decltype(&srt_listen) listen = nullptr;
    decltype(&srt_accept) accept = nullptr;
    decltype(&srt_rendezvous) rendezvous = nullptr;
    decltype(&srt_send) send = nullptr;
    decltype(&srt_recv) recv = nullptr;
    decltype(&srt_close) close = nullptr;
    decltype(&srt_bstats) bstats = nullptr;
    decltype(&srt_getlasterror_str) lastErrorText = nullptr;
    decltype(&srt_getlasterror) lastError = nullptr;
    bool available = false;
    std::string name;  // the file loaded, or why none was
};

// Leaves null where the library lacks the symbol. The cast accepts any type, so the compiler
// cannot notice a name paired with the wrong field.
template <class F> void resolve(void* handle, const char* symbol, F& function)
{
    function = reinterpret_cast<F>(dlsym(handle, symbol));
}

// Tries the environment's choice first, then the two fixed names, and stops at the first that
// opens. The handle stays open, as the resolved pointers are good only while the library is
// loaded.
SrtLib loadSrtLib()
{
    SrtLib lib;
    std::string candidates[] = {"", "libsrt-gnutls.so.1.5", "libsrt-gnutls.so"};
    if (const char* chosen = std::getenv("KVN_LIBSRT"); chosen && *chosen)
        candidates[0] = chosen;
    void* handle = nullptr;
    for (const std::string& candidate : candidates) {
        if (candidate.empty())
            continue;
        handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            lib.name = candidate;
            break;
        }
        // Keeps the first failure's text: when KVN_LIBSRT names a file that will not load and the
        // others fail too, the message is about that file.
        if (lib.name.empty())
            if (const char* why = dlerror())
                lib.name = why;
    }
    if (!handle)
        return lib;
    resolve(handle, "srt_startup", lib.startup);
    resolve(handle, "srt_cleanup", lib.cleanup);
    resolve(handle, "srt_create_socket", lib.createSocket);
    resolve(handle, "srt_setsockflag", lib.setsockflag);
    resolve(handle, "srt_connect", lib.connect);
    resolve(handle, "srt_bind", lib.bind);
    resolve(handle, "srt_listen", lib.listen);
    resolve(handle, "srt_accept", lib.accept);
    resolve(handle, "srt_rendezvous", lib.rendezvous);
    resolve(handle, "srt_send", lib.send);
    resolve(handle, "srt_recv", lib.recv);
    resolve(handle, "srt_close", lib.close);
    resolve(handle, "srt_bstats", lib.bstats);
    resolve(handle, "srt_getlasterror_str", lib.lastErrorText);
    resolve(handle, "srt_getlasterror", lib.lastError);
    // rendezvous, recv, bstats and lastError are left out of the test: they may be null even when
    // available is true, so each use checks its pointer first.
    lib.available = lib.startup && lib.createSocket && lib.setsockflag && lib.connect && lib.bind && lib.listen
                    && lib.accept && lib.send && lib.close && lib.lastErrorText;
    if (lib.available) {
        lib.startup();
        decltype(&srt_setloglevel) setLogLevel = nullptr;
        resolve(handle, "srt_setloglevel", setLogLevel);
        if (setLogLevel)
            setLogLevel(2);  // critical messages only
    }
    return lib;
}

const SrtLib& srtLib()
{
    static const SrtLib lib = loadSrtLib();  // a thread-safe one-time load
    return lib;
}

std::string lastErrorText()
{
    const SrtLib& lib = srtLib();
    const char* text = lib.lastErrorText ? lib.lastErrorText() : nullptr;
    return text && *text ? std::string(text) : std::string("SRT error");
}

bool setInt(int socket, SRT_SOCKOPT option, int value)
{
    return srtLib().setsockflag(socket, option, &value, sizeof value) == 0;
}

// IPv4 only, and the first address found is the one used. The look-up may block; `out` is written
// only on success.
bool resolveIpv4(const std::string& host, int port, sockaddr_in& out)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return false;
    std::memcpy(&out, found->ai_addr, sizeof out);
    freeaddrinfo(found);
    return true;
}

}  // namespace

SrtSocket::~SrtSocket() { close(); }

bool SrtSocket::available(std::string* name)
{
    const SrtLib& lib = srtLib();
    if (name)
        *name = lib.name;
    return lib.available;
}

// The caller builds `text`, library error included, before close() runs here and can replace that
// error. error_ is not touched: error() tells of recv() and send() failures alone.
void SrtSocket::fail(std::string* error, const std::string& text)
{
    close();
    if (error)
        *error = text;
}

// Reads receive_, so open() sets that first. Once an option is refused the rest are skipped, which
// leaves the library's last error about the refused one.
bool SrtSocket::applyOptions(int socket, const Params& params) const
{
    const SrtLib& lib = srtLib();
    // Has to come first: setting the type resets other options, latency and payload size among
    // them, to that type's defaults.
    bool ok = setInt(socket, SRTO_TRANSTYPE, SRTT_LIVE);
    if (!receive_)
        ok = ok && setInt(socket, SRTO_SENDER, 1);
    else
        ok = ok && setInt(socket, SRTO_RCVTIMEO, 500);
    ok = ok && setInt(socket, SRTO_LATENCY, std::max(20, params.latency));
    ok = ok && setInt(socket, SRTO_PAYLOADSIZE, kChunk);
    ok = ok && setInt(socket, SRTO_CONNTIMEO, 3000);
    ok = ok && setInt(socket, SRTO_REUSEADDR, 1);
    ok = ok && setInt(socket, SRTO_SNDTIMEO, 2000);
    if (!params.passphrase.empty()) {
        ok = ok && lib.setsockflag(socket, SRTO_PASSPHRASE, params.passphrase.data(), int(params.passphrase.size())) == 0;
        // 16 and 24 are kept; anything else, such as 0 or 20, becomes 32.
        const int keyLength = params.pbkeylen == 16 || params.pbkeylen == 24 ? params.pbkeylen : 32;
        ok = ok && setInt(socket, SRTO_PBKEYLEN, keyLength);
    }
    if (!params.streamid.empty())
        ok = ok && lib.setsockflag(socket, SRTO_STREAMID, params.streamid.data(), int(params.streamid.size())) == 0;
    return ok;
}

bool SrtSocket::open(const Params& params, const std::function<bool()>& stopRequested, std::string* error,
                     bool receive)
{
    const SrtLib& lib = srtLib();
    if (!lib.available) {
        if (error)
            *error = "libsrt is not available";
        return false;
    }
    close();
    receive_ = receive;
    const bool listener = params.mode == "listener";
    // A rendezvous with no host also gets the loopback address.
    const std::string host = !params.host.empty() ? params.host : listener ? "0.0.0.0" : "127.0.0.1";
    sockaddr_in address{};
    if (!resolveIpv4(host, params.port, address)) {
        fail(error, "Unable to resolve " + host);
        return false;
    }
    const int socket = lib.createSocket();
    if (socket == -1) {
        fail(error, lastErrorText());
        return false;
    }
    if (!applyOptions(socket, params)) {
        const std::string text = lastErrorText();
        // No member holds this socket yet, so fail() could not close it; the error text is taken
        // before this call can change it.
        lib.close(socket);
        fail(error, "SRT option refused: " + text);
        return false;
    }
    const auto* remote = reinterpret_cast<const sockaddr*>(&address);
    if (listener) {
        // Stored before the bind so that fail() closes it on each error below.
        listenSocket_ = socket;
        setInt(socket, SRTO_RCVSYN, 0);  // accept answers at once while nobody waits
        if (lib.bind(socket, remote, sizeof address) != 0) {
            fail(error, "SRT bind failed: " + lastErrorText());
            return false;
        }
        if (lib.listen(socket, 1) != 0) {
            fail(error, "SRT listen failed: " + lastErrorText());
            return false;
        }
        // The stop request is looked at before each accept, with 50 ms between tries. With an
        // empty stopRequested, only a peer or an accept error ends the loop.
        for (;;) {
            if (stopRequested && stopRequested()) {
                fail(error, "Stopped");
                return false;
            }
            sockaddr_storage peer{};
            int peerLength = sizeof peer;
            const int accepted = lib.accept(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength);
            if (accepted != -1) {
                socket_ = accepted;
                setInt(accepted, SRTO_SNDSYN, 1);
                if (receive) {
                    // An accepted socket inherits the listener's options, so the non-blocking
                    // receive set for polling is undone here.
                    setInt(accepted, SRTO_RCVSYN, 1);
                    setInt(accepted, SRTO_RCVTIMEO, 500);
                }
                return true;
            }
            if (lib.lastError && lib.lastError(nullptr) != kNoConnectionYet) {
                fail(error, "SRT accept failed: " + lastErrorText());
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    socket_ = socket;
    if (params.mode == "rendezvous") {
        sockaddr_in local{};
        setInt(socket, SRTO_RENDEZVOUS, 1);
        if (!lib.rendezvous || !resolveIpv4("0.0.0.0", params.port, local)
            || lib.rendezvous(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local, remote, sizeof address)
                   != 0) {
            fail(error, "SRT rendezvous failed: " + lastErrorText());
            return false;
        }
        return true;
    }
    if (lib.connect(socket, remote, sizeof address) != 0) {
        fail(error, "SRT connection to " + host + ":" + std::to_string(params.port) + " failed: " + lastErrorText());
        return false;
    }
    return true;
}

int SrtSocket::recv(std::uint8_t* buffer, int length)
{
    const SrtLib& lib = srtLib();
    if (socket_ < 0 || !lib.available || !lib.recv)
        return -1;
    const int got = lib.recv(socket_, reinterpret_cast<char*>(buffer), length);
    if (got >= 0)
        return got;
    // This one code means nothing to read yet; any other failure sets error_ and gives -1. The
    // socket stays open either way.
    if (lib.lastError && lib.lastError(nullptr) == SRT_EASYNCRCV)
        return 0;
    error_ = lastErrorText();
    return -1;
}

bool SrtSocket::send(const std::uint8_t* data, int length)
{
    const SrtLib& lib = srtLib();
    if (socket_ < 0 || !lib.available)
        return false;
    // 3000 bytes go out as 1316, 1316 and 368. Chunks sent before a failure are not taken back,
    // and a length of 0 succeeds without sending.
    for (int done = 0; done < length;) {
        const int chunk = std::min(kChunk, length - done);
        if (lib.send(socket_, reinterpret_cast<const char*>(data + done), chunk) < 0) {
            error_ = lastErrorText();
            return false;
        }
        done += chunk;
    }
    return true;
}

bool SrtSocket::stats(Stats* out) const
{
    const SrtLib& lib = srtLib();
    if (socket_ < 0 || !lib.available || !lib.bstats || !out)
        return false;
    SRT_TRACEBSTATS record{};
    // The final 0 leaves the library's interval counters uncleared, so reading the statistics does
    // not restart the rate's measuring period.
    if (lib.bstats(socket_, &record, 0) != 0)
        return false;
    const auto percent = [](double lost, double total) { return total > 0 ? lost * 100.0 / total : 0.0; };
    if (receive_) {
        out->bytes = record.byteRecvTotal;
        out->mbps = record.mbpsRecvRate;
        // Lost packets are not among the received, so they are added to the total: 90 received and
        // 10 lost make 10 %. A sender's lost packets are already among those sent.
        out->lossPercent = percent(record.pktRcvLossTotal, double(record.pktRecvTotal) + record.pktRcvLossTotal);
    } else {
        out->bytes = record.byteSentTotal;
        out->mbps = record.mbpsSendRate;
        out->lossPercent = percent(record.pktSndLossTotal, double(record.pktSentTotal));
    }
    out->rttMs = record.msRTT;
    return true;
}

// May be called repeatedly: the -1 values make a second call close nothing, and make recv(),
// send() and stats() refuse until the next open().
void SrtSocket::close()
{
    const SrtLib& lib = srtLib();
    if (lib.available) {
        if (socket_ >= 0)
            lib.close(socket_);
        if (listenSocket_ >= 0)
            lib.close(listenSocket_);
    }
    socket_ = -1;
    listenSocket_ = -1;
}

}  // namespace kvn
