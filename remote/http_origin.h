#pragma once
// Which web pages may use the routes that run functions or return the
// state: the program's own pages, and the origins the web settings allow.
// A browser names the page a request comes from in its Origin header (and,
// for plain GETs, in Referer and Sec-Fetch-Site); a page on another site
// must never rename an input or read the show through the browser of the
// switcher's operator. To a plain-HTTP address on the LAN a browser may
// send none of these (an image, a frame or a no-cors fetch under a
// "no-referrer" policy): what shows it is a browser is then its User-Agent
// or a Sec-Fetch-* header, and such a request runs no function unless the
// page proves it is the program's own, by a same-origin Referer or the
// header kOwnPageHeader, which another site's page can only send after a
// pre-flight that is never granted. Tools that show no sign of a browser
// (curl, the HTTP and TCP clients of the API's vendor) pass. Any thread.
#include <optional>
#include <string>
#include <string_view>

namespace kvn {
struct WebSettings;
}

namespace kvn::net {

// The header every function call of the program's own web pages carries
// (any value). Not one a page may send across sites without a pre-flight,
// and the pre-flights this server answers never allow it.
inline constexpr std::string_view kOwnPageHeader = "X-Kavren-Page";

// What a request says of the page that sent it.
struct RequestOrigin {
    std::string origin;     // the Origin header; empty when absent
    std::string referer;    // the Referer header; empty when absent
    std::string fetchSite;  // Sec-Fetch-Site ("same-origin", "cross-site", ...); empty when absent
    std::string host;       // the Host header the browser addressed
    std::string userAgent;  // the User-Agent header; empty when absent
    bool fetchMetadata = false;  // a browser's Sec-Fetch-* headers came (Site, Dest or User)
    bool ownPageHeader = false;  // kOwnPageHeader came
};

enum class OriginVerdict {
    NoPage,    // no sign of a browser: a tool
    Own,       // one of the program's own pages (the origin the Host header names)
    Allowed,   // an origin the web settings allow: answered with Access-Control-Allow-Origin
    Refused,   // another site's page
    Unproven,  // a browser that names no page: it may read what a tool may, and runs no function
};

// `useReferer`: also judge a plain GET by its Referer, Sec-Fetch-Site, the
// own pages' header and the signs of a browser (the function API and the
// state documents, which a link, an image or a frame can reach without an
// Origin header); without it a request naming no Origin is NoPage.
OriginVerdict originVerdict(const WebSettings& settings, const RequestOrigin& request, bool useReferer);

// Whether a User-Agent is a web browser's: every engine's begins "Mozilla/".
bool browserUserAgent(std::string_view userAgent);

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
