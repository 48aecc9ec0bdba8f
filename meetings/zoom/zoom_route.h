#pragma once
// The "zoom" web route: the whole Zoom state as one JSON document, whatever
// the request. GUI thread.
#include "model/json.h"

namespace kvn {
struct HttpReply;
struct HttpRequest;
}  // namespace kvn

namespace kvn::zoom {

// The document: the service's status, its participants and chat, and every
// Zoom input with its counters, size and params.
Json zoomDocument();
HttpReply zoomRoute(const HttpRequest& request);

}  // namespace kvn::zoom
