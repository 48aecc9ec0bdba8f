#pragma once
// The one look the shared UDP port takes into a datagram before it knows
// whose it is: the ICE user fragment a STUN request names in its USERNAME
// ("<ours>:<theirs>", RFC 8445 section 7.2.2). Nothing here checks the
// message's integrity; the connection it names does that.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvn::rtc::detail {

// The part of the first USERNAME attribute before its first ":", when the
// datagram is a STUN message (RFC 7983's first byte, the magic cookie, a
// length that is exactly the rest) whose attributes up to it fit; else
// empty.
std::string stunUsernameFragment(const uint8_t* data, size_t size);

}  // namespace kvn::rtc::detail
