/*
 * Builds shared messages from a size, from copied bytes or from a moved buffer, and turns messages
 * into the variant that callbacks take.
 */
#include "platform/rtc/message.h"

namespace kvn::rtc {

message_ptr make_message(size_t size, Message::Type type, unsigned int stream, std::shared_ptr<Reliability> reliability)
{
    // The bytes start as zeros, for the caller to fill in.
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
    // Starts empty and moves the buffer into the vector base, so the payload is not copied.
    auto message = std::make_shared<Message>(0, type);
    static_cast<binary&>(*message) = std::move(data);
    message->stream = stream;
    message->reliability = std::move(reliability);
    return message;
}

message_variant to_variant(const Message& message)
{
    // Control and Reset messages come out as binary too; just String becomes text.
    if (message.type == Message::String)
        return std::string(reinterpret_cast<const char*>(message.data()), message.size());
    return binary(message.begin(), message.end());
}

std::function<void(message_variant)> splitMessages(std::function<void(binary)> binaryCallback,
                                                   std::function<void(std::string)> stringCallback)
{
    return [binaryCallback = std::move(binaryCallback), stringCallback = std::move(stringCallback)](message_variant data) {
        // The variant is the lambda's own copy, so its content can be moved out. A message whose
        // kind has no callback is dropped silently.
        if (auto* bytes = std::get_if<binary>(&data)) {
            if (binaryCallback)
                binaryCallback(std::move(*bytes));
        } else if (stringCallback) {
            stringCallback(std::move(std::get<std::string>(data)));
        }
    };
}

}  // namespace kvn::rtc
