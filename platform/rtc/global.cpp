#include "platform/rtc/global.h"

#include "platform/rtc/impl/ice_transport.h"
#include "platform/rtc/impl/log.h"
#include "platform/rtc/impl/loop.h"
#include "platform/rtc/impl/peer_connection_impl.h"
#include "platform/rtc/impl/sctp_transport.h"
#include "platform/rtc/impl/srtp_session.h"

#include <chrono>
#include <thread>

namespace kvn::rtc {
namespace {

// How long clean-up lets ICE agents say goodbye (libnice closes its TURN
// allocations) and SCTP associations end before it stops the loop under
// them: within the 3 s a caller waits at most.
constexpr std::chrono::milliseconds kGrace{2000};
constexpr std::chrono::milliseconds kAbortGrace{500};

// On the loop: usrsctp stops once its associations are gone.
bool stopSctp(const std::chrono::steady_clock::time_point& until)
{
    std::shared_ptr<detail::Loop> loop = detail::Loop::current();
    if (!loop)
        return true;
    for (;;) {
        // Shared: a try that outlasts the wait still has its promise to keep.
        auto stopped = std::make_shared<std::promise<bool>>();
        std::future<bool> result = stopped->get_future();
        loop->post([stopped] { stopped->set_value(detail::SctpTransport::shutdownLibrary()); });
        if (result.wait_until(until) != std::future_status::ready)
            return false;
        if (result.get())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

std::shared_future<void> cleanup()
{
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> future = done->get_future().share();
    for (const auto& connection : detail::PeerConnectionImpl::live())
        connection->close();
    std::thread([done] {
        const auto until = std::chrono::steady_clock::now() + kGrace;
        while ((detail::IceTransport::liveAgents() > 0 || detail::SctpTransport::live() > 0) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!stopSctp(until)) {
            // Left open past the grace (a peer that never answered the end):
            // aborted here, as usrsctp may not outlive the loop that drives it.
            detail::log(LogLevel::Warning, "Clean-up: SCTP associations were still open; aborting them");
            if (std::shared_ptr<detail::Loop> loop = detail::Loop::current())
                loop->post([] { detail::SctpTransport::abortAll(); });
            if (!stopSctp(std::chrono::steady_clock::now() + kAbortGrace))
                detail::log(LogLevel::Warning, "Clean-up: SCTP did not stop");
        }
        detail::Loop::stop();
        detail::SrtpSession::shutdownLibrary();
        done->set_value();
    }).detach();
    return future;
}

}  // namespace kvn::rtc
