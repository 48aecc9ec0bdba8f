#pragma once
// Where calls go: the relay's address, the host a call out dials (by Call
// ID through the relay, or directly by address), which inputs host and
// which call out, and the relay token. Pure functions; any thread.
#include <string>
#include <string_view>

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
    std::string host;      // without brackets
    int port = 0;
    // The callee's certificate as the address's "fp" names it (the SHA-256
    // of its DER bytes, normalisedFingerprint); empty when it names none.
    std::string fingerprint;
};
DirectTarget directTarget(const CallSource& call);

// A certificate fingerprint as a link or a user writes it (64 hexadecimal
// digits, in either case, ":" between the pairs or not, an optional
// "sha-256:" in front) in lower case without ":"; empty when it is none.
std::string normalisedFingerprint(std::string_view text);

// The SDP without the candidate lines that do not name the URL's host and port.
std::string keepDialledCandidates(const std::string& sdp, const std::string& url);

// 64 lowercase hexadecimal characters from the system's secure random source.
std::string makeCallToken();

}  // namespace kvn::call
