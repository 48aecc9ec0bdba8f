#pragma once
// The texts an SRT output is made from: FFmpeg's srt:// address of an
// output's SRT settings, and the signature that tells when they changed.
#include "model/output_settings.h"

#include <string>

namespace kvn {

// "srt://host:port?mode=…&latency=µs&pkt_size=1316[&passphrase=…&pbkeylen=…][&streamid=…]",
// the texts percent-encoded.
std::string srtOutputUrl(const SrtOutputSettings& srt, const std::string& host);

// Empty while Output index+1 sends no SRT; else its SRT settings as compact
// JSON, its resolution, audio channels and "+20" when boosted.
std::string srtOutputSignature(const OutputsSettings& outputs, int index);

}  // namespace kvn
