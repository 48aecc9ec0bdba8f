// SCTE-104: the operation names, the description of a received message and
// the multiple_operation_message of an output.
#include "devices/sdi/scte104.h"
#include "devices/sdi/hex_text.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

struct OpName {
    std::uint16_t id;
    const char* name;
};

constexpr OpName kOpNames[] = {
    {0x0001, "init_request"},
    {0x0002, "init_response"},
    {0x0003, "alive_request"},
    {0x0004, "alive_response"},
    {0x0007, "inject_response"},
    {0x0008, "inject_complete_response"},
    {0x0009, "config_request"},
    {0x000A, "config_response"},
    {0x0100, "inject_section"},
    {0x0101, "splice_request"},
    {0x0102, "splice_null"},
    {0x0103, "start_schedule_download"},
    {0x0104, "time_signal_request"},
    {0x0105, "transmit_schedule"},
    {0x0106, "component_mode_DPI"},
    {0x0107, "encrypted_DPI"},
    {0x0108, "insert_descriptor"},
    {0x0109, "insert_DTMF_descriptor"},
    {0x010A, "insert_avail_descriptor"},
    {0x010B, "insert_segmentation_descriptor"},
    {0x010C, "proprietary_command"},
    {0x010D, "schedule_component_mode"},
    {0x010E, "schedule_definition"},
    {0x010F, "insert_tier"},
    {0x0110, "insert_time_descriptor"},
    {0x0300, "insert_audio_descriptor"},
};

// Indexed by splice type; entry 0 also stands in for types past the end.
constexpr const char* kSpliceTypes[] = {"?", "start (normal)", "start (immediate)", "end (normal)", "end (immediate)",
                                        "cancel"};

constexpr std::size_t kMultipleHeader = 12;  // up to and including num_ops without a time stamp

// The message: the payload after its descriptor byte.
struct Message {
    // A reference, so the payload must outlive the Message. It must not be empty either, or size()
    // would wrap around; describeScte104 rules that out first. at() and be16() check no bounds,
    // which is left to the callers.
    const Bytes& payload;
    std::size_t size() const { return payload.size() - 1; }
    std::uint8_t at(std::size_t i) const { return payload[i + 1]; }
    std::uint32_t be16(std::size_t i) const { return std::uint32_t(at(i)) << 8 | at(i + 1); }
};

// Big-endian reads without a bounds check: the caller compares avail with the last offset first.
std::uint32_t dataBe16(const std::uint8_t* d) { return std::uint32_t(d[0]) << 8 | d[1]; }
std::uint32_t dataBe32(const std::uint8_t* d) { return dataBe16(d) << 16 | dataBe16(d + 2); }

const char* spliceTypeName(unsigned type)
{
    return type < std::size(kSpliceTypes) ? kSpliceTypes[type] : kSpliceTypes[0];
}

// The operation's fields into `op`; returns its summary.
std::string describeOperation(std::uint16_t id, const std::uint8_t* data, std::size_t avail, Json& op)
{
    // The 14 bytes are type 1, event 4, program 2, pre-roll 2, break 2, avail number and count 1
    // each, auto return 1. Shorter data falls through to the plain operation name.
    if (id == kScte104SpliceRequest && avail >= 14) {
        const unsigned type = data[0];
        const std::uint32_t event = dataBe32(data + 1);
        const std::uint32_t preroll = dataBe16(data + 7);
        // Sent in tenths of a second: 300 becomes 30.0.
        const double breakSeconds = dataBe16(data + 9) / 10.0;
        const bool autoReturn = data[13] != 0;
        op["spliceType"] = type;
        op["eventId"] = event;
        op["programId"] = dataBe16(data + 5);
        op["prerollMs"] = preroll;
        op["breakDuration"] = breakSeconds;
        op["availNum"] = data[11];
        op["availsExpected"] = data[12];
        op["autoReturn"] = autoReturn;
        char text[160];
        std::snprintf(text, sizeof text, "splice %s, event %u, preroll %u ms, break %.1f s%s", spliceTypeName(type),
                      unsigned(event), unsigned(preroll), breakSeconds, autoReturn ? ", auto return" : "");
        return text;
    }
    if (id == kScte104TimeSignal && avail >= 2) {
        const std::uint32_t preroll = dataBe16(data);
        op["prerollMs"] = preroll;
        return "time_signal, preroll " + std::to_string(preroll) + " ms";
    }
    if (id == kScte104Segmentation && avail >= 9) {
        const std::uint32_t event = dataBe32(data);
        const bool cancel = data[4] != 0;
        const std::uint32_t duration = dataBe16(data + 5);
        op["segmentationEventId"] = event;
        op["cancel"] = cancel;
        op["duration"] = duration;
        // Byte 8 is the length of the UPID, which starts at byte 9 and pushes the type back:
        // length 0 puts the type at 9, length 12 at 21.
        const std::size_t typeAt = 9 + std::size_t{data[8]};  // after the upid
        // When the data ends before the type, the fields set above stay in the operation and the
        // summary is just its name.
        if (typeAt < avail) {
            op["segmentationType"] = data[typeAt];
            std::string summary = "segmentation type 0x" + hexByte(data[typeAt]) + ", event " + std::to_string(event);
            if (duration != 0)
                summary += ", " + std::to_string(duration) + " s";
            if (cancel)
                summary += ", cancel";
            return summary;
        }
    }
    return scte104OpName(id);
}

