// What Teams sends on the push channel, from any bytes: a frame read by
// its type, and its data read as a pushed request (callback path, body,
// gzip bodies inflated) and as the connected event. Nothing may crash or
// throw; a request keeps no body of its own once read, a callback path
// has no empty segment, and a non-numeric type closes the channel.
#include "meetings/teams/push_frames.h"
#include "model/json.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::teams;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<PushFrame> frame = readPushFrame(bytes);
    if (!frame) {
        if (bytes.contains(':'))
            std::abort();
        return 0;
    }
    bool number = false;
    (void)bytes.left(bytes.indexOf(':')).toInt(&number);
    if (!number && frame->type != PushFrame::Type::Closed)
        std::abort();
    // The data alone too: a frame's data is reached only behind three colons.
    for (const QByteArray& text : {frame->data, bytes}) {
        if (const std::optional<PushedRequest> request = readPushedRequest(text)) {
            const kvn::Json& object = request->request.get();
            if (!object.is_object() || !object.contains("body") || !object["body"].is_null() ||
                request->path.find("//") != std::string::npos || request->path.starts_with('/'))
                std::abort();
            (void)kvn::dumpJson(request->body.get());
        }
        (void)connectedAddress(text);
    }
    return 0;
}
