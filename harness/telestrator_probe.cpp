// The test hook "telestratorPost": a request body handed to the route of
// POST /telestrator/draw as the HTTP server hands it, answered as
// "<status> <reply body>" (the script cannot ask the program's own server:
// its GUI thread answers the request).
//   kvn.hook("telestratorPost", '{"points":[[0,0],[1,1]]}')
#include "app/test_hooks.h"
#include "remote/telestrator_route.h"

#include <string>

namespace kvn {

namespace {

const bool telestratorProbeRegistered = registerTestHook("telestratorPost", [](const std::string& body) {
    const HttpReply reply = net::telestratorRequest(body);
    return std::to_string(reply.status) + " " + reply.body;
});

}  // namespace

}  // namespace kvn
