#pragma once
#include <string>
#include <string_view>

namespace kvn {

// The URL as it may be logged or shown: the values of secret query items
// ("passphrase", "streamid", in any letter case) and any password in the
// user information are replaced by "***".
std::string redactUrl(std::string_view url);

// A free text (a library's log line) with every address in it redacted as
// above; an address runs from its scheme to the next blank or quote.
std::string redactAddresses(std::string_view text);

// Texts that must never be shown (stream keys, passwords, passphrases):
// maskSecrets replaces each one remembered, wherever it appears, by "****".
// Any thread; texts shorter than 4 characters are not remembered.
void rememberSecret(const std::string& secret);
std::string maskSecrets(std::string text);

// FFmpeg's own messages go through redactAddresses and maskSecrets before they reach the
// standard error output (FFmpeg quotes the addresses it fails to open, secrets
// and all). Installed once per process; any thread.
void installFfmpegLogFilter();

}  // namespace kvn
