// Data channels between two connections of this process: announced and
// negotiated channels, their messages in order and whole, the limits a
// peer announces, closing.
#include "channel_pair.h"

#include <random>

namespace kvn::rtc::test {
namespace {

binary randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    binary out(size);
    for (auto& byte : out)
        byte = std::byte(random());
    return out;
}

TEST(DataChannel, AnnouncedChannelsCarryTextAndBinaryBothWays)
{
    ChannelPeer a(loopback()), b(loopback(), /*echo=*/true);
    Inbox control, second;
    auto kavr = a.pc->createDataChannel("kavr");
    DataChannelInit init;
    init.protocol = "p";
    auto other = a.pc->createDataChannel("second", init);
    control.attach(kavr);
    second.attach(other);
    ASSERT_TRUE(negotiateChannels(a, b));
    EXPECT_NE(a.sdp().find("m=application 9 UDP/DTLS/SCTP webrtc-datachannel"), std::string::npos);
    EXPECT_NE(b.sdp().find("a=sctp-port:5000"), std::string::npos);
    EXPECT_NE(b.sdp().find("a=max-message-size:262144"), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return kavr->isOpen() && other->isOpen() && b.opened() == 2; }));

    // What the peer learnt from DCEP.
    ASSERT_TRUE(b.channel("second"));
    EXPECT_EQ(b.channel("second")->protocol(), "p");
    EXPECT_EQ(b.channel("kavr")->protocol(), "");
    EXPECT_FALSE(b.channel("kavr")->reliability().unordered);
    // The offerer answered as DTLS server (a=setup:active in the answer): odd streams.
    EXPECT_EQ(kavr->stream().value() % 2, 1);
    EXPECT_EQ(b.channel("kavr")->stream(), kavr->stream());

    const binary big = randomBytes(100000, 7);
    ASSERT_TRUE(kavr->send(std::string("Grüße 1")));
    ASSERT_TRUE(kavr->send(big));
    ASSERT_TRUE(kavr->send(std::string()));
    ASSERT_TRUE(kavr->send(binary{}));
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(other->send("m" + std::to_string(i)));
    ASSERT_TRUE(waitUntil([&] { return control.size() == 4 && second.size() == 1000; }))
        << control.size() << " " << second.size();
    EXPECT_EQ(textOf(control.at(0)), "Grüße 1");
    EXPECT_EQ(std::get<binary>(control.at(1)), big);
    EXPECT_EQ(textOf(control.at(2)), "");
    EXPECT_TRUE(std::get<binary>(control.at(3)).empty());
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(textOf(second.at(i)), "m" + std::to_string(i));
    EXPECT_EQ(b.inbox("kavr")->size(), 4u);
    EXPECT_EQ(kavr->bufferedAmount(), 0u);
    // Each side heard each channel open once (the peer's after onDataChannel).
    EXPECT_EQ(b.inbox("kavr")->opens.load(), 1);
    EXPECT_EQ(b.inbox("second")->opens.load(), 1);
    EXPECT_EQ(control.opens.load(), 1);
}

TEST(DataChannel, PartialReliabilityTravelsInTheOpen)
{
    Reliability rexmit;
    rexmit.unordered = true;
    rexmit.maxRetransmits = 0;
    Reliability timed;
    timed.maxPacketLifeTime = std::chrono::milliseconds(150);
    ChannelPeer a(loopback()), b(loopback());
    DataChannelInit first, second;
    first.reliability = rexmit;
    second.reliability = timed;
    auto one = a.pc->createDataChannel("rexmit", first);
    auto two = a.pc->createDataChannel("timed", second);
    ASSERT_TRUE(negotiateChannels(a, b));
    ASSERT_TRUE(waitUntil([&] { return b.opened() == 2 && one->isOpen() && two->isOpen(); }));
    const Reliability heardRexmit = b.channel("rexmit")->reliability();
    EXPECT_TRUE(heardRexmit.unordered);
    EXPECT_EQ(heardRexmit.maxRetransmits, 0u);
    EXPECT_FALSE(heardRexmit.maxPacketLifeTime);
    const Reliability heardTimed = b.channel("timed")->reliability();
    EXPECT_FALSE(heardTimed.unordered);
    EXPECT_EQ(heardTimed.maxPacketLifeTime, std::chrono::milliseconds(150));
    // Loopback loses nothing: what partial reliability may drop still arrives here.
    ASSERT_TRUE(one->send(std::string("x")));
    EXPECT_TRUE(waitUntil([&] { return b.inbox("rexmit")->size() == 1; }));
}

