#pragma once
#include <string>
#include <string_view>

namespace kvn {

// The URL as it may be logged or shown: the values of secret query items
// ("passphrase", "streamid", in any letter case) and any password in the
// user information are replaced by "***".
std::string redactUrl(std::string_view url);

}  // namespace kvn
