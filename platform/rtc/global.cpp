#include "platform/rtc/global.h"

#include "platform/rtc/ice_transport.h"
#include "platform/rtc/log.h"
#include "platform/rtc/loop.h"
#include "platform/rtc/peer_connection_impl.h"
#include "platform/rtc/srtp_session.h"

#include <chrono>
#include <thread>

namespace kvn::rtc {
namespace {

// How long clean-up lets ICE agents say goodbye (libnice closes its TURN
// allocations) before it stops the loop under them.
constexpr std::chrono::milliseconds kAgentGrace{2000};

}  // namespace

std::shared_future<void> cleanup()
{
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> future = done->get_future().share();
    for (const auto& connection : detail::PeerConnectionImpl::live())
        connection->close();
    std::thread([done] {
        const auto until = std::chrono::steady_clock::now() + kAgentGrace;
        while (detail::IceTransport::liveAgents() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        detail::Loop::stop();
        detail::SrtpSession::shutdownLibrary();
        done->set_value();
    }).detach();
    return future;
}

}  // namespace kvn::rtc
