/*
 * Pins the rules a Browser source applies to an address, to injected CSS and to repeated
 * recoveries. Addresses are turned into what the page loads, with about:blank standing for a
 * refusal. CSS is escaped to sit inside a JavaScript template literal. For recoveries, the count
 * of recent ones that noteRecovery returns selects the wait that recoveryDelayMs gives.
 */
#include "sources/browser/browser_rules.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(BrowserUrl, FollowsTheAddressRules)
{
    const struct {
        const char* path;
        const char* loads;
    } cases[] = {
        {"", "about:blank"},
        {"  ", "about:blank"},
        {"example.com/news", "https://example.com/news"},
        {"  example.com  ", "about:blank"},  // white space at an end is refused, never trimmed
        {"\xC2\xA0" "file:///home/u/.ssh/id_rsa", "about:blank"},
        {"\vfile:///home/u/.ssh/id_rsa", "about:blank"},
        {"fi\tle:///home/u/.ssh/id_rsa", "about:blank"},
        {"http://127.0.0.1:8080/a.html", "http://127.0.0.1:8080/a.html"},
        {"about:blank", "about:blank"},
        {"data:text/html,<p>x</p>", "data:text/html,<p>x</p>"},
        {"file:///tmp/page.html", "file:///tmp/page.html"},
        {"/tmp/a page.html", "file:///tmp/a page.html"},  // a path is a file
        {"//example.com/a.html", "https:////example.com/a.html"},
        {"chrome://crash", "about:blank"},
        {"chrome://GPUCRASH", "about:blank"},
        {"chrome://hang/", "about:blank"},
        {"chrome://memory-exhaust", "about:blank"},
        {"chrome://inducebrowsercrashforrealz", "about:blank"},
        {"chrome://somethingcrashy", "about:blank"},
        {"chrome://gpu", "chrome://gpu"},
        {"ABOUT:blank", "https://ABOUT:blank"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normaliseBrowserUrl(QString::fromUtf8(c.path)), QString::fromUtf8(c.loads)) << c.path;
        // The overload for stored text has to agree with the QString one in every case.
        EXPECT_EQ(normaliseBrowserUrl(std::string_view(c.path)), QString::fromUtf8(c.loads)) << c.path;
    }
    // Qt's decoding of a stored path drops a U+FEFF at its start: the stored text is judged.
    EXPECT_EQ(normaliseBrowserUrl(std::string_view("\xEF\xBB\xBF" "file:///tmp/page.html")), QString("about:blank"));
}

TEST(BrowserCss, EscapesForATemplateLiteral)
{
    EXPECT_EQ(escapeCssForTemplate(QStringLiteral("a{content:\"\\2014\"}")), QStringLiteral("a{content:\"\\\\2014\"}"));
    EXPECT_EQ(escapeCssForTemplate(QStringLiteral("x`y")), QStringLiteral("x\\`y"));
    EXPECT_EQ(escapeCssForTemplate(QStringLiteral("${alert(1)}")), QStringLiteral("\\${alert(1)}"));
    // A `$` without a brace right after it stays as it is. The backslash is doubled and the
    // backtick gets its own, so two characters become four.
    EXPECT_EQ(escapeCssForTemplate(QStringLiteral("$ {} \\`")), QStringLiteral("$ {} \\\\\\`"));
    const QString script = cssInjectionScript(QStringLiteral("body{}`;alert(1);`"));
    // The backticks from the CSS arrive escaped, so the literal ends only at the script's own and
    // alert(1) remains text.
    EXPECT_TRUE(script.contains(QStringLiteral("`body{}\\`;alert(1);\\``"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("'kvn-css'")));
}

TEST(BrowserRecovery, BacksOffFrom500To30000Ms)
{
    // The wait doubles with each recovery; the seventh would be 32000 and is held at 30000.
    const int expected[] = {500, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(recoveryDelayMs(n), expected[n - 1]) << n;
}

TEST(BrowserRecovery, RecoveriesAgeOutAfterAMinute)
{
    // The caller owns the list, and the returned count includes the recovery just noted. One
    // exactly 60 s old still counts: at 61000 the entry from 1000 stays and the one from 0 goes.
    std::deque<std::int64_t> times;
    EXPECT_EQ(noteRecovery(times, 0), 1);
    EXPECT_EQ(noteRecovery(times, 1000), 2);
    EXPECT_EQ(noteRecovery(times, 3000), 3);
    // 61 s after the first: that one has aged out, two remain before this one.
    EXPECT_EQ(noteRecovery(times, 61000), 3);
    EXPECT_EQ(recoveryDelayMs(3), 2000);
    EXPECT_EQ(noteRecovery(times, 200000), 1);
}

}  // namespace
}  // namespace kvn
