#pragma once
#include <string>
#include <string_view>

namespace kvn {

// The URL as it may be logged or shown, its secrets masked by where they
// stand (model/address_secrets.h): the values of a stream's secret query
// items ("passphrase", "streamid", in any letter case) and any password in
// the user information become "***", and the stream name of an RTMP
// address (everything after its application, "rtmp://host/live/****")
// "****".
// Any thread.
std::string redactUrl(std::string_view url);

// A free text (a log line of ours or of a library) with every address in it
// redacted as above; an address runs from its scheme to the next blank or
// quote.
std::string redactAddresses(std::string_view text);

// The stream name of an RTMP address masked ("rtmp://host/app/****"); any
// other address unchanged.
std::string maskRtmpStreamName(std::string_view url);

// Texts that must never reach a log (a meeting passcode handed to a helper
// program, whose output lines we log): remembered once, then masked as
// "***" wherever they stand in a text given to maskSecrets. Unlike the
// addresses above their place is not known, so they are found by their
// text. Empty texts are not remembered. Any thread.
void rememberSecret(std::string_view secret);
std::string maskSecrets(std::string_view text);

// FFmpeg's own messages go through redactAddresses before they reach the
// standard error output (FFmpeg quotes the addresses it fails to open, secrets
// and all). Installed once per process; any thread.
void installFfmpegLogFilter();

}  // namespace kvn
