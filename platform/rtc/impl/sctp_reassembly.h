#pragma once
// What usrsctp hands up from one association, put back together: a
// message comes in pieces (past the partial delivery point, or longer than
// the read buffer) and goes up whole; one larger than this side accepts is
// dropped from its first piece past the limit to its end. Notifications
// come in pieces too and are read, once whole, as the few events the
// transport acts on. Loop thread, like the transport that holds it.
#include "platform/rtc/message.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kvn::rtc::detail {

struct SctpMessage {
    uint16_t stream = 0;
    uint32_t ppid = 0;  // of its first piece
    binary data;
};

// A notification as the transport acts on it; Other for every kind it
// ignores and for one too short to read.
struct SctpEvent {
    enum class Kind { Other, Up, Lost, ShutDown, CannotAssociate, StreamsReset };
    Kind kind = Kind::Other;
    uint16_t inbound = 0;   // Up: the streams each way
    uint16_t outbound = 0;
    std::vector<uint16_t> streams;  // StreamsReset: the peer's reset outgoing streams, at most `maxStreams`
};
SctpEvent readSctpNotification(const uint8_t* data, size_t size, size_t maxStreams);

class SctpReassembly {
public:
    explicit SctpReassembly(size_t maxMessageSize) : maxMessageSize_(maxMessageSize) {}

    // One piece of the message on `stream`; `end` is its last. The whole
    // message at its end unless it was dropped; `overflowed` is set at the
    // piece that took it past the limit.
    std::optional<SctpMessage> addData(uint16_t stream, uint32_t ppid, const uint8_t* data, size_t size, bool end,
                                       bool& overflowed);
    // One piece of a notification; the whole one's bytes at its end.
    std::optional<binary> addNotification(const uint8_t* data, size_t size, bool end);
    // The stream was reset: a message begun on it is gone.
    void forget(uint16_t stream) { partial_.erase(stream); }
    void clear();

private:
    struct Partial {
        uint32_t ppid = 0;
        binary data;
        bool discarding = false;
    };
    const size_t maxMessageSize_;
    std::map<uint16_t, Partial> partial_;
    binary notification_;
};

}  // namespace kvn::rtc::detail
