#pragma once
// Who may use the web server: the LAN-only test of client addresses (also
// the TCP API's) and the HTTP Basic login with its waivers. Any thread.
#include "app/client_address.h"

#include <string>
#include <string_view>

namespace kvn {
struct WebSettings;
}

namespace kvn::net {

// The forms of a request path the server decides by: the path as the
// request names it, so that the login rules, the routes and the files all
// see the same one. Empty and "." segments are dropped and ".." takes the
// segment before it away.
struct PathForms {
    std::string path;      // received case, normalised (at least "/", no trailing "/")
    std::string lower;     // path with ASCII letters lower-cased
    std::string segment;   // first segment of `lower`; empty for "/"
    bool outside = false;  // a ".." climbed above the root
};
PathForms pathForms(std::string_view requestPath);

// The page a first segment belongs to for the login rules ("" and
// "index.html" -> "controller", "tallyupdate" -> "tally", ...); other
// segments name their page themselves, without a final ".html".
std::string pageName(std::string_view segment);

// Whether a request needs no login although a password is set: asset files
// directly under the root (the whole normalised path one segment), this
// user's own programs on this computer while local access is allowed
// (`thisUsersProcess`: a loopback client whose socket belongs to the
// program's own user, localClientIsThisUser), and the pages (with the data
// they read) listed as open.
bool loginWaived(const WebSettings& settings, const PathForms& path, bool thisUsersProcess);

// Whether the client of a connection is another process of the program's
// own user on this computer: a loopback peer whose socket that user owns and
// that is none of this process's own (any other local account, and a client
// inside the program such as a Browser input's engine, needs the login like
// a LAN client; platform/tcp_peer_user.h). Asked of the kernel only for
// loopback clients. Beside the GUI thread (the web server's workers, the TCP
// API's reader).
bool localClientIsThisUser(std::string_view clientAddress, int clientPort, std::string_view localAddress,
                           int localPort);

// Whether an "Authorization" header value carries the settings' user name
// and password as HTTP Basic credentials (scheme word in any case; Base64
// characters outside the alphabet skipped; split at the first ":").
bool basicCredentialsMatch(const WebSettings& settings, std::string_view authorization);

// The WWW-Authenticate value of a refused login.
inline constexpr std::string_view kBasicChallenge = "Basic realm=\"Kavren\"";

}  // namespace kvn::net
