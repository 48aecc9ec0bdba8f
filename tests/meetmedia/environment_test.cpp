// The two switches read once per process: KVN_RTC_NO_RR (no receiver
// reports, NACKs go on) and KVN_TELEMOST_DUMP (the first 399 packets of a
// receiver logged). ctest's meetmedia.environment runs these with both set.
#include "meetings/media/recv_feedback.h"
#include "meetings/media/video_receiver.h"
#include "event_wait.h"
#include "manual_clock.h"
#include "rtp_builder.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdlib>

namespace kvn::telemost {
namespace {

using Bytes = std::vector<uint8_t>;

// Only the variable's presence counts, so even an empty value enables these tests.
bool switchesSet() { return std::getenv("KVN_MEETMEDIA_ENV_TESTS") != nullptr; }

// Sequence numbers 3 and 6 are missing, so two NACKs are expected, one for each gap. The clock
// moves 1.5 s after each packet, 7.5 s in all, which gives receiver reports time to fall due if
// they were on.
TEST(Environment, NoReceiverReportsButNacks)
{
    if (!switchesSet())
        GTEST_SKIP() << "run by meetmedia.environment";
    auto clock = std::make_shared<test::ManualClock>();
    RecvFeedback feedback(PayloadMap{{{96, "vp8"}}, {}}, true, clock);
    feedback.requestBitrate(1000000, [](rtc::message_ptr) {});
    std::vector<uint8_t> types;
    for (uint16_t n : {1, 2, 4, 5, 7}) {
        const Bytes bytes = test::rtpPacket({.sequence = n}, {1});
        rtc::message_vector messages{rtc::make_message(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size())};
        // The second byte of an RTCP packet is its type: 205 is transport feedback, which carries
        // NACKs, while a receiver report would show as 201.
        feedback.incoming(messages, [&](rtc::message_ptr m) { types.push_back(uint8_t((*m)[1])); });
        clock->advance(1500000);
    }
    EXPECT_EQ(types, (std::vector<uint8_t>{205, 205}));
}

// Qt takes a plain function pointer as message handler, which cannot capture anything, so the
// lines are kept at namespace level.
QStringList logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; }

TEST(Environment, DumpLogsTheFirstPacketsOfAReceiver)
{
    if (!switchesSet())
        GTEST_SKIP() << "run by meetmedia.environment";
    logged.clear();
    // The handler stays in place until the receiver's scope has closed, so lines logged during its
    // destruction are still caught here and not by the previous handler.
    const QtMessageHandler previous = qInstallMessageHandler(keepLog);
    test::Events events;
    {
        auto receiver = std::make_shared<VideoReceiver>("cam", [](const std::string&, uint64_t, AVFrame*) {});
        receiver->configure(PayloadMap{{{96, "vp8"}}, {}}, [](const Bytes&) {});
        for (int n = 0; n < 500; ++n) {
            // Two packets share each timestamp and the odd one carries the marker: n = 0 and 1
            // both have timestamp 1000, n = 2 and 3 have 1001.
            const Bytes packet = test::rtpPacket({.marker = n % 2 == 1, .sequence = uint16_t(100 + n),
                                                  .timestamp = uint32_t(1000 + n / 2)},
                                                 {0x90, 0x80, 0x0A, 0x3F, 0x01});
            receiver->push(packet.data(), packet.size());
        }
        events.waitFor([&] { return receiver->stats().packets == 500; });
        receiver->push(nullptr, 0);
    }
    qInstallMessageHandler(previous);
    const QStringList dumped = logged.filter(QStringLiteral("RTP cam "));
    EXPECT_EQ(dumped.size(), 399);
    ASSERT_FALSE(dumped.isEmpty());
    // The first payload byte is printed in binary (0x90 as 10010000) and the other four in hex.
    EXPECT_EQ(dumped.front(), QStringLiteral("RTP cam pt=96 seq=100 ts=1000 m=0 len=5 d=10010000 80 0a 3f"));
}

}  // namespace
}  // namespace kvn::telemost