TEST(DataChannel, NegotiatedChannelsNeedNoAnnouncement)
{
    ChannelPeer a(loopback()), b(loopback());
    DataChannelInit init;
    init.negotiated = true;
    init.id = 3;
    auto left = a.pc->createDataChannel("left", init);
    Inbox heard;
    ASSERT_TRUE(negotiateChannels(a, b, [&](std::string&) {
        auto right = b.pc->createDataChannel("right", init);
        heard.attach(right);
        b.channels.push_back(right);
    }));
    ASSERT_TRUE(waitUntil([&] { return left->isOpen() && heard.opened; }));
    EXPECT_EQ(b.opened(), 1u);  // none came by onDataChannel: only the one made above
    EXPECT_FALSE(b.inbox("left"));
    ASSERT_TRUE(left->send(std::string("hello")));
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 1; }));
    EXPECT_EQ(textOf(heard.at(0)), "hello");
    // Stream ids are checked when made.
    EXPECT_THROW(a.pc->createDataChannel("again", init), std::invalid_argument);
    init.id = 4096;
    EXPECT_THROW(a.pc->createDataChannel("far", init), std::invalid_argument);
}

// The peer's a=max-message-size binds send; what a peer sends past ours
// is dropped as it arrives, and the channel goes on.
TEST(DataChannel, MessageSizeLimitsHoldBothWays)
{
    Configuration small = loopback();
    small.maxMessageSize = 1000;
    ChannelPeer a(loopback()), b(small);
    auto channel = a.pc->createDataChannel("kavr");
    // a is told b takes 100000: b must still refuse what is over its 1000.
    ASSERT_TRUE(negotiateChannels(a, b, [](std::string& answer) {
        const std::string said = "a=max-message-size:1000";
        const size_t at = answer.find(said);
        ASSERT_NE(at, std::string::npos);
        answer.replace(at, said.size(), "a=max-message-size:100000");
    }));
    ASSERT_TRUE(waitUntil([&] { return channel->isOpen() && b.opened() == 1; }));
    EXPECT_EQ(channel->maxMessageSize(), 100000u);
    EXPECT_THROW(channel->send(binary(100001)), std::invalid_argument);
    ASSERT_TRUE(channel->send(binary(1001, std::byte{1})));
    ASSERT_TRUE(channel->send(binary(1000, std::byte{2})));
    ASSERT_TRUE(waitUntil([&] { return b.inbox("kavr")->size() == 1; }));
    EXPECT_EQ(std::get<binary>(b.inbox("kavr")->at(0)), binary(1000, std::byte{2}));
    EXPECT_EQ(b.pc->stats().oversizedMessages, 1u);

    // Back the other way the limit is a's own 262144, announced as it is.
    auto back = b.channel("kavr");
    EXPECT_EQ(back->maxMessageSize(), 262144u);
    EXPECT_THROW(back->send(binary(262145)), std::invalid_argument);
}

