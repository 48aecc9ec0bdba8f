// A handler chain: the order the elements see messages in, what they
// take out, and the requests.
#include "platform/rtc/media_handler.h"

#include <gtest/gtest.h>

namespace kvn::rtc {
namespace {

// A chain element that writes its calls into a log shared by the whole chain, which shows the
// order of the calls. Two names change what it does: "dropper" empties the outgoing messages, and
// "pli" reports a keyframe request as handled.
class Recorder : public MediaHandler {
public:
    // Keeps a reference to the log, so the log has to outlive the handlers; the tests declare it
    // first.
    Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void incoming(message_vector& messages, const message_callback&) override { log_.push_back("in " + name_); }
    void outgoing(message_vector& messages, const message_callback& send) override
    {
        log_.push_back("out " + name_);
        if (name_ == "dropper")
            messages.clear();
    }
    bool requestKeyframe(const message_callback& send) override
    {
        log_.push_back("keyframe " + name_);
        // Sends whatever the name, so the number of messages sent equals the number of elements
        // asked.
        send(make_message(4, Message::Control));
        return name_ == "pli";
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(MediaHandler, OutgoingFirstToLastIncomingLastToFirst)
{
    std::vector<std::string> log;
    auto head = std::make_shared<Recorder>("a", log);
    head->addToChain(std::make_shared<Recorder>("b", log));
    // Called on the head again, yet "c" must land after "b": addToChain appends at the end of the
    // chain, not right behind the element it is called on.
    head->addToChain(std::make_shared<Recorder>("c", log));
    message_vector messages{make_message(12)};
    head->outgoingChain(messages, [](message_ptr) {});
    head->incomingChain(messages, [](message_ptr) {});
    EXPECT_EQ(log, (std::vector<std::string>{"out a", "out b", "out c", "in c", "in b", "in a"}));
    EXPECT_EQ(head->last(), head->next()->next());
}

TEST(MediaHandler, ElementsSeeWhatEarlierOnesLeft)
{
    std::vector<std::string> log;
    auto head = std::make_shared<Recorder>("dropper", log);
    auto after = std::make_shared<Recorder>("after", log);
    head->addToChain(after);
    message_vector messages{make_message(12)};
    head->outgoingChain(messages, [](message_ptr) {});
    // The elements share one vector, so what "dropper" clears is gone for those after it and for
    // the caller.
    EXPECT_TRUE(messages.empty());
    EXPECT_THROW(head->addToChain(after), std::invalid_argument);  // no cycle, no duplicate
}

TEST(MediaHandler, RequestsAskEveryElement)
{
    std::vector<std::string> log;
    auto head = std::make_shared<Recorder>("pli", log);
    head->addToChain(std::make_shared<Recorder>("pump", log));
    int sent = 0;
    // "pli" returns true and "pump" false. The chain's result is true, and the first true must not
    // keep the second element from being asked.
    EXPECT_TRUE(head->requestKeyframeChain([&](message_ptr) { ++sent; }));
    EXPECT_EQ(log, (std::vector<std::string>{"keyframe pli", "keyframe pump"}));
    EXPECT_EQ(sent, 2);
    // Recorder does not override the bitrate request, so this goes through the base class.
    EXPECT_FALSE(head->requestBitrateChain(1000, [](message_ptr) {}));  // the default sends nothing
}

}  // namespace
}  // namespace kvn::rtc