// Walks the operations of a multiple_operation_message and gathers both a list of fields and one
// line of text. A message cut off midway yields the operations up to that point.
Json describeMultiple(const Message& m, Json out)
{
    const std::size_t L = m.size();
    // Guarantees that the fixed offsets read below, the highest being 10, exist.
    if (L < kMultipleHeader) {
        out["text"] = "SCTE-104 multiple_operation_message (short)";
        return out;
    }
    out["messageNumber"] = m.at(6);
    out["asIndex"] = m.at(5);
    std::size_t k = 11;  // num_ops, after the time stamp of time_type
    // The time stamp takes 6, 4 or 2 bytes for types 1, 2 and 3 and moves num_ops back by as much;
    // other types are read as having none.
    switch (m.at(10)) {
    case 1: k = 17; break;
    case 2: k = 15; break;
    case 3: k = 13; break;
    default: break;
    }
    // Needed again after the first length test, since a time stamp can push num_ops past the end.
    if (L <= k) {
        out["text"] = "SCTE-104 (short)";
        return out;
    }
    const unsigned count = m.at(k);
    Json ops = Json::array();
    std::string text = "SCTE-104:";
    std::size_t o = k + 1;
    // The declared count is not enough to go by: the loop also stops when fewer than the four
    // bytes of id and length remain.
    for (unsigned n = 0; n < count && o + 4 <= L; ++n) {
        const auto id = static_cast<std::uint16_t>(m.be16(o));
        const std::uint32_t length = m.be16(o + 2);
        // Limits the data to what is present, while "length" reports the declared value. The loop
        // condition keeps the subtraction from wrapping.
        const std::size_t avail = std::min<std::size_t>(length, L - (o + 4));
        Json op = {{"op", scte104OpName(id)}, {"id", id}, {"length", length}};
        // The extra 1 skips the descriptor byte, because data() starts at the payload while o
        // counts from the message.
        text += " " + describeOperation(id, m.payload.data() + 1 + o + 4, avail, op) + ";";
        ops.push_back(std::move(op));
        // Advances by the declared length, so a cut operation is the last: with L 30, o 12 and
        // length 20, 14 bytes are described and o becomes 36, which ends the loop.
        o += 4 + length;
    }
    if (!ops.empty())
        text.pop_back();
    out["ops"] = std::move(ops);
    out["text"] = text;
    return out;
}

}  // namespace

std::string scte104OpName(std::uint16_t opId)
{
    const auto it = std::find_if(std::begin(kOpNames), std::end(kOpNames), [opId](const OpName& n) { return n.id == opId; });
    if (it != std::end(kOpNames))
        return it->name;
    // Both bytes are printed, so an unlisted 0x0120 reads "op 0x0120".
    return "op 0x" + hexByte(static_cast<std::uint8_t>(opId >> 8)) + hexByte(static_cast<std::uint8_t>(opId));
}

// Tells the two message forms apart by their first two bytes: FF FF opens a
// multiple_operation_message, anything else is taken as the operation id of a single one. Each
// path returns an object with "format" and "text", even for an empty payload.
Json describeScte104(const Bytes& payload)
{
    Json out = {{"format", "SCTE-104"}};
    if (payload.size() < 2) {
        out["text"] = "SCTE-104 (empty)";
        return out;
    }
    out["payloadDescriptor"] = payload[0];
    const Message m{payload};
    if (m.size() > 1 && m.at(0) == 0xFF && m.at(1) == 0xFF)
        return describeMultiple(m, std::move(out));
    // A single operation message has a 13-byte header, with the message number at byte 10.
    if (m.size() <= 12) {
        out["text"] = "SCTE-104 (short)";
        return out;
    }
    const std::string name = scte104OpName(static_cast<std::uint16_t>(m.be16(0)));
    out["op"] = name;
    out["messageNumber"] = m.at(10);
    out["text"] = "SCTE-104 " + name;
    return out;
}

void appendBe16(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void appendBe32(Bytes& out, std::uint32_t value)
{
    appendBe16(out, static_cast<std::uint16_t>(value >> 16));
    appendBe16(out, static_cast<std::uint16_t>(value));
}

// Builds the form that describeMultiple reads, with time type 0 and therefore num_ops at byte 11.
// The count is one byte and each data length two, so callers must stay within 255 operations and
// 65535 bytes apiece.
Bytes buildScte104Message(const std::vector<Scte104Op>& ops, int messageNumber)
{
    Bytes message{0xFF, 0xFF, 0, 0, 0x00, 0x00, static_cast<std::uint8_t>(messageNumber), 0x00, 0x00, 0x00, 0x00,
                  static_cast<std::uint8_t>(ops.size())};
    for (const Scte104Op& op : ops) {
        appendBe16(message, op.opId);
        appendBe16(message, static_cast<std::uint16_t>(op.data.size()));
        message.insert(message.end(), op.data.begin(), op.data.end());
    }
    // The size can be filled in only after the operations are appended. It covers the message from
    // its FF FF on: a lone splice_null without data gives 12 + 4 = 16, or 00 10.
    message[2] = static_cast<std::uint8_t>(message.size() >> 8);
    message[3] = static_cast<std::uint8_t>(message.size());
    // The descriptor byte goes in front only now, so it is not counted in the size and does not
    // shift the offsets 2 and 3 above.
    Bytes payload{0x08};
    payload.insert(payload.end(), message.begin(), message.end());
    return payload;
}

}  // namespace kvn::sdi
