#pragma once
#include <string>

namespace kvn {

// The web deck's page, compiled in from resources/web/deck.html.
const std::string& deckPageHtml();

}  // namespace kvn
