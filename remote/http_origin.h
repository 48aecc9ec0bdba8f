#pragma once
// Which web pages may use the routes that run functions or return the
// state: the program's own pages, and the origins the web settings allow.
// A browser names the page a request comes from in its Origin header (and,
// for plain GETs, in Referer and Sec-Fetch-Site); a page on another site
// must never rename an input or read the show through the browser of the
// switcher's operator. Tools that send none of these (curl, the TCP-minded
// clients of the API, the address bar) are not browsers' pages and pass.
// Any thread.
#include <optional>
#include <string>
#include <string_view>

namespace kvn {
struct WebSettings;
}

namespace kvn::net {

// What a request says of the page that sent it.
struct RequestOrigin {
    std::string origin;     // the Origin header; empty when absent
    std::string referer;    // the Referer header; empty when absent
    std::string fetchSite;  // Sec-Fetch-Site ("same-origin", "cross-site", ...); empty when absent
    std::string host;       // the Host header the browser addressed
};

enum class OriginVerdict {
    NoPage,   // no browser page named: a tool, the address bar, a same-origin GET
    Own,      // one of the program's own pages (the origin the Host header names)
    Allowed,  // an origin the web settings allow: answered with Access-Control-Allow-Origin
    Refused,  // another site's page
};

// `useReferer`: also judge a plain GET by its Referer and Sec-Fetch-Site
// (the function API and the state documents, which a link or an image can
// reach without an Origin header).
OriginVerdict originVerdict(const WebSettings& settings, const RequestOrigin& request, bool useReferer);

// The page origin the verdict went by, for the refusal text; "null" for an
// opaque origin.
std::string pageOrigin(const RequestOrigin& request, bool useReferer);

// "scheme://host[:port]" lower-cased, the scheme's default port left out;
// nullopt for anything that is no http(s) origin ("null", a path, user
// information).
std::optional<std::string> normalisedOrigin(std::string_view origin);

// Whether a Host header names this machine as its users reach it: an IP
// literal, "localhost", this machine's host name (also with its domain or
// ".local"), or a host of an allowed origin. A browser that addresses the
// program by any other name came by a name that was made to point here (DNS
// rebinding), from this computer or the LAN alike. Refused too: a name
// under "localhost" (any page can be given one), a Host that gives only a
// port, and one that is not a plain host and port (user information, a
// percent escape, a NUL: plainAuthority).
bool acceptedHost(const WebSettings& settings, std::string_view host);

}  // namespace kvn::net
