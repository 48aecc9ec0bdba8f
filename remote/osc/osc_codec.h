#pragma once
// Open Sound Control 1.0 over UDP: decoding datagrams into flat message lists
// (bundles unpacked, each message carrying its bundle's time tag), encoding
// one message, argument texts for the monitor and the dispatcher, typing free
// text into arguments, and address pattern matching. Stateless; no Qt, so the
// fuzz target links it alone. The program never sends bundles.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// One argument. `tag` is the type tag exactly as it stood ('S' stays 'S');
// never '[' or ']' (arrays are flattened).
struct OscArg {
    char tag = 'N';
    std::int64_t i = 0;
    double d = 0;
    std::string s;  // text or blob bytes
};

struct OscMessage {
    std::string address;
    std::vector<OscArg> args;
};

// A decoded message; timeTag 1 means "immediately" (also for a message that
// came outside any bundle).
struct OscTimedMessage {
    std::uint64_t timeTag = 1;
    std::string address;
    std::vector<OscArg> args;
};

namespace osc {

// Appends every decoded message to `out`; on a fault writes the error text
// (when `error` is given) and returns false, keeping what was decoded before.
bool parsePacket(const char* data, std::size_t size, std::vector<OscTimedMessage>& out,
                 std::string* error = nullptr);
bool parseMessage(const char* data, std::size_t size, std::uint64_t timeTag,
                  std::vector<OscTimedMessage>& out, std::string* error = nullptr);

std::string encodeMessage(const OscMessage& message);
std::string typeTags(const std::vector<OscArg>& args);

std::string argText(const OscArg& arg);       // the monitor's text
std::string argPlainText(const OscArg& arg);  // a function parameter's text
double argNumber(const OscArg& arg, double fallback);
bool argIsNumeric(const OscArg& arg);  // i h f d c T F
// The monitor's argument column: every argText joined by two spaces.
std::string argsText(const std::vector<OscArg>& args);

// Types a free-text argument list ("5 0.5 hi true i:7 'quoted'"); typing
// errors are reported through `error` while the list is still returned.
std::vector<OscArg> parseArgs(std::string_view text, std::string* error = nullptr);

bool hasPattern(std::string_view address);
bool matchAddress(std::string_view pattern, std::string_view address);
// One part (no "/"). Linear in the pattern for a given address: a set of
// reachable address positions is carried through the pattern, never a
// backtracking search, so crafted patterns cannot blow up.
bool matchPart(std::string_view pattern, std::string_view address);

double timeTagToMs(std::uint64_t timeTag);  // milliseconds since 1970 UTC
// How long a received message with this time tag waits, in whole ms: one
// whose time lies more than 2 ms and less than an hour after `nowMs`
// waits; any other runs now (nullopt).
std::optional<int> delayMs(std::uint64_t timeTag, double nowMs);

// An "OSCSend" value: "host:port /address arguments", or "/address
// arguments" for the feedback targets (host empty, port 0); blanks are
// spaces and tabs. Nullopt with the error text ("OSCSend: ...") when it
// reads as neither or its arguments do not type.
struct OscSendValue {
    std::string host;
    int port = 0;  // 1..65535 with a host
    OscMessage message;
};
std::optional<OscSendValue> readSendValue(std::string_view value, std::string* error);

}  // namespace osc
}  // namespace kvn
