// Two SCTP associations of this process wired to each other on the
// layer's loop (no DTLS between them), and packets that lie about their
// lengths given to one of them: each is dropped, the association goes on.
#include "connection_pair.h"

#include "platform/rtc/impl/sctp_transport.h"

#include <cstring>

extern "C" uint32_t usrsctp_crc32c(void* buffer, size_t length);

namespace kvn::rtc::test {
namespace {

using detail::Loop;
using detail::SctpTransport;

template <typename Task>
void onLoop(Task task)
{
    std::promise<void> done;
    Loop::get()->post([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

// SCTP's CRC32c over the packet with its checksum field zeroed (RFC 4960 appendix B).
void stampChecksum(std::vector<uint8_t>& packet)
{
    std::memset(packet.data() + 8, 0, 4);
    const uint32_t crc = usrsctp_crc32c(packet.data(), packet.size());
    std::memcpy(packet.data() + 8, &crc, 4);
}

struct Pair {
    std::shared_ptr<SctpTransport> a, b;
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> fromA;  // what a sent, as it left
    std::vector<std::string> heardByB;
    std::atomic<int> connected{0};

    Pair()
    {
        onLoop([this] {
            a = SctpTransport::create({}, events(true));
            b = SctpTransport::create({}, events(false));
            a->connect();
            b->connect();
        });
    }
    ~Pair()
    {
        onLoop([this] {
            a->close();
            b->close();
        });
        flushLoop();
    }

    SctpTransport::Events events(bool isA)
    {
        SctpTransport::Events events;
        events.output = [this, isA](const uint8_t* data, size_t size) {
            std::vector<uint8_t> packet(data, data + size);
            if (isA) {
                std::lock_guard lock(mutex);
                fromA.push_back(packet);
            }
            // Delivered later on the loop, as DTLS would hand it over.
            Loop::get()->post([this, isA, packet] {
                if (auto target = isA ? b : a)
                    target->receive(packet.data(), packet.size());
            });
        };
        events.connected = [this](uint16_t, uint16_t) { ++connected; };
        if (!isA)
            events.message = [this](uint16_t, uint32_t, binary data) {
                std::lock_guard lock(mutex);
                heardByB.emplace_back(reinterpret_cast<const char*>(data.data()), data.size());
            };
        return events;
    }

    void send(const std::string& text)
    {
        onLoop([&] {
            SctpTransport::Outgoing out;
            out.stream = 1;
            out.ppid = 51;
            out.data.assign(reinterpret_cast<const std::byte*>(text.data()),
                            reinterpret_cast<const std::byte*>(text.data()) + text.size());
            a->send(std::move(out));
        });
    }
    size_t heard()
    {
        std::lock_guard lock(mutex);
        return heardByB.size();
    }
};

TEST(Sctp, PacketsThatLieAboutTheirLengthsAreDropped)
{
    Pair pair;
    ASSERT_TRUE(waitUntil([&] { return pair.connected == 2; }));
    pair.send("hello");
    ASSERT_TRUE(waitUntil([&] { return pair.heard() == 1; }));

    // The packet that carried "hello": a DATA chunk (type 0) first.
    std::vector<uint8_t> data;
    {
        std::lock_guard lock(pair.mutex);
        for (const auto& packet : pair.fromA)
            if (packet.size() > 28 && packet[12] == 0 && std::memcmp(packet.data() + packet.size() - 8, "hello", 5) == 0)
                data = packet;
    }
    ASSERT_FALSE(data.empty());
    std::vector<uint8_t> check = data;
    stampChecksum(check);
    ASSERT_EQ(check, data);  // the checksum is stamped as usrsctp does

    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
    };
    std::vector<Case> cases;
    auto longChunk = data;
    longChunk[14] = 0xff;  // the chunk's length: far past the packet
    longChunk[15] = 0xff;
    longChunk[12 + 16] ^= 1;  // and another message, should it be read
    stampChecksum(longChunk);
    cases.push_back({"a chunk longer than its packet", longChunk});
    auto cut = std::vector<uint8_t>(data.begin(), data.begin() + 20);
    stampChecksum(cut);
    cases.push_back({"a packet cut inside its chunk", cut});
    auto header = std::vector<uint8_t>(data.begin(), data.begin() + 12);
    stampChecksum(header);
    cases.push_back({"a common header alone", header});
    auto badSum = data;
    badSum[8] ^= 0xff;
    cases.push_back({"a checksum that does not add up", badSum});
    auto strangerTag = data;
    strangerTag[4] ^= 0x55;  // another association's verification tag
    stampChecksum(strangerTag);
    cases.push_back({"another association's tag", strangerTag});
    cases.push_back({"nothing but noise", std::vector<uint8_t>(300, 0xa5)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onLoop([&] { pair.b->receive(c.packet.data(), c.packet.size()); });
    }
    flushLoop();
    // Still one association, and nothing more was delivered than was sent.
    pair.send("after");
    ASSERT_TRUE(waitUntil([&] { return pair.heard() == 2; }));
    std::lock_guard lock(pair.mutex);
    EXPECT_EQ(pair.heardByB, (std::vector<std::string>{"hello", "after"}));
}

}  // namespace
}  // namespace kvn::rtc::test
