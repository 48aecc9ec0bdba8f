#pragma once
// POST /telestrator/draw: the telestrator page's strokes and taps. A tap on
// a MultiView background puts the tapped cell's input into preview; any
// other request is handed, as it came, to the Telestrator input's
// "TelestratorDraw". Replies are JSON, errors {"error": text}.
#include "app/http_routes.h"

#include <string>

namespace kvn::net {

// The reply to one request body. A body that is no JSON object is 400
// "Invalid request"; a member of the wrong type ("action" or "view" not a
// text, "x" or "y" not a number) is 400 naming it. GUI thread.
HttpReply telestratorRequest(const std::string& body);

// `status` with the compact body {"error": message}.
HttpReply jsonError(int status, const std::string& message);

}  // namespace kvn::net
