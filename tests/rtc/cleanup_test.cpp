// Clean-up with connections open: it closes them all, stops the layer's
// thread and usrsctp's, and the layer starts again on its next use; an
// association whose peer never answers is aborted before the loop stops.
#include "channel_pair.h"

#include "platform/rtc/impl/sctp_transport.h"

#include <dirent.h>

#include <fstream>

namespace kvn::rtc::test {
namespace {

// The names of this process's threads.
std::vector<std::string> threadNames()
{
    std::vector<std::string> names;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            names.push_back(name);
        }
        closedir(tasks);
    }
    return names;
}

bool hasThread(const std::string& name)
{
    const auto names = threadNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(Cleanup, FourOpenConnectionsCloseWithinThreeSeconds)
{
    {
        // Two pairs: media and a data channel on each of the four.
        Peer a(loopback(), 1), b(loopback(), 2), c(loopback(), 3), d(loopback(), 4);
        std::vector<std::shared_ptr<DataChannel>> channels;
        std::vector<std::unique_ptr<Inbox>> inboxes;
        std::mutex mutex;
        std::vector<std::shared_ptr<DataChannel>> theirs;  // kept, or they close at once
        for (Peer* peer : {&a, &c}) {
            channels.push_back(peer->pc->createDataChannel("kavr"));
            inboxes.push_back(std::make_unique<Inbox>());
            inboxes.back()->attach(channels.back());
        }
        for (Peer* peer : {&b, &d})
            peer->pc->onDataChannel([&](std::shared_ptr<DataChannel> channel) {
                std::lock_guard lock(mutex);
                theirs.push_back(std::move(channel));
            });
        ASSERT_TRUE(negotiate(a, b));
        ASSERT_TRUE(negotiate(c, d));
        ASSERT_TRUE(connected(a, b));
        ASSERT_TRUE(connected(c, d));
        ASSERT_TRUE(waitUntil([&] { return channels[0]->isOpen() && channels[1]->isOpen(); }));
        // usrsctp's one thread names itself once it runs.
        ASSERT_TRUE(waitUntil([] { return hasThread("SCTP iterator"); }));
        ASSERT_TRUE(hasThread("kvn-rtc-loop"));

        auto done = cleanup();
        ASSERT_EQ(done.wait_for(std::chrono::seconds(3)), std::future_status::ready);
        for (const Peer* peer : {&a, &b, &c, &d})
            EXPECT_EQ(peer->pc->state(), PeerConnection::State::Closed);
        for (const auto& inbox : inboxes)
            EXPECT_TRUE(inbox->closed.load());
        EXPECT_FALSE(detail::Loop::current());
        // The loop's thread and usrsctp's are gone (usrsctp's ends on its
        // own a moment after it is told: on a busy machine after the call).
        EXPECT_TRUE(waitUntil([] { return !hasThread("SCTP iterator"); }));
        EXPECT_FALSE(hasThread("kvn-rtc-loop"));
        EXPECT_THROW(a.sendRtp(5), std::runtime_error);
        std::lock_guard lock(mutex);
        for (const auto& channel : theirs)
            EXPECT_TRUE(channel->isClosed());
    }
    // And again, from scratch.
    ChannelPeer e(loopback()), f(loopback(), /*echo=*/true);
    auto channel = e.pc->createDataChannel("again");
    Inbox back;
    back.attach(channel);
    ASSERT_TRUE(negotiateChannels(e, f));
    ASSERT_TRUE(waitUntil([&] { return channel->isOpen(); }));
    ASSERT_TRUE(channel->send(std::string("hello")));
    EXPECT_TRUE(waitUntil([&] { return back.size() == 1; }));
}

// A suite of its own, so a process of its own: usrsctp, once finished, does
// not start its thread again, which the suite above looks for.
TEST(CleanupAbort, AnAssociationLeftOpenIsAbortedBeforeTheLoopStops)
{
    // A transport no connection owns, whose packets go nowhere: the grace
    // passes with it open.
    std::shared_ptr<detail::SctpTransport> left;
    std::promise<void> made;
    detail::Loop::get()->post([&] {
        left = detail::SctpTransport::create({}, {});
        left->connect();
        made.set_value();
    });
    made.get_future().wait();
    ASSERT_EQ(detail::SctpTransport::live(), 1);
    auto done = cleanup();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(4)), std::future_status::ready);
    EXPECT_EQ(detail::SctpTransport::live(), 0);
    EXPECT_FALSE(hasThread("SCTP iterator"));
    // Closed, it leaves the stopped loop nothing to do when it goes.
    left.reset();
    EXPECT_FALSE(detail::Loop::current());
}

}  // namespace
}  // namespace kvn::rtc::test
