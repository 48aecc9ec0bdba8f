// What an HTTP request brings: the query or form text of a function call, the
// request path, the Authorization header and the client address.
#include "model/control_settings.h"
#include "model/function_call.h"
#include "remote/http_access.h"
#include "remote/query_params.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kvn::FunctionCall call;
    kvn::net::parseQuery(text, call);
    kvn::net::forEachParam(text, [](std::string key, std::string value) { (void)kvn::net::canonicalKey(key); });
    (void)kvn::net::urlDecode(text);

    const kvn::net::PathForms path = kvn::net::pathForms(text);
    (void)kvn::net::pageName(path.segment);
    kvn::WebSettings settings;
    settings.password = "secret";
    (void)kvn::net::loginWaived(settings, path, size % 2 == 0);
    (void)kvn::net::localClientIsThisUser(text, 40000, "127.0.0.1", 8088);
    (void)kvn::net::basicCredentialsMatch(settings, text);
    (void)kvn::net::isLanClient(text);
    return 0;
}
