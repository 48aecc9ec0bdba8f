/*
 * Answers the deck's web requests by comparing the lower-cased path with fixed names and turning
 * what the deck returns into replies. Page and button numbers arrive 1-based in the query and are
 * made 0-based here before they reach the deck. A refused press or page change answers with "ok"
 * false and a list of errors, while a state request for an unknown page carries a single "error".
 */
#include "remote/deck/deck_route.h"

#include "remote/deck/deck.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace kvn {
namespace {

HttpReply failure(int status, const char* error)
{
    return jsonReply(Json{{"ok", false}, {"errors", Json::array({error})}}, status);
}

std::string lowerPath(std::string path)
{
    // std::tolower is undefined for negative values other than EOF, so bytes above 127 have to
    // pass through unsigned char.
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return path;
}

}  // namespace

int queryInt(const HttpRequest& request, const std::string& name, int fallback)
{
    const auto it = request.query.find(name);
    if (it == request.query.end())
        return fallback;
    // Text without leading digits or beyond 32 bits also gives the fallback, so "page=abc" acts
    // like a missing page.
    return leadingInt(it->second).value_or(fallback);
}

HttpReply deckRoute(Deck& deck, const std::string& page, const HttpRequest& request)
{
    const std::string path = lowerPath(request.path);
    const int pages = int(deck.config.pages.size());
    if (path == "/deck" || path == "/deck/index.html") {
        if (request.method != "GET" && request.method != "HEAD")
            return {.status = 405, .contentType = "text/plain", .body = "Method Not Allowed"};
        return {.status = 200, .contentType = "text/html; charset=utf-8", .body = page};
    }
    if (path == "/deck/config")
        return {.status = 200, .contentType = "application/json", .body = deck.configText()};
    if (path == "/deck/state") {
        const int number = queryInt(request, "page", deck.config.page + 1);
        if (number < 1 || number > pages)
            return jsonReply(Json{{"error", "No such page"}}, 404);
        return jsonReply(deck.stateJson(number - 1));
    }
    if (path == "/deck/press" || path == "/deck/page") {
        if (request.method != "POST")
            return failure(405, "Use POST");
        if (path == "/deck/page") {
            // The fallback 0 fails the range check below: a page change has to name its page and
            // does not default to the current one.
            const int number = queryInt(request, "page", 0);
            if (number < 1 || number > pages)
                return failure(404, "No such page");
            deck.setPage(number - 1);
            return jsonReply(Json{{"ok", true}});
        }
        // Both numbers are 1-based on the wire; an absent index is no button.
        const int pageIndex = queryInt(request, "page", deck.config.page + 1) - 1;
        const int index = queryInt(request, "index", 0) - 1;
        const DeckButton* button = deck.button(pageIndex, index);
        if (!button)
            return failure(404, "No such button");
        if (button->empty())
            return failure(400, "This button is empty");
        // Errors of the press itself travel in the body with no failure status set here, so a
        // client has to read "ok".
        const std::vector<std::string> errors = deck.press(pageIndex, index);
        return jsonReply(Json{{"ok", errors.empty()}, {"errors", errors}});
    }
    return {.status = 404, .contentType = "text/plain", .body = "Not found"};
}

}  // namespace kvn
