/*
 * Rebuilds whole messages and notifications from the pieces read off an SCTP socket, and decodes
 * finished notifications. Data is gathered per stream, so messages on different streams may arrive
 * interleaved, while notifications share a single buffer. A message past the size limit leaves a
 * marker in its stream's entry, which swallows the rest up to the end piece. The decoder keeps no
 * state and answers Other for whatever it can't or needn't read.
 */
#include "platform/rtc/impl/sctp_reassembly.h"

#include <usrsctp.h>

#include <algorithm>
#include <cstring>

namespace kvn::rtc::detail {

// With a limit of 100, pieces of 60 and 40 bytes are delivered, since exactly 100 passes. Pieces
// of 60 and 50 make 110: the second sets `overflowed`, the 60 stored bytes are freed, and later
// pieces are skipped until `end` removes the entry. `overflowed` is reported once per dropped
// message.
std::optional<SctpMessage> SctpReassembly::addData(uint16_t stream, uint32_t ppid, const uint8_t* data, size_t size,
                                                   bool end, bool& overflowed)
{
    overflowed = false;
    Partial& partial = partial_[stream];
    // A discarded message also has empty data, hence the second test: its later pieces must not
    // look like the start of a new one.
    if (partial.data.empty() && !partial.discarding)
        partial.ppid = ppid;
    if (!partial.discarding && partial.data.size() + size > maxMessageSize_) {
        partial.discarding = true;
        // clear() alone would keep the capacity; shrink_to_fit asks for the memory back while the
        // rest of the message is still arriving.
        partial.data.clear();
        partial.data.shrink_to_fit();
        overflowed = true;
    }
    if (!partial.discarding)
        partial.data.insert(partial.data.end(), reinterpret_cast<const std::byte*>(data),
                            reinterpret_cast<const std::byte*>(data) + size);
    if (!end)
        return std::nullopt;
    // Both the flag and the bytes are taken out before the erase, which leaves `partial` dangling.
    const bool deliver = !partial.discarding;
    SctpMessage message{stream, partial.ppid, std::move(partial.data)};
    partial_.erase(stream);
    if (!deliver)
        return std::nullopt;
    return message;
}

std::optional<binary> SctpReassembly::addNotification(const uint8_t* data, size_t size, bool end)
{
    notification_.insert(notification_.end(), reinterpret_cast<const std::byte*>(data),
                         reinterpret_cast<const std::byte*>(data) + size);
    if (!end)
        return std::nullopt;
    binary whole = std::move(notification_);
    // A moved-from vector has no promised content, so it is emptied explicitly before the next
    // notification is appended.
    notification_.clear();
    return whole;
}

void SctpReassembly::clear()
{
    partial_.clear();
    notification_.clear();
}

SctpEvent readSctpNotification(const uint8_t* data, size_t size, size_t maxStreams)
{
    SctpEvent out;
    uint16_t type = 0;  // every notification starts with its type (sn_header)
    if (size < sizeof type)
        return out;
    // Copied out rather than cast, as the byte buffer needn't be aligned for the struct; the
    // structs below are read the same way.
    std::memcpy(&type, data, sizeof type);
    if (type == SCTP_ASSOC_CHANGE) {
        if (size < sizeof(sctp_assoc_change))
            return out;
        sctp_assoc_change change;
        std::memcpy(&change, data, sizeof change);
        switch (change.sac_state) {
        case SCTP_COMM_UP:
        // A restart by the peer reads as Up too.
        case SCTP_RESTART:
            out.kind = SctpEvent::Kind::Up;
            out.inbound = change.sac_inbound_streams;
            out.outbound = change.sac_outbound_streams;
            break;
        case SCTP_COMM_LOST:
            out.kind = SctpEvent::Kind::Lost;
            break;
        case SCTP_SHUTDOWN_COMP:
            out.kind = SctpEvent::Kind::ShutDown;
            break;
        case SCTP_CANT_STR_ASSOC:
            out.kind = SctpEvent::Kind::CannotAssociate;
            break;
        default:
            break;
        }
        return out;
    }
    if (type != SCTP_STREAM_RESET_EVENT || size < sizeof(sctp_stream_reset_event))
        return out;
    sctp_stream_reset_event event;
    std::memcpy(&event, data, sizeof event);
    // Only a completed reset of incoming streams counts. A denied or failed one, or one of this
    // side's own outgoing streams, stays Other.
    if (!(event.strreset_flags & SCTP_STREAM_RESET_INCOMING_SSN) ||
        (event.strreset_flags & (SCTP_STREAM_RESET_DENIED | SCTP_STREAM_RESET_FAILED)))
        return out;
    // The list is what both the stated length and the bytes given hold; a
    // stated length shorter than the event itself holds none.
    const size_t length = std::min<size_t>(event.strreset_length, size);
    // Whole stream numbers only: five bytes after the event give 5 / 2 = 2 streams. The comparison
    // comes first because the unsigned subtraction would wrap for a shorter length.
    const size_t count = length > sizeof event ? std::min((length - sizeof event) / sizeof(uint16_t), maxStreams) : 0;
    out.kind = SctpEvent::Kind::StreamsReset;
    out.streams.resize(count);
    if (count > 0)
        std::memcpy(out.streams.data(), data + sizeof event, count * sizeof(uint16_t));
    return out;
}

}  // namespace kvn::rtc::detail
