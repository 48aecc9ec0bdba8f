#pragma once
// Every HTTP request the MTS Link client makes, as one table: the verb, the
// base it hangs from, the path with its ids, the body's type, the transfer
// limit and whether the browser's User-Agent goes along.
#include <QString>
#include <cstdint>
#include <string>

namespace kvn::mtslink {

enum class Call : std::uint8_t {
    Event,           // the event's sessions
    GuestLogin,      // nickname form; sets the login cookie
    JoinToken,       // the media token
    Configuration,   // the media server's host
    Conference,      // our conference entry (privateKey, id)
    Sending,         // camera and microphone flags of our entry
    Conferences,     // participant poll
    ScreenSharings,  // participant poll, shared screens
    Pin,             // camera streams the media server forwards
    MediaJoin,       // the media server's answer to our offer
    Player,          // a screen player's answer
    Close,           // the media session ends
    Goodbye,         // our conference entry is deleted
};

enum class CallBase : std::uint8_t { Api, Media };
enum class CallBody : std::uint8_t {
    Rest,  // "application/json" for a body starting with "{", else a form; none without a body
    Sdp,   // "application/sdp"
    Json,  // "application/json", even without a body
};

struct CallRow {
    Call call;
    const char* method;
    CallBase base;
    const char* path;  // %1 and %2: ids, percent-encoded when they are filled in
    CallBody body;
    int timeoutMs;
    bool userAgent;
};

const CallRow& callRow(Call call);
// The row's path with its ids (which come from the service's answers)
// filled in, percent-encoded, in one pass over the template: an encoded id
// is never read as a placeholder, and none adds a path segment or a query.
QString callPath(const CallRow& row, const std::string& first, const std::string& second);

}  // namespace kvn::mtslink
