// What a call's peer says on the control channel: settings and reconnect
// (heard only by a call out), away, bye and chat. GUI thread; a message
// for a call that has ended meanwhile finds no entry and is dropped.
#include "app/log.h"
#include "meetings/call/call_service.h"
#include "meetings/call/guest_messages.h"
#include "model/store.h"
#include "model/json.h"

#include <QApplication>
#include <nlohmann/json.hpp>

namespace kvn::call {

namespace {

using Json = nlohmann::json;

// One second, in microseconds: how long a call out waits before dialling a peer that went away.
constexpr std::int64_t kAwayRedialUs = 1000000;

}  // namespace

void CallService::beep()
{
    // A set beep_ takes the place of the system sound. Without it the cast keeps
    // QApplication::beep from being called when there is no application object or only a core one.
    if (beep_)
        beep_();
    else if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

void CallService::onControlMessage(std::uint64_t id, const std::string& text)
{
    std::string key;
    CallEntry* entry = entryById(id, &key);
    if (!entry)
        return;
    // Text that does not parse gives a discarded value, which is no object either, so both are
    // dropped here.
    const Json message = tryParseJson(text);
    if (!message.is_object())
        return;
    const ControlMessage control = readControlMessage(message);
    // Copied before the switch, since entry may no longer be valid once hangup has run.
    const std::string name = entry->name;
    const bool isClient = entry->isClient;
    switch (control.kind) {
    case ControlKind::Settings:
        if (isClient && control.video) {
            entry->hostSettings = *control.video;
            updateClientMedia(key);
        }
        break;
    case ControlKind::Reconnect:
        if (!isClient)
            break;
        hangup(key, Notify::None, false, true);
        // A zero retry time puts no wait before startClients, unlike Away, which sets it a second
        // ahead.
        nextRetryUs_[key] = 0;
        startClients();
        break;
    case ControlKind::Away:
        logInfo(QStringLiteral("Kavren Call: %1 went away").arg(QString::fromStdString(name)));
        hangup(key, Notify::None, false, true);
        // Set after hangup, so that these values are the ones that stand. A guest that goes away
        // is not called back from here.
        if (isClient) {
            nextRetryUs_[key] = nowUs() + kAwayRedialUs;
            statusText_[key] = name + " went away — calling again";
        }
        break;
    case ControlKind::Bye:
        if (isClient) {
            // No retry time is set in this case; the key goes into hungUp_ instead, before the
            // call is taken down.
            hungUp_.insert(key);
        } else {
            logInfo(QStringLiteral("Kavren Call: guest left"));
            guestGone(key, name + " left the call");
        }
        hangup(key, Notify::None, false, false);
        if (isClient)
            statusText_[key] = "The other Kavren ended the call (Reconnect to call again)";
        break;
    case ControlKind::Chat:
        // An empty chat text is neither logged nor passed on, and makes no sound.
        if (control.chat.empty())
            return;
        addLog(QString::fromStdString(name), QString::fromStdString(control.chat), 0);
        broadcastChat(name, control.chat, id);
        if (Store::instance().settings.audio.notificationSounds)
            beep();
        break;
    case ControlKind::Other:
        break;
    }
}

}  // namespace kvn::call
