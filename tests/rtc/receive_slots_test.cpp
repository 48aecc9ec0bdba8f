// A media server's way of talking to us: several receive-only video
// sections with the same codecs and no sources of ours, told apart only by
// the sources the answer announces; our offer with chosen ICE credentials
// and an unordered channel without retransmissions; a channel the server
// opens itself.
#include "connection_pair.h"

#include <map>
#include <set>

namespace kvn::rtc::test {
namespace {

// Plays a client with three receive-only video sections against a server that answers with one
// source per section, and checks that each packet reaches the right track. Inbound counts packets
// and collects SSRCs by mid, under a mutex because the track callbacks fill it while the test
// polls count. It leaves out data shorter than an RTP header and RTCP, whose second byte lies
// between 192 and 223; payload type 96 gives 96, or 224 with the marker. The same connection also
// carries one data channel from each side. The callbacks refer to locals of the test, so they are
// reset before those go away.
struct Inbound {
    std::mutex mutex;
    std::map<std::string, std::set<uint32_t>> sources;  // by mid
    std::map<std::string, int> packets;

    void listen(const std::shared_ptr<Track>& track)
    {
        const std::string mid = track->mid();
        track->onMessage(
            [this, mid](binary data) {
                if (data.size() < 12 || (uint8_t(data[1]) >= 192 && uint8_t(data[1]) <= 223))
                    return;
                std::lock_guard lock(mutex);
                ++packets[mid];
                sources[mid].insert(uint32_t(data[8]) << 24 | uint32_t(data[9]) << 16 | uint32_t(data[10]) << 8 |
                                    uint32_t(data[11]));
            },
            nullptr);
    }
    int count(const std::string& mid)
    {
        std::lock_guard lock(mutex);
        return packets[mid];
    }
};

// A plain 12-byte header with version 2, payload type 96, no marker and timestamp 9, followed by
// 48 bytes of filler. Numbers go high byte first: sequence 258 is written as 01 02.
binary rtpPacket(uint32_t ssrc, uint16_t sequence)
{
    binary packet(60, std::byte{0x44});
    const uint8_t header[12] = {0x80, 96, uint8_t(sequence >> 8), uint8_t(sequence), 0, 0, 0, 9,
                                uint8_t(ssrc >> 24), uint8_t(ssrc >> 16), uint8_t(ssrc >> 8), uint8_t(ssrc)};
    for (int i = 0; i < 12; ++i)
        packet[i] = std::byte(header[i]);
    return packet;
}

TEST(ReceiveSlots, SectionsWithoutOurSourcesAreToldApartByTheAnswer)
{
    const std::vector<std::string> mids{"3", "4", "5"};
    PeerConnection us(loopback()), server(loopback());
    Inbound heard;
    std::vector<std::shared_ptr<Track>> ours;
    for (const std::string& mid : mids) {
        // No addSSRC here, and the same codec under the same payload type in each section, so
        // neither can tell the sections apart later.
        Description::Video video(mid, Description::Direction::RecvOnly);
        video.addVP8Codec(96);
        ours.push_back(us.addTrack(std::move(video)));
        heard.listen(ours.back());
    }
    DataChannelInit lossy;
    lossy.reliability.unordered = true;
    // Zero retransmissions: a lost message is not sent again. Zero is a real value here and must
    // survive the negotiation, as checked further down.
    lossy.reliability.maxRetransmits = 0;
    auto test = us.createDataChannel("test", lossy);
    std::mutex channelsMutex;
    std::vector<std::shared_ptr<DataChannel>> opened;  // by the server
    std::vector<std::string> messages;
    // The message handler is attached inside the callback, before the channel is stored, so that
    // messages sent right after opening are not missed. Binary data is recorded as the word
    // "binary", which lets one list show both kind and order.
    us.onDataChannel([&](std::shared_ptr<DataChannel> channel) {
        channel->onMessage([&](message_variant data) {
            std::lock_guard lock(channelsMutex);
            messages.push_back(std::holds_alternative<std::string>(data) ? std::get<std::string>(data) : "binary");
        });
        std::lock_guard lock(channelsMutex);
        opened.push_back(channel);
    });
    // The server keeps the channel we open, as a media server does: one
    // nobody holds is closed, and its reset would close ours.
    std::vector<std::shared_ptr<DataChannel>> kept;
    server.onDataChannel([&](std::shared_ptr<DataChannel> channel) {
        std::lock_guard lock(channelsMutex);
        kept.push_back(std::move(channel));
    });

    us.setLocalDescription(Description::Type::Offer, {"Ab1z", "aB3dEf6hIj9lMn2pQr5tUv8x"});
    // Read before gathering has ended: credentials and sections are already in it. The text for
    // the server is generated again later, once the candidates are there too.
    const std::string offer = us.localDescription()->generateSdp();
    EXPECT_EQ(offer.find("a=ssrc"), std::string::npos) << "receive-only sections carry no sources";
    EXPECT_NE(offer.find("a=ice-ufrag:Ab1z\r\n"), std::string::npos);
    EXPECT_NE(offer.find("a=ice-pwd:aB3dEf6hIj9lMn2pQr5tUv8x\r\n"), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return us.gatheringState() == PeerConnection::GatheringState::Complete; }));

