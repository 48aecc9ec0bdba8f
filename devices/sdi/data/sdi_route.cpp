#include "devices/sdi/data/sdi_route.h"
#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/device_documents.h"
#include "devices/sdi/data/sdi_documents.h"
#include "model/json.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

// What follows the first `marker` in `path`, or none.
std::optional<std::string> after(const std::string& path, std::string_view marker)
{
    const std::size_t at = path.find(marker);
    if (at == std::string::npos)
        return std::nullopt;
    return path.substr(at + marker.size());
}

HttpReply reply(const Json& body, int status = 200)
{
    HttpReply r;
    r.status = status;
    r.body = dumpJson(body);
    return r;
}

// The description the device thread last read (a new read is asked for);
// the route never calls the driver itself.
HttpReply deviceReply(const std::string& id)
{
    if (decklink::driverResponsive())
        if (const std::optional<decklink::DeviceInfo> device = decklink::findDevice(QString::fromStdString(id))) {
            decklink::requestDocuments();
            return reply(decklink::publishedDescription(*device));
        }
    return reply({{"error", "DeckLink device not found: " + id}}, 404);
}

}  // namespace

HttpReply handleHttp(const Store& store, double fps, const HttpRequest& request)
{
    if (const std::optional<std::string> key = after(request.path, "/input/"))
        return reply(inputJson(store, *key));
    if (const std::optional<std::string> id = after(request.path, "/device/"))
        return deviceReply(*id);
    return reply(statusJson(store, fps));
}

}  // namespace kvn::sdi
