#pragma once
// What a client's address is to the LAN-only rules of the web server, the
// TCP API and OSC: a loopback, private or link-local address, or anything
// else. Any thread.
#include <QHostAddress>
#include <string>
#include <string_view>

namespace kvn::net {

// The address text parsed as IPv4 or IPv6, an IPv4-mapped IPv6 address
// turned into its IPv4 address; a null address when it does not parse.
QHostAddress clientAddress(std::string_view text);
// Loopback, private (10/8, 172.16/12, 192.168/16), link-local (169.254/16,
// fe80::/10) or IPv6 unique-local (fc00::/7).
bool isLanClient(std::string_view address);
bool isLoopbackClient(std::string_view address);

// The block of addresses one client is likely to hold, for caps per
// client: an IPv4 address's /24, an IPv6 address's /64 (an IPv4-mapped
// one counts as IPv4), as text ("10.77.0.0/24", "2001:db8::/64"); the text
// itself when it is no address.
std::string clientGroup(std::string_view address);

}  // namespace kvn::net
