/*
 * Turns the hook's JSON text into a ProbeCommand, so that the code acting on an op gets members
 * that are already checked. readProbeCommand resets the command, reads "op" and either fills the
 * members itself or passes the request to readListen or readPath. Each reader returns an empty
 * string on success and otherwise the text the hook answers with. After an error the command can
 * be half filled, so it counts only when the result is empty.
 */
#include "harness/meetings/probe_commands.h"

#include "meetings/common/json_members.h"
#include "model/json.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace kvn::telemost {

namespace {

using meeting::memberOf;

// A payload type named by an object's key: the whole key as a number 0 to 127.
bool payloadTypeOf(const std::string& key, int& type)
{
    const char* end = key.data() + key.size();
    // from_chars skips no spaces and reports where it stopped, so "96x" fails at the x, "" fails
    // outright and "128" parses but is out of range. `type` may have been written even then, so it
    // is good only when this returns true.
    const auto [at, error] = std::from_chars(key.data(), end, type);
    return error == std::errc() && at == end && type >= 0 && type <= 127;
}

bool colourOf(const Json& value, uint32_t& rgb)
{
    if (!value.is_string())
        return false;
    const std::string text = value.get<std::string>();
    // Seven characters, all hex after the '#', mean stoul below cannot throw or take a sign or
    // "0x". "#FF8000" gives 0xFF8000, red in the high byte.
    if (text.size() != 7 || text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return false;
    rgb = uint32_t(std::stoul(text.substr(1), nullptr, 16));
    return true;
}

std::string readListen(const Json& request, ProbeCommand& command)
{
    const Json& port = memberOf(request, "port");
    if (!port.is_number_integer())
        return "listen needs a port";
    command.port = meeting::intValue(port, 0);  // past 32 bits: none
    // The fallback 0 lies outside the range, so an unreadable number gets the same answer as a bad
    // port.
    if (command.port < 1 || command.port > 65535)
        return "listen needs a port from 1 to 65535";
    int type = 0;
    // Entries with a bad key or a codec that is not a string are skipped, not refused; the request
    // fails only when no codec is left.
    const Json& payloads = memberOf(request, "payloads");
    if (payloads.is_object())
        for (const auto& [key, codec] : payloads.items())
            if (codec.is_string() && payloadTypeOf(key, type))
                command.payloads.codecs[type] = codec.get<std::string>();
    // Maps a retransmission type to the type it repeats: {"97":96} gives rtx[97] = 96. The
    // fallback -1 fails the range check.
    const Json& rtx = memberOf(request, "rtx");
    if (rtx.is_object())
        for (const auto& [key, associated] : rtx.items())
            if (const int repeated = meeting::intValue(associated, -1);
                repeated >= 0 && repeated <= 127 && payloadTypeOf(key, type))
                command.payloads.rtx[type] = repeated;
    if (command.payloads.codecs.empty())
        return "listen needs payloads";
    return {};
}

std::string readPath(const Json& request, ProbeCommand& command)
{
    const Json& path = memberOf(request, "path");
    if (!path.is_string())
        return command.op + " needs a path";
    command.path = path.get<std::string>();
    return {};
}

}  // namespace

std::string readProbeCommand(const std::string& argument, ProbeCommand& command)
{
    command = ProbeCommand();
    const Json request = tryParseJson(argument);
    if (!request.is_object())
        return "meetings.media takes a JSON object";
    const Json& op = memberOf(request, "op");
    if (!op.is_string())
        return "meetings.media takes a JSON object with \"op\"";
    command.op = op.get<std::string>();
    if (command.op == "listen")
        return readListen(request, command);
    if (command.op == "answer") {
        const Json& offer = memberOf(request, "offer");
        if (!offer.is_string())
            return "answer needs an offer";
        command.offer = offer.get<std::string>();
        if (!colourOf(memberOf(request, "send"), command.rgb))
            return "answer needs a colour to send (#RRGGBB)";
        return {};
    }
    if (command.op == "sending") {
        // A member that is not true turns that side off.
        command.video = !meeting::has(request, "video") || memberOf(request, "video") == true;
        // A missing member means on, so each request sets both sides: {"audio":false} stops the
        // sound and turns the video on again.
        command.audio = !meeting::has(request, "audio") || memberOf(request, "audio") == true;
        return {};
    }
    if (command.op == "png") {
        const Json& ssrc = memberOf(request, "ssrc");
        // The range is tested before the cast, so 4294967296 becomes 0 (any stream) instead of
        // wrapping to some other SSRC.
        command.ssrc = ssrc.is_number_unsigned() && ssrc.get<uint64_t>() <= 0xFFFFFFFFu ? uint32_t(ssrc.get<uint64_t>()) : 0;
        return readPath(request, command);
    }
    if (command.op == "wav")
        return readPath(request, command);
    if (command.op == "stats" || command.op == "close")
        return {};
    return "meetings.media knows listen, answer, sending, png, wav, stats and close";
}

}  // namespace kvn::telemost
