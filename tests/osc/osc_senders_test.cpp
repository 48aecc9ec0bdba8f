// The settings' list of OSC senders: which entries count and whom they name.
#include "remote/osc/osc_settings.h"

#include <QHostAddress>
#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(OscSenders, EntriesNameAddressesAndSubnets)
{
    // Spaces around an entry do not matter, and the one that is no address is passed over without
    // spoiling the others.
    const std::vector<QString> allowed{QStringLiteral("192.168.1.20"), QStringLiteral(" 10.77.0.0/24 "),
                                       QStringLiteral("fd00::/8"), QStringLiteral("not an address")};
    const struct {
        const char* sender;
        bool listed;
    } cases[] = {
        {"192.168.1.20", true}, {"::ffff:192.168.1.20", true}, {"192.168.1.21", false}, {"10.77.0.2", true},
        {"10.77.1.2", false},   {"fd12::5", true},              {"fe80::1", false},      {"203.0.113.7", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oscSenderListed(allowed, QHostAddress(QString::fromLatin1(c.sender))), c.listed) << c.sender;
    EXPECT_FALSE(oscSenderListed({QStringLiteral("nonsense")}, QHostAddress(QStringLiteral("10.0.0.1"))))
        << "a list of nothing valid admits nobody";

    for (const char* entry : {"10.0.0.1", "10.0.0.0/8", "::1", "2001:db8::/32"})
        EXPECT_TRUE(oscSenderEntryValid(QString::fromLatin1(entry))) << entry;
    // A prefix of 33 exceeds IPv4's 32 bits; host names, ports and a prefix without an address are
    // refused too.
    for (const char* entry : {"", "10.0.0.0/33", "host.example", "10.0.0.1:9000", "/24"})
        EXPECT_FALSE(oscSenderEntryValid(QString::fromLatin1(entry))) << entry;
}

}  // namespace
}  // namespace kvn
