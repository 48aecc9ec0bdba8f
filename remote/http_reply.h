#pragma once
// How the web server writes its answers (server files only: brings in the
// HTTP library's header).
#include "remote/api_function.h"

#include <exception>
#include <httplib.h>
#include <optional>
#include <string>
#include <string_view>

namespace kvn::net {

struct PathForms;

// What a request reaches, for the origin rules of http_origin.h.
enum class RouteAccess {
    Functions,  // a function named to /api, telestrator drawing, a module route's actions (not GET or HEAD)
    State,      // /api's XML state and XPath, the state documents, snapshots
    PageRoute,  // a GET of a module route: its page and its reads (its actions need POST)
    Files,      // the web controller's files
    Media,      // the LiveLAN files, which players on any page may fetch
};
RouteAccess routeAccess(const httplib::Request& request, const PathForms& path);

// Status, body and content type (kTextPlain by default).
void reply(httplib::Response& response, int status, std::string body,
           std::string_view contentType = kTextPlain);
// The same from a reply record.
void reply(httplib::Response& response, HttpReply answer);
// A document from the GUI thread: 200 with "Cache-Control: no-store", or
// 503 "Busy" when none came.
void replyText(httplib::Response& response, std::optional<std::string> text, std::string_view contentType);
// What escaped a handler: 500 with the exception's text, "Internal error"
// for anything that is no std::exception.
void replyException(const httplib::Request& request, httplib::Response& response, std::exception_ptr error);

}  // namespace kvn::net
