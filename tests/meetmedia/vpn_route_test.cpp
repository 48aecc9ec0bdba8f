// The media route past a VPN: the tunnel test and the adapter choice as
// tables over interface facts, then the probe itself on real tun and veth
// devices in a network namespace of its own (ctest's meetmedia.vpn_route).
#include "meetings/media/vpn_route.h"
#include "meetings/media/vpn_route_rules.h"

#include <gtest/gtest.h>

#include <QtNetwork/QNetworkInterface>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvn::telemost {
namespace {

using Type = QNetworkInterface::InterfaceType;

// An adapter that is up and running, so that a case states just what sets it apart.
InterfaceFacts adapter(const char* name, std::vector<const char*> addresses, Type type = QNetworkInterface::Ethernet)
{
    InterfaceFacts facts;
    facts.name = QString::fromLatin1(name);
    facts.type = type;
    facts.up = facts.running = true;
    for (const char* address : addresses)
        facts.addresses.append(QHostAddress(QString::fromLatin1(address)));
    return facts;
}

TEST(VpnRoute, TunnelTest)
{
    struct Case {
        const char* name;
        Type type;
        bool pointToPoint;
        bool tunnel;
    };
    // Any one sign is enough: a name prefix in either case, the Ppp or Virtual type, or the
    // point-to-point flag. "dsl" is caught by its type and "lan5" by its flag, while "tu" is too
    // short to match a prefix.
    const Case cases[] = {
        {"eth0", QNetworkInterface::Ethernet, false, false},
        {"wlan0", QNetworkInterface::Wifi, false, false},
        {"utun4", QNetworkInterface::Unknown, false, true},
        {"TAP-Windows", QNetworkInterface::Ethernet, false, true},  // a tap named Ethernet adapter too
        {"wg0", QNetworkInterface::Unknown, false, true},
        {"Tun0", QNetworkInterface::Ethernet, false, true},
        {"ppp0", QNetworkInterface::Unknown, false, true},
        {"IPsec1", QNetworkInterface::Unknown, false, true},
        {"dsl", QNetworkInterface::Ppp, false, true},
        {"docker0", QNetworkInterface::Virtual, false, true},
        {"lan5", QNetworkInterface::Ethernet, true, true},
        {"tu", QNetworkInterface::Ethernet, false, false},
        {"mytun", QNetworkInterface::Ethernet, false, false},  // only a prefix counts
    };
    for (const Case& c : cases) {
        InterfaceFacts facts = adapter(c.name, {});
        facts.type = c.type;
        facts.pointToPoint = c.pointToPoint;
        EXPECT_EQ(isTunnel(facts), c.tunnel) << c.name;
    }
}

// The bind variable over the service's bypass setting: "system" and an
// address win over the probe, which runs only when unset and bypassing.
TEST(VpnRoute, BindVariable)
{
    struct Case {
        const char* value;  // nullptr: unset
        bool bypass;
        // The expected return value: whether the caller should go on to probe.
        bool probe;
        const char* address;
    };
    const Case cases[] = {
        {nullptr, true, true, ""},           {nullptr, false, false, ""},
        {"", true, true, ""},                {"system", true, false, ""},
        {"system", false, false, ""},        {"10.1.2.3", true, false, "10.1.2.3"},
        {"10.1.2.3", false, false, "10.1.2.3"},
    };
    for (const Case& c : cases) {
        if (c.value)
            setenv("KVN_TEST_BIND", c.value, 1);
        else
            unsetenv("KVN_TEST_BIND");
        // Starts with a leftover value to show that the address is written in each case, and
        // emptied where none is chosen.
        std::string address = "stale";
        EXPECT_EQ(chooseBindAddress("KVN_TEST_BIND", c.bypass, address), c.probe) << (c.value ? c.value : "unset");
        EXPECT_EQ(address, c.address) << (c.value ? c.value : "unset");
    }
    // The environment belongs to the whole process, so the variable must not leak into later
    // tests.
    unsetenv("KVN_TEST_BIND");
}

TEST(VpnRoute, AdapterChoice)
{
    const QHostAddress viaTunnel(QStringLiteral("10.8.0.2"));
    InterfaceFacts tunnel = adapter("tun0", {"10.8.0.2"}, QNetworkInterface::Virtual);
    // This adapter, `notRunning` and `loopback` each hold an IPv4 address, so it is their state
    // that has to rule them out and not a lack of addresses.
    InterfaceFacts down = adapter("eth0", {"192.168.5.5"});
    down.up = false;
    InterfaceFacts notRunning = adapter("eth1", {"192.168.6.6"});
    notRunning.running = false;
    InterfaceFacts loopback = adapter("lo", {"127.0.0.1"}, QNetworkInterface::Loopback);
    loopback.loopback = true;
    struct Case {
        const char* what;
        QList<InterfaceFacts> interfaces;
        // The local address of the current route. A bypass address is looked for when this one
        // belongs to a tunnel; if it is on a plain adapter or on no listed interface, the result
        // is empty.
        QHostAddress local;
        std::string expected;
    };
    // Position in the list matters: the first suitable adapter wins, and within it the first
    // usable IPv4 address, even where a tunnel stands between two adapters.
    const Case cases[] = {
        {"route through the adapter", {tunnel, adapter("eth2", {"192.168.1.4"})}, QHostAddress("192.168.1.4"), ""},
        {"tunnelled", {tunnel, adapter("eth2", {"192.168.1.4"})}, viaTunnel, "192.168.1.4"},
        {"wi-fi", {tunnel, adapter("wlan0", {"192.168.1.9"}, QNetworkInterface::Wifi)}, viaTunnel, "192.168.1.9"},
        {"down, not running, loopback passed over",
         {loopback, down, notRunning, tunnel, adapter("eth3", {"10.1.1.1"})},
         viaTunnel,
         "10.1.1.1"},
        {"other types passed over",
         {adapter("virt", {"10.2.2.2"}, QNetworkInterface::Virtual),
          adapter("fw", {"10.3.3.3"}, QNetworkInterface::Ieee1394), tunnel},
         viaTunnel,
         ""},
        {"a tap-named Ethernet adapter is never chosen", {tunnel, adapter("tap1", {"10.4.4.4"})}, viaTunnel, ""},
        {"link-local and IPv6 only passed over",
         {tunnel, adapter("eth4", {"169.254.3.3", "fe80::1", "2001:db8::5"}), adapter("eth5", {"10.5.5.5"})},
         viaTunnel,
         "10.5.5.5"},
        {"first usable entry within the adapter",
         {tunnel, adapter("eth6", {"2001:db8::6", "169.254.1.1", "10.6.6.6", "10.6.6.7"})},
         viaTunnel,
         "10.6.6.6"},
        {"two adapters: the first listed", {adapter("eth7", {"10.7.7.7"}), tunnel, adapter("eth8", {"10.8.8.8"})},
         viaTunnel, "10.7.7.7"},
        {"the local address on no interface", {tunnel, adapter("eth9", {"10.9.9.9"})}, QHostAddress("10.200.0.1"), ""},
        {"an IPv6 route through the tunnel",
         {adapter("tun6", {"2001:db8:77::2"}, QNetworkInterface::Virtual), adapter("eth10", {"10.10.10.10"})},
         QHostAddress("2001:db8:77::2"),
         "10.10.10.10"},
        {"no adapter at all", {tunnel}, viaTunnel, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bypassAddressFor(c.interfaces, c.local), c.expected) << c.what;
}

// The probe on the machine's own devices: runs only inside the namespace
// ctest's meetmedia.vpn_route makes (it changes links and routes).
class VpnRouteNamespace : public ::testing::Test {
protected:
    // Both variables must be set. The tests delete links and replace the default route, which
    // would cut off a machine outside the namespace.
    void SetUp() override
    {
        if (!std::getenv("KVN_VPN_ROUTE_NETNS") || !std::getenv("KVN_NETNS_INSIDE"))
            GTEST_SKIP() << "run by meetmedia.vpn_route in a namespace of its own";
        std::system("ip link del kvn0 2>/dev/null");  // netns.sh's pair: start from lo alone
        // The tests leave their devices behind, so each one first clears what an earlier one made.
        // Failures are ignored, since most of the time some of the links do not exist.
        for (const char* link : {"tap-win", "lanll", "lanA", "lanB", "tun7"})
            std::system((std::string("ip link del ") + link + " 2>/dev/null").c_str());
    }
    // A failed ASSERT returns from this helper alone: the failure is recorded, but the calling
    // test carries on with its next step.
    static void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
    // A veth pair whose `name` end holds `address`; its peer has none.
    static void veth(const std::string& name, const std::string& address)
    {
        // The peer's name is `name` plus "p", and both must fit Linux's limit of 15 characters.
        run("ip link add " + name + " type veth peer name " + name + "p");
        run("ip addr add " + address + " dev " + name);
        // Both ends have to be up, since a veth end has no carrier while its peer is down and
        // would not count as running.
        run("ip link set " + name + "p up && ip link set " + name + " up");
    }
    static void tunnel()
    {
        run("ip tuntap add dev tun7 mode tun && ip addr add 10.8.0.2/24 dev tun7 && ip link set tun7 up");
        // Sends the default route into the tunnel, replacing one that is already there, so the
        // probe's local address becomes the tunnel's.
        run("ip route replace default dev tun7");
    }
    static QNetworkInterface named(const char* name) { return QNetworkInterface::interfaceFromName(name); }
};

TEST_F(VpnRouteNamespace, DefaultRouteThroughAdapter)
{
    veth("lanA", "10.99.1.2/24");
    run("ip tuntap add dev tun7 mode tun && ip addr add 10.8.0.2/24 dev tun7 && ip link set tun7 up");
    // The tunnel is up but the default route goes through lanA, so there is nothing to bypass and
    // the result is empty.
    run("ip route replace default via 10.99.1.1 dev lanA");
    EXPECT_EQ(bypassVpnAddress(QStringLiteral("198.51.100.1")), "");
    EXPECT_TRUE(isTunnelInterface(named("tun7")));
    EXPECT_FALSE(isTunnelInterface(named("lanA")));
}

TEST_F(VpnRouteNamespace, DefaultRouteThroughTunnel)
{
    veth("tap-win", "10.97.0.2/24");  // Ethernet, but named like a tunnel: never chosen
    veth("lanll", "169.254.3.3/16");  // link-local only: passed over
    veth("lanA", "10.99.1.2/24");
    veth("lanB", "10.99.2.2/24");
    tunnel();
    EXPECT_TRUE(isTunnelInterface(named("tap-win")));
    EXPECT_EQ(bypassVpnAddress(QStringLiteral("198.51.100.1")), "10.99.1.2");
    // With the first adapter down the choice must move on to lanB, which shows that link state is
    // read afresh on each call.
    run("ip link set lanA down");
    EXPECT_EQ(bypassVpnAddress(QStringLiteral("198.51.100.1")), "10.99.2.2");
    // A route to the probe through an adapter beats the tunnelled default.
    run("ip route add 198.51.100.0/24 via 10.99.2.1 dev lanB");
    EXPECT_EQ(bypassVpnAddress(QStringLiteral("198.51.100.1")), "");
}

TEST_F(VpnRouteNamespace, NoAnswerWithinTheLimit)
{
    veth("lanA", "10.99.1.2/24");
    tunnel();
    const auto start = std::chrono::steady_clock::now();
    // The .invalid domain is reserved and does not resolve, so this call exercises the failed
    // lookup; the next one passes an empty name.
    EXPECT_EQ(bypassVpnAddress(QStringLiteral("no-such-probe.invalid")), "");
    EXPECT_EQ(bypassVpnAddress(QString()), "");
    // Two calls at up to 1500 ms each plus 500 ms of slack: 3.5 s in all.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2 * 1500 + 500));
    // Deleting the device takes its default route along, and with lanA down as well the probe has
    // no way out.
    run("ip link del tun7");  // no route at all
    run("ip link set lanA down");
    EXPECT_EQ(bypassVpnAddress(QStringLiteral("198.51.100.1")), "");
}

}  // namespace
}  // namespace kvn::telemost
