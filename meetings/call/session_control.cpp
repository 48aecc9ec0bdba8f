// The control data channel of a session: attaching it, sending on it, and
// the settings message.
#include "meetings/call/session.h"

#include "platform/rtc/data_channel.h"

#include <nlohmann/json.hpp>

namespace kvn::call {

std::string settingsJson(const MediaSpec& wanted)
{
    // nlohmann's object keeps its keys sorted: the order the peers read.
    const nlohmann::json message{
        {"type", "settings"},
        {"video", {{"width", wanted.guestWidth}, {"height", wanted.guestHeight}, {"fps", wanted.guestFps},
                   {"maxKbps", wanted.guestKbps}}},
        {"returnKbps", wanted.returnKbps},
    };
    return message.dump();
}

void Session::watchControl(std::shared_ptr<rtc::DataChannel> channel, bool answerer)
{
    if (!channel)
        return;
    std::weak_ptr<Session> weak = weak_from_this();
    // Only the answerer speaks first, sending its settings on open. The offering side just listens
    // until updateSettings finds a change.
    if (answerer)
        channel->onOpen([weak] {
            if (auto self = weak.lock())
                self->sendControl(settingsJson(self->settings()));
        });
    // Binary messages are dropped; only text reaches onControl.
    channel->onMessage(
        [](rtc::binary) {},
        [weak](std::string text) {
            auto self = weak.lock();
            if (self && !self->closed_ && self->callbacks_.onControl)
                self->callbacks_.onControl(std::move(text));
        });
    {
        std::lock_guard lock(connectionMutex_);
        control_ = channel;
    }
    // The channel may already be open when it is handed over. An open callback that ran before
    // control_ was set found no channel in sendControl and sent nothing, so this check makes up
    // for it.
    if (answerer && channel->isOpen())
        sendControl(settingsJson(settings()));
}

bool Session::sendControl(const std::string& text)
{
    std::shared_ptr<rtc::DataChannel> channel;
    {
        std::lock_guard lock(connectionMutex_);
        // Sending works on a copy, so connectionMutex_ is not held during the library call.
        channel = control_;
    }
    if (!channel || closed_ || !channel->isOpen())
        return false;
    // The channel can close between the isOpen test and the send; a throw then counts as not sent.
    try {
        return channel->send(text);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace kvn::call
