/*
 * Decides whether a login try may be judged now, using one limiter counted by source and one
 * shared by all sources. A try admitted with turns holds one in both limiters, so judged() must
 * follow with the same Try to settle them. Sources that logged in skip the shared limiter until a
 * wrong password removes them; one mutex covers all of this.
 */
#include "remote/web_logins.h"

#include "app/client_address.h"

#include <QtGlobal>
#include <cmath>

namespace kvn::net {

namespace {
// The single key used in inAll_, so that all sources add to one count.
constexpr const char* kAll = "";
constexpr std::size_t kMostLoggedIn = 256;
}  // namespace

std::string WebLogins::sourceOf(const std::string& address)
{
    const QHostAddress host = clientAddress(address);
    return host.protocol() == QAbstractSocket::IPv6Protocol ? clientGroup(address) : address;
}

WebLogins::Try WebLogins::admit(const std::string& address)
{
    const std::string source = sourceOf(address);
    const double now = guessClockMs();
    std::lock_guard lock(mutex_);
    // Only asks for the wait and takes no turn, hence false.
    if (loggedIn_.count(source))
        return {bySource_.waitMs(source, now), false};
    if (const double wait = inAll_.admit(kAll, now); wait > 0)
        return {wait, false};
    if (const double wait = bySource_.admit(source, now); wait > 0) {
        // The shared turn was taken just above; this try will not be judged, so it is settled
        // here.
        inAll_.settle(kAll);
        return {wait, false};
    }
    return {0, true};
}

void WebLogins::judged(const std::string& address, const Try& admitted, bool right)
{
    const std::string source = sourceOf(address);
    const double now = guessClockMs();
    std::lock_guard lock(mutex_);
    if (admitted.turns) {
        bySource_.settle(source);
        inAll_.settle(kAll);
    }
    if (right) {
        bySource_.right(source);
        // Emptying the set keeps it bounded. The sources dropped meet the shared limiter again
        // until their next right password.
        if (loggedIn_.size() >= kMostLoggedIn)
            loggedIn_.clear();
        loggedIn_.insert(source);
        return;
    }
    loggedIn_.erase(source);
    const int count = bySource_.wrong(source, now);
    const int all = inAll_.wrong(kAll, now);
    const double longest = bySource_.longestWaitMs() / 1000;
    // Equality logs the moment the count reaches the limit, not each wrong password after it.
    if (count == bySource_.freeGuesses())
        qWarning("Web login: %d wrong passwords from %s; each further try waits longer, up to %g s", count,
                 source.c_str(), longest);
    if (all == inAll_.freeGuesses())
        qWarning("Web login: %d wrong passwords from the network; each further try of an address that has not "
                 "logged in waits longer, up to %g s",
                 all, longest);
}

std::string loginWaitText(double waitMs)
{
    // Rounded up, so the time named is not too short: 1200 ms reads as 2 s.
    return "Too many wrong passwords: try again in " + std::to_string(int(std::ceil(waitMs / 1000))) + " s";
}

}  // namespace kvn::net
