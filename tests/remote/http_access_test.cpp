// Who may use the web server: LAN addresses, login waivers, Basic credentials.
#include "model/control_settings.h"
#include "remote/http_access.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace kvn::net {
namespace {

// The rules for addresses, paths and logins are checked as plain functions, with no server
// running. Addresses are judged LAN or not and put into groups. Paths go through pathForms first,
// and loginWaived takes its result together with the settings and whether the client is a process
// of this user. basicCredentialsMatch compares a header value with the stored name and password.
// An IPv4 address mapped into IPv6 is judged as the IPv4 address it holds, and text that is no
// address is not LAN.
TEST(HttpAccess, LanClientsAreLoopbackPrivateLinkLocalAndUniqueLocal)
{
    const struct {
        const char* address;
        bool lan;
    } cases[] = {
        {"127.0.0.1", true},    {"10.1.2.3", true},     {"172.16.0.1", true},       {"172.31.0.1", true},
        {"192.168.0.9", true},  {"169.254.1.1", true},  {"::1", true},              {"fe80::1", true},
        {"fd12::5", true},      {"::ffff:192.168.1.4", true}, {"172.32.0.1", false}, {"8.8.8.8", false},
        {"2001:db8::1", false}, {"::ffff:8.8.8.8", false},    {"", false},          {"not an address", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLanClient(c.address), c.lan) << c.address;
    EXPECT_TRUE(isLoopbackClient("::ffff:127.0.0.1"));
    EXPECT_FALSE(isLoopbackClient("10.0.0.1"));
}

TEST(HttpAccess, ClientGroupsAreSlash24AndSlash64Blocks)
{
    const struct {
        const char* address;
        const char* group;
    } cases[] = {
        {"10.77.0.2", "10.77.0.0/24"},        {"10.77.0.255", "10.77.0.0/24"},
        {"::ffff:10.77.1.9", "10.77.1.0/24"}, {"2001:db8:1:2:aaaa::7", "2001:db8:1:2::/64"},
        {"fe80::1", "fe80::/64"},             {"nonsense", "nonsense"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clientGroup(c.address), c.group) << c.address;
}

TEST(HttpAccess, PathFormsAndPageNames)
{
    // Trailing slashes go, the path keeps its case, and the segment is the first part in lower
    // case. An empty path becomes "/", whose segment is empty.
    const PathForms forms = pathForms("/Deck/page//");
    EXPECT_EQ(forms.path, "/Deck/page");
    EXPECT_EQ(forms.lower, "/deck/page");
    EXPECT_EQ(forms.segment, "deck");
    EXPECT_EQ(pathForms("").path, "/");
    EXPECT_EQ(pathForms("///").segment, "");
    EXPECT_EQ(pathForms("/API/").lower, "/api");

    // Several spellings lead to one page name, so a waiver for a page covers its aliases too.
    EXPECT_EQ(pageName(""), "controller");
    EXPECT_EQ(pageName("index.html"), "controller");
    EXPECT_EQ(pageName("tallyupdate"), "tally");
    EXPECT_EQ(pageName("titles.html"), "titles");
    EXPECT_EQ(pageName("deck"), "deck");
}

TEST(HttpAccess, LoginWaivers)
{
    WebSettings settings;
    settings.password = "secret";
    settings.allowLocal = false;
    // Settings are captured by reference, so each change below applies to the next call.
    const auto waived = [&](const char* path, bool thisUsersProcess = false) {
        return loginWaived(settings, pathForms(path), thisUsersProcess);
    };
    EXPECT_TRUE(waived("/app.css"));
    EXPECT_TRUE(waived("/favicon.ico"));
    EXPECT_FALSE(waived("/css/app.css"));  // only files directly under the root are assets
    EXPECT_FALSE(waived("/index.html"));
    // Being this user's process counts for nothing while allowLocal is off.
    EXPECT_FALSE(waived("/", true));
    settings.allowLocal = true;
    EXPECT_TRUE(waived("/", true));
    EXPECT_FALSE(waived("/"));  // another local account, or the LAN

    // The name matches whatever its case. Waiving a page also opens the data it reads, but not
    // that of others: /titlesjson stays closed.
    settings.allowWithoutLogin = {"Tally"};
    EXPECT_TRUE(waived("/tally"));
    EXPECT_TRUE(waived("/tallyupdate"));
    EXPECT_TRUE(waived("/statejson"));  // the data the tally page reads
    EXPECT_FALSE(waived("/titlesjson"));
    EXPECT_FALSE(waived("/snapshot.jpg"));

    // This replaces the list, so /statejson is now open on the telestrator's account and no longer
    // the tally's.
    settings.allowWithoutLogin = {"telestrator"};
    EXPECT_TRUE(waived("/snapshot.jpg"));
    EXPECT_TRUE(waived("/shortcutsjson"));
    EXPECT_TRUE(waived("/statejson"));

    // "/index.html" was refused above and passes now, because it and "/" are both the controller
    // page.
    settings.allowWithoutLogin = {"controller"};
    EXPECT_TRUE(waived("/index.html"));
    EXPECT_TRUE(waived("/"));
}

TEST(HttpAccess, BasicCredentials)
{
    WebSettings settings;
    settings.username = "admin";
    settings.password = "pa:ss";
    const auto header = [](const char* scheme, const QByteArray& userPass) {
        return std::string(scheme) + userPass.toBase64().toStdString();
    };
    EXPECT_TRUE(basicCredentialsMatch(settings, header("Basic ", "admin:pa:ss")));  // split at the first ":"
    // The scheme's case does not matter, while that of the user name does, as "Admin" shows below.
    EXPECT_TRUE(basicCredentialsMatch(settings, header("BASIC ", "admin:pa:ss")));
    EXPECT_TRUE(basicCredentialsMatch(settings, "Basic YWRt!aW46cGE6c3M="));  // stray characters skipped
    EXPECT_FALSE(basicCredentialsMatch(settings, header("Basic ", "admin:pa:s")));
    EXPECT_FALSE(basicCredentialsMatch(settings, header("Basic ", "Admin:pa:ss")));
    // Without a colon there is no name and password to compare, so the answer is a refusal.
    EXPECT_FALSE(basicCredentialsMatch(settings, header("Basic ", "adminpass")));
    EXPECT_FALSE(basicCredentialsMatch(settings, header("Bearer ", "admin:pa:ss")));
    EXPECT_FALSE(basicCredentialsMatch(settings, ""));
    EXPECT_FALSE(basicCredentialsMatch(settings, "Basic"));
}

}  // namespace
}  // namespace kvn::net
