#include "meetings/call/manager/guest_hangup.h"

#include "engine/engine.h"
#include "engine/tally.h"
#include "meetings/call/call_service.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/windows/message_boxes.h"

#include <QCoreApplication>
#include <QObject>

#include <optional>
#include <set>

namespace kvn::call {

namespace {

// The inputs whose question is open.
std::set<std::string>& asking()
{
    static std::set<std::string> keys;
    return keys;
}

// The name of the guest the input's call has now; none without one.
std::optional<std::string> connectedGuest(const Store& store, const std::string& key)
{
    const InputState* input = store.inputByKey(key);
    if (!input || !input->source.call || !input->source.call->connected)
        return std::nullopt;
    const std::string& name = input->source.call->guestName;
    return name.empty() ? input->title : name;
}

}  // namespace

void disconnectGuest(Engine& engine, const std::string& key, const Hangup& hangup)
{
    Store& store = engine.store();
    const std::optional<std::string> guest = connectedGuest(store, key);
    if (!guest || asking().count(key))
        return;
    if (!engine.tally().programmeSet().count(key)) {
        hangup(key);
        return;
    }
    const QString name = QString::fromStdString(*guest);
    Question question(QStringLiteral("%1 is on air. Disconnect %1?").arg(name), QStringLiteral("Kavren"));
    QObject watch;  // the watch ends with the question
    QObject::connect(&store, &Store::changed, &watch, [&] {
        if (connectedGuest(store, key) != guest)
            question.withdraw();
    });
    asking().insert(key);
    const bool yes = question.ask();
    asking().erase(key);
    // The same guest still there: the answer was about this call.
    if (yes && connectedGuest(store, key) == guest)
        hangup(key);
}

Hangup disconnectLater(Engine& engine)
{
    Engine* e = &engine;
    return [e](const std::string& key) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [e, key] { disconnectGuest(*e, key, &hangupInput); }, Qt::QueuedConnection);
    };
}

}  // namespace kvn::call
