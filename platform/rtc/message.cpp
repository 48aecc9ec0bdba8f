#include "platform/rtc/message.h"

namespace kvn::rtc {

message_ptr make_message(size_t size, Message::Type type, unsigned int stream, std::shared_ptr<Reliability> reliability)
{
    auto message = std::make_shared<Message>(size, type);
    message->stream = stream;
    message->reliability = std::move(reliability);
    return message;
}

message_ptr make_message(const std::byte* data, size_t size, Message::Type type, unsigned int stream,
                         std::shared_ptr<Reliability> reliability)
{
    auto message = std::make_shared<Message>(data, data + size, type);
    message->stream = stream;
    message->reliability = std::move(reliability);
    return message;
}

message_ptr make_message(binary&& data, Message::Type type, unsigned int stream, std::shared_ptr<Reliability> reliability)
{
    auto message = std::make_shared<Message>(0, type);
    static_cast<binary&>(*message) = std::move(data);
    message->stream = stream;
    message->reliability = std::move(reliability);
    return message;
}

message_variant to_variant(const Message& message)
{
    if (message.type == Message::String)
        return std::string(reinterpret_cast<const char*>(message.data()), message.size());
    return binary(message.begin(), message.end());
}

}  // namespace kvn::rtc
