#pragma once
// A signalling channel's messages read in their order, none of the large
// ones on the GUI thread: each message is read (parsed) and its result then
// handled on the GUI thread. A small message with nothing before it waiting
// is read and handled at once; a large one, and whatever comes after it
// meanwhile, waits its turn and is read beside the GUI thread
// (model/beside_gui), so a server's megabytes never hold the GUI thread up
// and the channel's order is kept.
//
// GUI thread. Clearing or deleting the reader drops what waits and the
// handling of the message being read; nothing waits for the read itself.
#include <QtGlobal>
#include <functional>
#include <memory>

namespace kvn::telemost {

class MessageReader {
public:
    // What the GUI thread does with a read message (may be empty).
    using Step = std::function<void()>;
    // Reads a message: any thread, touches nothing the GUI thread owns,
    // must not throw; its step runs on the GUI thread.
    using Read = std::function<Step()>;

    // Messages up to this size with none waiting are read at once.
    static constexpr qsizetype kReadAtOnceBytes = 64 * 1024;

    MessageReader();
    ~MessageReader();
    MessageReader(const MessageReader&) = delete;
    MessageReader& operator=(const MessageReader&) = delete;

    // One message of `bytes` bytes (0 for an event kept in the order, such
    // as the channel's end).
    void post(qsizetype bytes, Read read);
    void clear();
    // Messages read or waiting beside the GUI thread.
    std::size_t waiting() const;

private:
    struct State;
    static void readNext(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};

}  // namespace kvn::telemost
