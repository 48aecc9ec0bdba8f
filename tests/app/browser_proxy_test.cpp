/*
 * Checks how browser proxy settings in a JSON document become Chromium command line switches, and
 * how those switches are joined to flags already present. Incomplete settings give no switches and
 * stay silent, while a malformed host gives none and sets a warning. The last test covers the
 * joining on its own, with plain strings.
 */
#include "app/browser_proxy.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {
// Takes any JSON value, not just an object, so a case can also put a plain string where the proxy
// object belongs.
Json extWithProxy(Json proxy)
{
    return Json{{"browser", {{"proxy", std::move(proxy)}}}};
}
}  // namespace

TEST(BrowserProxy, OnlyACompleteProxyGivesSwitches)
{
    // A bare IPv6 host gains brackets, so ::1 with port 8443 becomes [::1]:8443, and a bracketed
    // one is not wrapped twice. The type is matched by case, and the port must be a JSON number in
    // range: 0, 70000 and the string "1080" all give nothing.
    const std::pair<Json, const char*> cases[] = {
        {extWithProxy({{"type", "socks5"}, {"host", "127.0.0.1"}, {"port", 1080}}),
         "--proxy-server=socks5://127.0.0.1:1080 --proxy-bypass-list=<local>"},
        {extWithProxy({{"type", "http"}, {"host", "proxy.example.net"}, {"port", 3128}}),
         "--proxy-server=http://proxy.example.net:3128 --proxy-bypass-list=<local>"},
        {extWithProxy({{"type", "https"}, {"host", "::1"}, {"port", 8443}}),
         "--proxy-server=https://[::1]:8443 --proxy-bypass-list=<local>"},
        {extWithProxy({{"type", "socks4"}, {"host", "[fe80::1]"}, {"port", 9050}}),
         "--proxy-server=socks4://[fe80::1]:9050 --proxy-bypass-list=<local>"},
        {extWithProxy({{"type", "ftp"}, {"host", "127.0.0.1"}, {"port", 1080}}), ""},
        {extWithProxy({{"type", "SOCKS5"}, {"host", "127.0.0.1"}, {"port", 1080}}), ""},
        {extWithProxy({{"type", "socks5"}, {"host", "127.0.0.1"}, {"port", 0}}), ""},
        {extWithProxy({{"type", "socks5"}, {"host", "127.0.0.1"}, {"port", 70000}}), ""},
        {extWithProxy({{"type", "socks5"}, {"host", "127.0.0.1"}, {"port", "1080"}}), ""},
        {extWithProxy({{"type", "socks5"}, {"host", ""}, {"port", 1080}}), ""},
        {extWithProxy({{"type", "socks5"}, {"port", 1080}}), ""},
        {extWithProxy({{"host", "127.0.0.1"}, {"port", 1080}}), ""},
        {extWithProxy("socks5://127.0.0.1:1080"), ""},
        {Json{{"browser", 5}}, ""},
        {Json::array(), ""},
        {Json(), ""},
    };
    for (const auto& [ext, expected] : cases) {
        QString warning;
        EXPECT_EQ(browserProxySwitches(ext, &warning), QString::fromLatin1(expected)) << ext.dump();
        EXPECT_TRUE(warning.isEmpty()) << ext.dump();
    }
}

TEST(BrowserProxy, AHostThatIsNoHostNameAddsNothingAndWarns)
{
    // A space or newline in the host would end the switch and start another one, such as
    // --no-sandbox.
    for (const char* host : {"evil --no-sandbox", "a.b:80", "host/path", "x\n--flag", "-leading", "[::1",
                             "fe80::1%eth0", "ho st"}) {
        QString warning;
        EXPECT_EQ(browserProxySwitches(extWithProxy({{"type", "http"}, {"host", host}, {"port", 80}}), &warning),
                  QString())
            << host;
        EXPECT_FALSE(warning.isEmpty()) << host;
    }
}

TEST(BrowserProxy, SwitchesJoinExistingFlagsWithOneSpace)
{
    EXPECT_EQ(appendChromiumFlags("", QStringLiteral("--a")), QByteArray("--a"));
    EXPECT_EQ(appendChromiumFlags("--x", QStringLiteral("--a")), QByteArray("--x --a"));
    // No switches means no trailing space either.
    EXPECT_EQ(appendChromiumFlags("--x", QString()), QByteArray("--x"));
}

}  // namespace kvn
