// The signalling channels' message reader: order kept across messages read
// at once and beside the GUI thread, large ones never read on it, and
// nothing handled once the reader is cleared or gone.
#include "meetings/media/message_reader.h"
#include "tests/support/serve_events.h"

#include <QThread>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvn::telemost {
namespace {

struct Channel {
    std::vector<std::string> handled;
    std::vector<bool> readOnGui;

    MessageReader::Read message(std::string name)
    {
        return [this, name] {
            const bool gui = QThread::currentThread() == qApp->thread();
            return [this, name, gui] {
                handled.push_back(name);
                readOnGui.push_back(gui);
            };
        };
    }
};

constexpr qsizetype kLarge = MessageReader::kReadAtOnceBytes + 1;

TEST(MessageReader, SmallAtOnceLargeBesideTheGuiThreadInOrder)
{
    Channel channel;
    MessageReader reader;
    reader.post(10, channel.message("a"));
    EXPECT_EQ(channel.handled, (std::vector<std::string>{"a"}));  // at once
    reader.post(kLarge, channel.message("big"));
    reader.post(10, channel.message("b"));  // waits behind the large one
    reader.post(0, channel.message("end"));
    EXPECT_EQ(channel.handled.size(), 1u);
    EXPECT_EQ(reader.waiting(), 3u);
    ASSERT_TRUE(kvn::test::serveUntil([&] { return channel.handled.size() == 4; }, 10000));
    EXPECT_EQ(channel.handled, (std::vector<std::string>{"a", "big", "b", "end"}));
    EXPECT_EQ(channel.readOnGui, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(reader.waiting(), 0u);
    reader.post(10, channel.message("c"));  // at once again
    EXPECT_EQ(channel.handled.back(), "c");
}

TEST(MessageReader, NothingHandledOnceClearedOrGone)
{
    Channel channel;
    MessageReader reader;
    reader.post(kLarge, channel.message("dropped"));
    reader.post(1, channel.message("dropped too"));
    reader.clear();
    reader.post(1, channel.message("after"));
    EXPECT_EQ(channel.handled, (std::vector<std::string>{"after"}));

    // A step that deletes its reader ends the chain there.
    auto owned = std::make_unique<MessageReader>();
    owned->post(kLarge, [&] { return [&] { channel.handled.push_back("last"); owned.reset(); }; });
    owned->post(kLarge, channel.message("never"));
    ASSERT_TRUE(kvn::test::serveUntil([&] { return !owned; }, 10000));
    kvn::test::serveFor(50);
    EXPECT_EQ(channel.handled, (std::vector<std::string>{"after", "last"}));
}

}  // namespace
}  // namespace kvn::telemost
