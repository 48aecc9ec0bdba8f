// Teams meeting links as an operator pastes them and token replies as the
// service answers: any text must parse or fail cleanly, a parsed link's
// url must parse again to itself, and a token reply never yields a skype
// id without its token.
#include "meetings/teams/guest_token.h"
#include "meetings/teams/teams_link.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

namespace kvn {
// The fuzzer runs as the program outside the test harness: the built-in hosts.
bool harnessRunning() { return false; }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    kvn::teams::Link link;
    if (kvn::teams::parseLink(QString::fromUtf8(bytes), link)) {
        kvn::teams::Link again;
        if (!kvn::teams::parseLink(link.url, again) || again.url != link.url)
            std::abort();
    }
    const kvn::teams::GuestToken token = kvn::teams::readGuestToken(bytes);
    if (!token.skypeId.empty() && token.token.empty())
        std::abort();
    return 0;
}
