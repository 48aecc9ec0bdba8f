#pragma once
// Who may use the web server: the LAN-only test of client addresses (also
// the TCP API's) and the HTTP Basic login with its waivers. Any thread.
#include <QHostAddress>
#include <string>
#include <string_view>

namespace kvn {
struct WebSettings;
}

namespace kvn::net {

// The address text parsed as IPv4 or IPv6, an IPv4-mapped IPv6 address
// turned into its IPv4 address; a null address when it does not parse.
QHostAddress clientAddress(std::string_view text);
// Loopback, private (10/8, 172.16/12, 192.168/16), link-local (169.254/16,
// fe80::/10) or IPv6 unique-local (fc00::/7).
bool isLanClient(std::string_view address);
bool isLoopbackClient(std::string_view address);

// The forms of a request path the server decides by.
struct PathForms {
    std::string path;     // received case, trailing "/" removed (at least "/")
    std::string lower;    // path with ASCII letters lower-cased
    std::string segment;  // first segment of `lower`; empty for "/"
};
PathForms pathForms(std::string_view requestPath);

// The page a first segment belongs to for the login rules ("" and
// "index.html" -> "controller", "tallyupdate" -> "tally", ...); other
// segments name their page themselves, without a final ".html".
std::string pageName(std::string_view segment);

// Whether a request needs no login although a password is set: asset files
// directly under the root, loopback clients while local access is allowed,
// and the pages (with the data they read) listed as open.
bool loginWaived(const WebSettings& settings, const PathForms& path, std::string_view clientAddress);

// Whether an "Authorization" header value carries the settings' user name
// and password as HTTP Basic credentials (scheme word in any case; Base64
// characters outside the alphabet skipped; split at the first ":").
bool basicCredentialsMatch(const WebSettings& settings, std::string_view authorization);

// The WWW-Authenticate value of a refused login.
inline constexpr std::string_view kBasicChallenge = "Basic realm=\"Kavren\"";

}  // namespace kvn::net