TEST(DataChannel, ClosingResetsTheStreamOnBothSides)
{
    ChannelPeer a(loopback()), b(loopback());
    auto first = a.pc->createDataChannel("first");
    auto kept = a.pc->createDataChannel("kept");
    Inbox mine;
    mine.attach(first);
    ASSERT_TRUE(negotiateChannels(a, b));
    ASSERT_TRUE(waitUntil([&] { return first->isOpen() && kept->isOpen() && b.opened() == 2; }));
    first->close();
    EXPECT_TRUE(first->isClosed());
    EXPECT_THROW(first->send(std::string("late")), std::runtime_error);
    EXPECT_TRUE(waitUntil([&] { return b.inbox("first")->closed.load() && mine.closed.load(); }));
    EXPECT_TRUE(b.channel("first")->isClosed());
    // The other channel is untouched, and a new one takes a stream.
    ASSERT_TRUE(kept->send(std::string("still")));
    EXPECT_TRUE(waitUntil([&] { return b.inbox("kept")->size() == 1; }));
    auto later = a.pc->createDataChannel("later");
    EXPECT_TRUE(waitUntil([&] { return later->isOpen() && b.opened() == 3; }));

    // The connection's end closes what is left.
    b.pc->close();
    EXPECT_TRUE(waitUntil([&] { return b.inbox("kept")->closed.load(); }));
    EXPECT_FALSE(b.channel("kept")->isOpen());
}

// A peer that opens every stream it may: the association's streams bound
// what it can make; each side picks its own parity.
TEST(DataChannel, StreamOpensAreBoundedByTheAssociation)
{
    ChannelPeer a(loopback()), b(loopback());
    auto first = a.pc->createDataChannel("0");
    ASSERT_TRUE(negotiateChannels(a, b));
    ASSERT_TRUE(waitUntil([&] { return first->isOpen(); }));
    std::vector<std::shared_ptr<DataChannel>> made{first};
    std::vector<std::unique_ptr<Inbox>> errors;
    for (int i = 1; i < 600; ++i) {
        made.push_back(a.pc->createDataChannel(std::to_string(i)));
        errors.push_back(std::make_unique<Inbox>());
        errors.back()->attach(made.back());
    }
    // 1024 streams, the odd half a's: 512 open, the rest fail with a reason.
    ASSERT_TRUE(waitUntil([&] { return b.opened() == 512; })) << b.opened();
    ASSERT_TRUE(waitUntil([&] { return made.back()->isClosed(); }));
    {
        std::lock_guard lock(errors.back()->mutex);
        EXPECT_EQ(errors.back()->error, "No SCTP stream is left for another data channel");
    }
    const auto openCount = [&] {
        size_t open = 0;
        for (const auto& channel : made)
            open += channel->isOpen();
        return open;
    };
    EXPECT_TRUE(waitUntil([&] { return openCount() == 512; })) << openCount();
    // Closing one frees its stream for the next.
    made[5]->close();
    ASSERT_TRUE(waitUntil([&] { return b.inbox("5")->closed.load(); }));
    auto again = a.pc->createDataChannel("again");
    EXPECT_TRUE(waitUntil([&] { return again->isOpen(); }));
}

TEST(DataChannel, ChannelsBesideMediaShareTheBundle)
{
    Peer a(loopback(), 0xa), b(loopback(), 0xb);
    auto channel = a.pc->createDataChannel("kavr");
    std::shared_ptr<DataChannel> heard;
    std::mutex mutex;
    b.pc->onDataChannel([&](std::shared_ptr<DataChannel> c) {
        std::lock_guard lock(mutex);
        heard = std::move(c);
    });
    ASSERT_TRUE(negotiate(a, b));
    EXPECT_NE(a.sdp().find("a=group:BUNDLE video data"), std::string::npos);
    ASSERT_TRUE(connected(a, b));
    ASSERT_TRUE(waitUntil([&] { return channel->isOpen() && a.track->isOpen(); }));
    EXPECT_TRUE(a.sendRtp(1));
    EXPECT_TRUE(waitUntil([&] { return b.count() == 1; }));
    std::lock_guard lock(mutex);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->label(), "kavr");
    heard->resetCallbacks();
}

TEST(DataChannel, ChannelsNeedADataSection)
{
    Peer a(loopback(), 1), b(loopback(), 2);
    ASSERT_TRUE(negotiate(a, b));
    EXPECT_THROW(a.pc->createDataChannel("late"), std::logic_error);
    EXPECT_THROW(b.pc->createDataChannel("late"), std::logic_error);
    PeerConnection c(loopback());
    EXPECT_THROW(c.createDataChannel(std::string(70000, 'x')), std::invalid_argument);
}

}  // namespace
}  // namespace kvn::rtc::test
