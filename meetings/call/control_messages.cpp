// What a call's peer says on the control channel: settings and reconnect
// (heard only by a call out), away, bye and chat. GUI thread; a message
// for a call that has ended meanwhile finds no entry and is dropped.
#include "app/log.h"
#include "meetings/call/call_service.h"
#include "meetings/call/utf8_cut.h"
#include "model/store.h"
#include "model/json.h"

#include <QApplication>
#include <nlohmann/json.hpp>

namespace kvn::call {

namespace {

using Json = nlohmann::json;

constexpr std::size_t kChatBytes = 1000;
constexpr std::int64_t kAwayRedialUs = 1000000;

// A member as text: strings as they are, numbers and booleans as JSON; else empty.
std::string textOf(const Json& message, const char* key)
{
    const auto found = message.find(key);
    if (found == message.end())
        return {};
    if (found->is_string())
        return found->get<std::string>();
    return found->is_number() || found->is_boolean() ? found->dump() : std::string();
}

}  // namespace

void CallService::beep()
{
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
    const Json message = tryParseJson(text);
    if (!message.is_object())
        return;
    const std::string type = textOf(message, "type");
    const std::string name = entry->name;
    const bool isClient = entry->isClient;
    if (isClient && type == "settings") {
        if (const auto video = message.find("video"); video != message.end()) {
            entry->hostSettings = video->dump();
            updateClientMedia(key);
        }
    } else if (isClient && type == "reconnect") {
        hangup(key, Notify::None, false, true);
        nextRetryUs_[key] = 0;
        startClients();
    } else if (type == "away") {
        logInfo(QStringLiteral("Kavren Call: %1 went away").arg(QString::fromStdString(name)));
        hangup(key, Notify::None, false, true);
        if (isClient) {
            nextRetryUs_[key] = nowUs() + kAwayRedialUs;
            statusText_[key] = name + " went away — calling again";
        }
    } else if (type == "bye") {
        if (isClient)
            hungUp_.insert(key);
        hangup(key, Notify::None, false, false);
        if (isClient)
            statusText_[key] = "The other Kavren ended the call (Reconnect to call again)";
    } else if (type == "chat") {
        const std::string said(cutUtf8(textOf(message, "text"), kChatBytes));
        if (said.empty())
            return;
        addLog(QString::fromStdString(name), QString::fromStdString(said), 0);
        broadcastChat(name, said, id);
        if (Store::instance().settings.audio.notificationSounds)
            beep();
    }
}

}  // namespace kvn::call
