#pragma once
// Files the web server sends from disk: the web-controller pages and assets
// of the web folder, and the LiveLAN playlist and segments. Worker threads.
#include "remote/api_function.h"

#include <QString>
#include <string>
#include <string_view>

namespace kvn::net {

// The content type of a path by the extension after its last "." (ASCII
// case ignored); "application/octet-stream" for others and for none.
std::string contentTypeFor(std::string_view path);

// A web-controller file: "/" is "/index.html", the page paths ("/tally",
// "/Controller", ...) their lower-cased ".html" file. 403 "Forbidden" for a
// path that would leave `webRoot` (a ".." segment, encoded or not, a NUL
// byte or a backslash, a link that points outside); 404 "Not found" for a
// missing or unreadable file; else 200 with the whole file.
HttpReply staticFile(const QString& webRoot, std::string_view path);

// A LiveLAN file by name, kept to ASCII letters, digits, "_", "-" and ".":
// 404 with an empty body when nothing is left, the name holds "..", there
// is no folder or the file does not open; else 200 with the whole file.
HttpReply liveLanFile(const QString& liveLanRoot, std::string_view name);

}  // namespace kvn::net
