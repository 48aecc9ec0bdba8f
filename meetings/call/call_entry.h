#pragma once
// One live call of a Video Call input, keyed by the input's key, and what
// a join is answered through. GUI thread only.
#include "meetings/call/media_settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kvn {
struct AudioTap;
}

namespace kvn::call {

class HttpReply;
class Session;

// What the other side is told when a call ends.
enum class Notify { None = 0, Bye = 1, Away = 2 };

// The answer path of a join, answered once.
struct Reply {
    std::function<void(int status, const QByteArray& body)> send;
    bool done = false;
    void answer(int status, const QByteArray& body)
    {
        if (done)
            return;
        done = true;
        if (send)
            send(status, body);
    }
};

// A Reply that answers the HTTP request (as JSON) unless it was answered already.
std::shared_ptr<Reply> httpReply(std::shared_ptr<HttpReply> reply);

struct CallEntry {
    std::shared_ptr<Session> session;
    std::uint64_t id = 0;
    std::string name;
    MediaSpec media;
    char returnAudioCode = 'M';
    std::shared_ptr<AudioTap> returnTap;
    std::shared_ptr<Reply> pendingReply;
    bool isClient = false;
    bool offerSent = false;
    bool direct = false;
    std::string clientTarget;
    std::string hostSettings;  // JSON text of the other host's wishes (calling out)
    QStringList rewriteAddresses;
    int rewritePort = 0;
    bool lookupPending = false;
    std::int64_t createdUs = 0;
    bool connected = false;
    bool established = false;
    std::int64_t lostAtUs = 0;
    std::int64_t lastPackets = 0;
    std::int64_t lastPacketsUs = 0;
    bool holdsViewCount = false;
};

struct LostCall {
    std::int64_t deadlineUs = 0;
    std::string name;
    std::uint64_t id = 0;  // the call that dropped last: its guest may still say it left
};

}  // namespace kvn::call
