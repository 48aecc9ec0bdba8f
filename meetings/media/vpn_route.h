#pragma once
// The media route past a VPN. Every WebRTC meeting client asks, just before
// it creates its peer connections, whether the system's route towards the
// meeting's media goes through a tunnel interface; when it does, it binds
// its ICE agent to a physical adapter's address so that the meeting media
// goes out directly while the rest of the machine keeps the VPN.
//
// Neither function keeps state or changes a route, and nothing is sent to
// the probe host (a UDP connect only fixes the peer). Nothing is logged:
// the callers log a non-empty answer in their own words.
#include <string>

class QNetworkInterface;
class QString;

namespace kvn::telemost {

// Blocks the calling thread for up to 1.5 s (name lookup and connect
// towards `probeHost` port 3478). Callers run it beside the GUI thread while
// a meeting session starts, before its peer connections exist.
//
// The dotted-decimal IPv4 address of the first physical adapter (Ethernet
// or Wi-Fi, up, running, no loopback, no tunnel, an address neither
// loopback nor link-local) when the route to `probeHost` (a host name or an
// address literal) leaves through a tunnel interface; the empty text when
// it does not, when no such adapter exists, and on every failure (no name,
// no route, time-out).
std::string bypassVpnAddress(const QString& probeHost);

// A tunnel: virtual or PPP type, or point-to-point; else a name that, in
// lower case, begins with "utun", "tun", "tap", "ppp", "wg" or "ipsec".
bool isTunnelInterface(const QNetworkInterface& interface);

// The address a session binds its media to, from its bind variable
// (KVN_<SERVICE>_BIND): "system" leaves it to the system, another value is
// the address itself, and an unset one leaves it to bypassVpnAddress when
// `bypass` is on (the service's VPN bypass), else to the system. Sets
// `address` ("" for the system's choice); true when the route probe is due.
bool chooseBindAddress(const char* variable, bool bypass, std::string& address);

}  // namespace kvn::telemost
