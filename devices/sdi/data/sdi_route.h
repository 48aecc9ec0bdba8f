#pragma once
// The HTTP route "sdi": a path holding "/input/" answers the document of
// the input whose key follows it, one holding "/device/" the description
// of the DeckLink device named after it (404 {"error": "DeckLink device not
// found: <name>"} when there is none or the driver does not answer), any
// other path the status document. Compact JSON; a text of the signal that
// is not valid UTF-8 is replaced, never thrown. GUI thread.
#include "app/http_routes.h"

namespace kvn {

class Store;

namespace sdi {

// `fps`: the production's frame rate, for the status document's timecode.
HttpReply handleHttp(const Store& store, double fps, const HttpRequest& request);

}  // namespace sdi
}  // namespace kvn