    // The server sends on every section under a source of its own.
    std::map<std::string, std::shared_ptr<Track>> theirs;
    std::map<std::string, uint32_t> ssrcOf;
    // Must be set before the offer is applied, since it shapes the answer. The receive-only
    // section is answered as send-only with a source derived from its mid: "3" gives 0x5003, "4"
    // 0x5004, "5" 0x5005. The mids therefore have to be numeric.
    server.onTrack([&](std::shared_ptr<Track> track) {
        Description::Media media = track->description();
        const uint32_t ssrc = 0x5000 + uint32_t(std::stoi(media.mid()));
        media.setDirection(Description::Direction::SendOnly);
        media.addSSRC(ssrc, "server", "server", "server-" + media.mid());
        track->setDescription(std::move(media));
        theirs[track->mid()] = track;
        ssrcOf[track->mid()] = ssrc;
    });
    server.setRemoteDescription(Description(us.localDescription()->generateSdp(), Description::Type::Offer));
    // All three tracks are expected as soon as setRemoteDescription returns, so onTrack has run
    // for each by then.
    ASSERT_EQ(theirs.size(), mids.size());
    // Created before the answer, while the connection is not up yet; it opens once the transport
    // runs.
    std::shared_ptr<DataChannel> serverChannel = server.createDataChannel("switchers");
    server.setLocalDescription(Description::Type::Answer);
    ASSERT_TRUE(waitUntil([&] { return server.gatheringState() == PeerConnection::GatheringState::Complete; }));
    us.setRemoteDescription(Description(server.localDescription()->generateSdp(), Description::Type::Answer));
    ASSERT_TRUE(waitUntil([&] {
        return us.state() == PeerConnection::State::Connected && server.state() == PeerConnection::State::Connected;
    }));
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& [mid, track] : theirs)
            if (!track->isOpen())
                return false;
        return true;
    }));
    // Each sequence number goes out once per section, 60 packets in all, with the sections taking
    // turns.
    for (uint16_t sequence = 1; sequence <= 20; ++sequence)
        for (const auto& [mid, track] : theirs)
            ASSERT_TRUE(track->send(rtpPacket(ssrcOf[mid], sequence)));
    ASSERT_TRUE(waitUntil([&] { return heard.count("3") == 20 && heard.count("4") == 20 && heard.count("5") == 20; }))
        << heard.count("3") << " " << heard.count("4") << " " << heard.count("5");
    // A set holding just the expected source also rules out stray packets from another section,
    // which a count of 20 alone would not.
    for (const std::string& mid : mids)
        EXPECT_EQ(heard.sources[mid], (std::set<uint32_t>{ssrcOf[mid]})) << "section " << mid;

    // Both channels open: ours partially reliable as asked, the server's handed over.
    ASSERT_TRUE(waitUntil([&] { return test->isOpen() && serverChannel->isOpen(); }));
    // The values are read again after opening, so they must still be those asked for and not
    // defaults.
    EXPECT_TRUE(test->reliability().unordered);
    EXPECT_EQ(test->reliability().maxRetransmits, 0u);
    ASSERT_TRUE(serverChannel->send(std::string(R"({"seq":1,"switchers":[]})")));
    ASSERT_TRUE(serverChannel->send(binary(3, std::byte{0xff})));
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(channelsMutex);
        return messages.size() == 2;
    }));
    {
        std::lock_guard lock(channelsMutex);
        // One channel only: the "test" channel that this side opened itself is not announced to it
        // through onDataChannel.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0]->label(), "switchers");
        EXPECT_EQ(messages, (std::vector<std::string>{R"({"seq":1,"switchers":[]})", "binary"}));
    }
    // The handlers hold references to `heard`, the mutex and the lists, which were declared after
    // the connections and are destroyed before them. Dropping the handlers first, then closing,
    // keeps a late event from reaching a destroyed local.
    us.resetCallbacks();
    server.resetCallbacks();
    for (auto& track : ours)
        track->resetCallbacks();
    us.close();
    server.close();
    flushLoop();
}

}  // namespace
}  // namespace kvn::rtc::test
