/*
 * A DataChannel is a thin handle on a ChannelState that it shares with the channel's owner.
 * Sending and closing go through the owner, which is locked for each call because it may be gone;
 * the getters read the state directly. Callbacks are stored in the state under its mutex.
 */
#include "platform/rtc/data_channel.h"

#include "platform/rtc/impl/data_channels.h"

#include <stdexcept>

namespace kvn::rtc {

using detail::ChannelState;

DataChannel::DataChannel(std::shared_ptr<ChannelState> state) : state_(std::move(state)) {}

// Callbacks go first, so that closing finds none left in the state to call.
DataChannel::~DataChannel()
{
    resetCallbacks();
    close();
}

std::optional<uint16_t> DataChannel::stream() const
{
    // Negative until a stream is chosen.
    const int stream = state_->stream.load();
    if (stream < 0)
        return std::nullopt;
    return static_cast<uint16_t>(stream);
}

std::string DataChannel::label() const { return state_->label; }
std::string DataChannel::protocol() const { return state_->protocol; }
Reliability DataChannel::reliability() const { return state_->reliability; }
bool DataChannel::isOpen() const { return state_->open.load() && !state_->closed.load(); }
bool DataChannel::isClosed() const { return state_->closed.load(); }
size_t DataChannel::maxMessageSize() const { return state_->peerMaxMessageSize.load(); }
size_t DataChannel::bufferedAmount() const { return state_->buffered.load(); }

bool DataChannel::send(message_variant data)
{
    // Holding the owner keeps it alive during the send. A missing owner counts as closed.
    auto owner = state_->owner.lock();
    if (!owner || state_->closed.load())
        throw std::runtime_error("The data channel is closed");
    return owner->send(state_, std::move(data));
}

bool DataChannel::send(const std::byte* data, size_t size) { return send(binary(data, data + size)); }

void DataChannel::close()
{
    if (auto owner = state_->owner.lock())
        owner->close(state_);
    else
        state_->closed = true;
}

// The callback is copied into the state because it may be needed once more below. That call comes
// after the mutex is released, so the callback may itself set callbacks, and it runs on the
// caller's thread.
void DataChannel::onOpen(std::function<void()> callback)
{
    bool open = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->onOpen = callback;
        open = state_->open.load() && !state_->closed.load();
    }
    // A channel that is open already says so to its new listener.
    if (callback && open)
        callback();
}

void DataChannel::onClosed(std::function<void()> callback)
{
    std::lock_guard lock(state_->mutex);
    state_->onClosed = std::move(callback);
}

void DataChannel::onError(std::function<void(std::string)> callback)
{
    std::lock_guard lock(state_->mutex);
    state_->onError = std::move(callback);
}

void DataChannel::onMessage(std::function<void(message_variant)> callback)
{
    std::lock_guard lock(state_->mutex);
    state_->onMessage = std::move(callback);
}

void DataChannel::onMessage(std::function<void(binary)> binaryCallback, std::function<void(std::string)> stringCallback)
{
    onMessage(splitMessages(std::move(binaryCallback), std::move(stringCallback)));
}

void DataChannel::resetCallbacks()
{
    std::lock_guard lock(state_->mutex);
    state_->onOpen = nullptr;
    state_->onClosed = nullptr;
    state_->onError = nullptr;
    state_->onMessage = nullptr;
}

namespace detail {

std::shared_ptr<DataChannel> ChannelAccess::make(std::shared_ptr<ChannelState> state)
{
    // Not make_shared: the constructor is private, and only ChannelAccess is a friend.
    return std::shared_ptr<DataChannel>(new DataChannel(std::move(state)));
}

}  // namespace detail
}  // namespace kvn::rtc
