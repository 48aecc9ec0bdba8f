#pragma once
// An input's channel matrix presets: which source channels each of the
// strip's nine left/right output pairs hears.
#include <string_view>
#include <vector>

namespace kvn {

// The matrix of a preset text: 18 rows (even rows left, odd rows right) of
// 64 gains, one per source channel. "a+b" (blanks allowed, found anywhere in
// the text) takes channels a and b as left and right; "mono" / "mono mix"
// half of channels 1 and 2 everywhere; "left", "right" one channel on both
// sides; "swap" crosses 1 and 2; "ch n", "channel n", "mono n" channel n
// (bounded to 1..64) on every row. Letter case is ignored. "", "default",
// "current" and unknown names give the empty matrix (none applied). Throws
// kvn::ApiError when a pair names a channel outside 1 to 64.
std::vector<std::vector<double>> parseChannelMatrix(std::string_view text);

}  // namespace kvn
