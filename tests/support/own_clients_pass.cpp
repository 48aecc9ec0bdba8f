// For test programs that are their own servers' clients: their sockets
// pass the servers' refusal of the program's own connections. A test of
// that refusal turns it back on for its own span.
#include "platform/tcp_peer_user.h"

namespace {

const bool ownClientsPass = [] {
    kvn::letOwnSocketsPassForTests(true);
    return true;
}();

}  // namespace
