/*
 * Writes and reads frames made of a binary header, a marker byte and JSON text, and picks a source
 * id out of a decoded message. The writer puts the marker at a fixed offset, while the reader
 * takes the offset from the first two bytes and so accepts headers of other lengths.
 */
#include "meetings/teams/mcp_frame.h"
#include "model/json.h"

#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

constexpr std::uint8_t kKind = 0x12;
constexpr std::uint8_t kPayloadMarker = 0x01;
constexpr std::size_t kHeader = 15;  // the marker's offset in the frames we send
constexpr std::size_t kShortest = 12;

}  // namespace

std::vector<std::uint8_t> mcpFrame(std::uint16_t sequence, std::int32_t dataStreamId, const std::string& json)
{
    // Unsigned, so that the shifts below yield the two's complement bytes, high byte first: -2 is
    // sent as FF FF FF FE.
    const auto id = std::uint32_t(dataStreamId);
    std::vector<std::uint8_t> frame = {
        0x10, std::uint8_t(kHeader), 0x80 | kKind, std::uint8_t(sequence >> 8), std::uint8_t(sequence & 0xFF), 0x00,
        std::uint8_t(id >> 24), std::uint8_t(id >> 16), std::uint8_t(id >> 8), std::uint8_t(id),
        0x01, 0xFF, 0xFF, 0xFF, 0xFC, kPayloadMarker,
    };
    frame.insert(frame.end(), json.begin(), json.end());
    return frame;
}

Json readMcpFrame(const std::uint8_t* data, std::size_t length)
{
    // The length test comes first, since bytes 0 to 2 are read before the marker's offset is
    // known. The mask drops the top two bits: 0x92, as sent above, gives 0x12.
    if (!data || length < kShortest || (data[2] & 0x3F) != kKind)
        return Json(Json::value_t::discarded);
    // A 12-bit offset: the bytes 0x10 0x0F give 0 * 256 + 15 = 15. It comes from the peer, so it
    // is compared with the length before it is used as an index.
    const std::size_t marker = std::size_t(data[0] & 0x0F) * 256 + data[1];
    if (marker >= length || data[marker] != kPayloadMarker)
        return Json(Json::value_t::discarded);
    Json messages = tryParseJson(std::string_view(reinterpret_cast<const char*>(data) + marker + 1, length - marker - 1));
    return messages.is_array() ? messages : Json(Json::value_t::discarded);
}

std::int32_t dominantSource(const Json& message)
{
    // For a non-object the iterator is only a placeholder; the next line tests is_object() again
    // first, so it is never compared.
    const auto history = message.is_object() ? message.find("history") : Json::const_iterator();
    if (!message.is_object() || history == message.end() || !history->is_array() || history->empty())
        return -1;
    const Json& first = history->front();
    if (first.is_number_integer())
        return std::int32_t(first.get<std::int64_t>());
    if (!first.is_object())
        return -1;
    // The first key present decides: a sourceId that is no integer gives -1 even when msi is
    // there.
    for (const char* key : {"sourceId", "msi"})
        if (const auto it = first.find(key); it != first.end())
            return it->is_number_integer() ? std::int32_t(it->get<std::int64_t>()) : -1;
    return -1;
}

}  // namespace kvn::teams
