#pragma once
// Where calls go: the relay's address, the host a call out dials (by Call
// ID through the relay, or directly by address), which inputs host and
// which call out, and the relay token. Pure functions; any thread.
#include <string>

namespace kvn {
struct CallSource;
struct InputState;
struct WebSettings;
}  // namespace kvn

namespace kvn::call {

// The relay base URL: `callServer` trimmed (the default endpoint when
// empty), without trailing "/"; empty while `callCloud` is off.
std::string relayUrlOf(const WebSettings& web);
// The same for the machine settings of the store (GUI thread).
std::string relayUrl();

// A Video Call input that calls another host ("Connect to Call").
bool callsOut(const InputState& input);
// A Video Call input that hosts guests (every other one).
bool hostsCalls(const InputState& input);
// What a call out dials: connectId, a line feed, connectPassword.
std::string connectTarget(const InputState& input);
// A Call ID is made of decimal digits only; anything else is an address.
bool isCallId(const std::string& connectId);

struct DirectTarget {
    std::string url;       // "https://<host:port>/call/join"; empty when the address is not usable
    std::string hostPort;  // IPv6 in brackets
    std::string password;  // connectPassword, else the address's "pw"
};
DirectTarget directTarget(const CallSource& call);

// The SDP without the candidate lines that do not name the URL's host and port.
std::string keepDialledCandidates(const std::string& sdp, const std::string& url);

// 64 lowercase hexadecimal characters from the system's secure random source.
std::string makeCallToken();

}  // namespace kvn::call
