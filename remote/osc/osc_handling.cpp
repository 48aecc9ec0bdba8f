// What the server does with a received message: a pattern expanded over
// the address table (read-only addresses only), then each concrete
// address's request (osc_dispatch.cpp) carried out: a function call through
// the call gate, a state dump, a pong, a subscriber change. Failures become
// log entries and "/kvn/error".
#include "remote/osc/osc_address_space.h"
#include "remote/osc/osc_server.h"
#include "remote/state_publisher.h"

#include "app/call_gate.h"
#include "engine/engine.h"
#include "model/api_error.h"
#include "model/later_reply.h"
#include "model/store.h"

#include <QPointer>

namespace kvn {

namespace {

QString senderText(const QHostAddress& sender, quint16 port)
{
    return QStringLiteral("%1:%2").arg(sender.toString()).arg(port);
}

}  // namespace

void OscServer::handleMessage(const OscMessage& message, const QHostAddress& sender, quint16 port)
{
    logMessage('<', senderText(sender, port), message, false);
    if (!osc::hasPattern(message.address))
        return dispatch(message.address, message.args, sender, port);
    // Matching costs pattern length x address length per table row: a
    // pattern far longer than any address is refused before the scan.
    if (message.address.size() > kMaxPatternLength) {
        logError(senderText(sender, port), QStringLiteral("(pattern)"), QStringLiteral("Pattern too long"));
        return;
    }
    // A pattern reaches only the addresses that change nothing: one
    // datagram of "/kvn/*" would otherwise toggle fade to black, the
    // recording and the external output at once, and "/kvn/function/*"
    // run the whole catalogue. A pattern that matches anything else is
    // refused whole, before anything it matches runs.
    const osc::PatternTargets targets = osc::patternTargets(message.address, osc::addressTable());
    if (targets.refused) {
        const std::string text(osc::kPatternRefusal);
        logError(senderText(sender, port), QString::fromStdString(message.address), QString::fromStdString(text));
        if (port != 0)
            sendTo({sender, port}, {"/kvn/error", {OscArg{'s', 0, 0, message.address}, OscArg{'s', 0, 0, text}}});
        return;
    }
    for (const std::string& address : targets.addresses)
        dispatch(address, message.args, sender, port);
    if (targets.addresses.empty())
        logError(senderText(sender, port), QString::fromStdString(message.address),
                 QStringLiteral("Pattern matches no address"));
}

void OscServer::dispatch(const std::string& address, const std::vector<OscArg>& args, const QHostAddress& sender,
                         quint16 port)
{
    try {
        dispatchOrThrow(address, args, sender, port);
    } catch (const std::exception& e) {
        logError(senderText(sender, port), QString::fromStdString(address), QString::fromUtf8(e.what()));
        if (port != 0)
            sendTo({sender, port}, {"/kvn/error", {OscArg{'s', 0, 0, address}, OscArg{'s', 0, 0, e.what()}}});
    }
}

void OscServer::tellLater(const std::string& address, const QHostAddress& sender, quint16 port, const std::string& text)
{
    logError(senderText(sender, port), QString::fromStdString(address), QString::fromStdString(text));
    if (port != 0)
        sendTo({sender, port}, {"/kvn/error", {OscArg{'s', 0, 0, address}, OscArg{'s', 0, 0, text}}});
}

void OscServer::dispatchOrThrow(const std::string& address, const std::vector<OscArg>& args,
                                const QHostAddress& sender, quint16 port)
{
    using Kind = osc::OscRequest::Kind;
    const osc::OscRequest request = osc::requestFor(address, args, Store::instance().state);
    switch (request.kind) {
    case Kind::Nothing:
        return;
    case Kind::Call: {
        // A call that answers later (a file read beside the GUI thread)
        // tells its failure, or what it left undone, as a failure is told.
        LaterScope scope;
        Engine::instance().execute(*request.call, callerOf(sender));
        net::publishAfterCall();  // a web or TCP read next shows what the call did
        if (const std::shared_ptr<LaterReply>& later = scope.reply())
            later->then([server = QPointer<OscServer>(this), address, sender, port](const LaterReply::Outcome& outcome) {
                if (server && (!outcome.ok || outcome.notice))
                    server->tellLater(address, sender, port, outcome.text);
            });
        return;
    }
    case Kind::State: {
        if (!dumpAllowed({sender, port}))
            throw ApiError("State requested too often");
        std::set<OscEndpoint> to = feedbackDestinations();
        to.insert({sender, port});
        sendState(to);
        return;
    }
    case Kind::Ping:
        sendTo({sender, port}, {"/kvn/pong", {OscArg{'s', 0, 0, "Kavren"}}});
        return;
    case Kind::Subscribe:
    case Kind::Unsubscribe: {
        const OscEndpoint who{sender, request.port != 0 ? request.port : port};
        if (request.kind == Kind::Unsubscribe) {
            subscribers_.erase(who);
            return;
        }
        if (!subscribers_.count(who) && subscribers_.size() >= kMaxSubscribers)
            throw ApiError("Too many subscribers");
        subscribers_.insert(who);
        if (!dumpAllowed(who))
            throw ApiError("State requested too often");
        sendState({who});
        return;
    }
    }
}

}  // namespace kvn
