#pragma once
// The web route "deck": the touch page and the JSON documents it polls and
// posts to, over the one Button Deck. GUI thread.
#include "app/http_routes.h"

#include <string>

namespace kvn {

class Deck;

// The query number `name` (leadingInt: "3abc" is 3); `fallback` when absent
// or unreadable.
int queryInt(const HttpRequest& request, const std::string& name, int fallback);

// `page` is the page's document, served as it stands.
HttpReply deckRoute(Deck& deck, const std::string& page, const HttpRequest& request);

}  // namespace kvn
