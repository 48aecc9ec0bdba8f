// The Zoom account on links of the test's own (a clock it sets, a Kavren
// server and a REST API it answers by hand, a browser it watches): logins
// and their waiters, the time-out, expiry and renewal, the sealed file,
// and the join authorisation and meeting list built on it.
#include "meetings/zoom/zoom_account.h"
#include "meetings/zoom/zoom_rest.h"

#include "meetings/zoom/meeting_setup.h"
#include "platform/seal.h"
#include "support/test_env.h"
#include "zoom_test_support.h"

#include <QFile>
#include <deque>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::zoom {
namespace {

using test::spinUntil;

// One request waiting for the test's answer.
struct Asked {
    std::string path;
    // Stays a null Json for REST calls, which carry a token and no body.
    Json body;
    std::string token;  // REST calls
    // The account hears nothing until the test calls this, so a request can be held open while the
    // clock moves on or the account logs out.
    ServerDone done;
};

// Stands in for the network, clock and browser. The lambdas capture this, so the object must stay
// where it is and outlive the calls an account makes through its links. A request is only queued,
// never answered inside the call, which leaves the moment and the order of the answers to the
// test.
class FakeLinks {
public:
    explicit FakeLinks(const QString& folder)
    {
        // Reads the member anew at each call, so a test moves time on by adding to now.
        links.now = [this] { return now; };
        links.server = [this](const std::string& path, const Json& body, ServerDone done) {
            server.push_back({path, body, {}, std::move(done)});
        };
        links.rest = [this](const std::string& path, const std::string& token, ServerDone done) {
            rest.push_back({path, {}, token, std::move(done)});
        };
        links.browser = [this](const std::string& url) { opened.push_back(url); };
        links.file = folder + "/zoom-account.json";
        // With so short a wait between polls, the next token request turns up well within the two
        // seconds that answer() waits.
        links.pollMs = 1;
    }
    // Answers the oldest Kavren server request, which must be for `path`.
    void answer(const std::string& path, int status, const Json& body, const std::string& error = {})
    {
        // The wait is needed because a follow-up poll comes from the event loop, not from the call
        // before it. A failed ASSERT leaves only this helper: the test itself goes on.
        ASSERT_TRUE(spinUntil([&] { return !server.empty(); }, 2000)) << "no request for " << path;
        // The request leaves the queue before its callback runs, so what the callback sends next
        // is alone there and a test can look at server.size() or server.front() straight after.
        Asked asked = std::move(server.front());
        server.pop_front();
        ASSERT_EQ(asked.path, path);
        asked.done(status, body, error);
    }
    void answerRest(const std::string& path, int status, const Json& body)
    {
        ASSERT_TRUE(spinUntil([&] { return !rest.empty(); }, 2000)) << "no request for " << path;
        Asked asked = std::move(rest.front());
        rest.pop_front();
        ASSERT_EQ(asked.path, path);
        // Status 0 means that no HTTP answer came. Only then is a transport error passed along, so
        // a test of a dead connection needs no more than the 0.
        asked.done(status, body, status == 0 ? "Connection refused" : "");
    }

    AccountLinks links;
    // In seconds. Tests compare expiries with it: 1800000000 in a stored file is still ahead,
    // while now + 3540 is reached by adding 3540.
    std::int64_t now = 1700000000;
    std::deque<Asked> server;
    std::deque<Asked> rest;
    std::vector<std::string> opened;
};

const Json kTokens{{"access_token", "acc-1"}, {"refresh_token", "ref-1"}, {"expires_in", 3600}, {"scope", "meeting"}};

// The folder belongs to the test and the links to one make(). An account file written earlier in
// the same test is therefore still there for the next account, while the request queues start
// empty.
class ZoomAccount : public testing::Test {
protected:
    void SetUp() override { folder = kvn::test::freshFolder("zoom-account"); }
    std::unique_ptr<Account> make()
    {
        // Replaces the former FakeLinks, so an account made on that one should be gone by now, as
        // in the loop over expiries, where each pass ends its own account first.
        fake = std::make_unique<FakeLinks>(folder);
        return std::make_unique<Account>(fake->links);
    }
    // A login answered through to its tokens; the profile call left open.
    void loggedIn(Account& account, const Json& tokens = kTokens)
    {
        // An empty callback is allowed: the login runs the same with nobody to tell.
        account.login({});
        fake->answer("/api/v1/zoom/login", 200, {{"url", "https://kavren.test/authorize?state=1"}});
        // Once the tokens are in, the account asks for /users/me by itself. That request waits in
        // fake->rest, and tests that look at later REST calls clear or answer it first.
        fake->answer("/api/v1/zoom/token", 200, tokens);
    }
    Json file() const
    {
        QFile f(folder + "/zoom-account.json");
        // A null result means that there is no file to open, which is how the tests see that a
        // login was forgotten. A file that is not JSON gives a discarded value instead of an
        // exception.
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    }

    QString folder;
    std::unique_ptr<FakeLinks> fake;
};

TEST(ZoomAccountTexts, ServerErrorsTokensAndTheChallenge)
{
    // The order of choice: a text under "error" in the answer wins, even over the status; else a
    // status other than 0 is named; else the transport's own text, or "no answer" if that is empty
    // too.
    EXPECT_EQ(serverErrorText(500, Json{{"error", "Unknown state"}}, ""), "Unknown state");
    EXPECT_EQ(serverErrorText(502, Json::object(), ""), "Kavren server: HTTP 502");
    EXPECT_EQ(serverErrorText(0, Json::object(), ""), "Kavren server: no answer");
    EXPECT_EQ(serverErrorText(0, Json::object(), "Connection refused"), "Kavren server: Connection refused");
    EXPECT_EQ(serverErrorText(500, Json{{"error", 5}}, ""), "Kavren server: HTTP 500") << "an error that is no text";
    // Base64 turns 3 bytes into 4 characters, so 24 give 32 and 48 give 64. Both are multiples of
    // 3 and need no "=" padding, which the alphabet checked below would refuse.
    EXPECT_EQ(randomToken(24).size(), 32u);
    EXPECT_EQ(randomToken(48).size(), 64u);
    EXPECT_NE(randomToken(24), randomToken(24));
    EXPECT_EQ(randomToken(48).find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    // As Python's hashlib and base64.urlsafe_b64encode give it.
    EXPECT_EQ(pkceChallenge("dBjftJeZ4CVP-mJ92K9qDbdeAz0Oo5gJY9bDs7UGdkk"), "NHz3CZl7BCldFvZtJy7NGWEtMVrzZZ68rGxHs3aKyPE");
}

TEST_F(ZoomAccount, TwoLoginsOpenOneBrowserAndBothWaitersHearInOrder)
{
    // The second login finds the first one running and only adds its callback to the waiters. It
    // must not send a request of its own, or the user would face two browser pages.
    auto account = make();
    std::vector<std::string> heard;
    account->login([&](const std::string& e) { heard.push_back("first:" + e); });
    account->login([&](const std::string& e) { heard.push_back("second:" + e); });
    EXPECT_TRUE(account->status().busy);
    ASSERT_EQ(fake->server.size(), 1u) << "one login request";
    // A copy, because answer() takes the request out of the queue and the challenge is still
    // needed to check the later poll.
    const Json body = fake->server.front().body;
    // A SHA-256 hash has 32 bytes, which make 43 characters of base64 once the padding is left
    // off.
    EXPECT_EQ(body["challenge"].get<std::string>().size(), 43u);
    EXPECT_EQ(body["state"].get<std::string>().size(), 32u);
    fake->answer("/api/v1/zoom/login", 200, {{"url", "https://kavren.test/authorize?state=1"}});
    EXPECT_EQ(fake->opened, std::vector<std::string>{"https://kavren.test/authorize?state=1"});
    fake->answer("/api/v1/zoom/token", 200, {{"pending", true}});
    EXPECT_TRUE(heard.empty()) << "still pending";
    // The pending answer only schedules another poll, so the next request has to be waited for.
    ASSERT_TRUE(spinUntil([&] { return !fake->server.empty(); }, 2000));
    const Json poll = fake->server.front().body;
    // The login request shows only the hash, and the verifier itself follows with the poll.
    // Hashing it here proves that both come from the same login, as does the equal state below.
    EXPECT_EQ(pkceChallenge(poll["verifier"]), body["challenge"].get<std::string>()) << "the verifier of that challenge";
    EXPECT_EQ(poll["state"], body["state"]);
    fake->answer("/api/v1/zoom/token", 200, kTokens);
    // An empty error text is how a waiter learns of success. Both are told before the profile is
    // known, since /users/me is answered only afterwards.
    EXPECT_EQ(heard, (std::vector<std::string>{"first:", "second:"}));
    EXPECT_TRUE(account->status().loggedIn);
    EXPECT_FALSE(account->status().busy);
    EXPECT_EQ(fake->opened.size(), 1u);
    // The blank after "Lee" is there on purpose: the name shown and stored has to come out
    // trimmed.
    fake->answerRest("/users/me", 200, {{"first_name", "Ada"}, {"last_name", "Lee "}, {"email", "ada@x"}, {"id", "u1"}});
    EXPECT_EQ(account->status().name, "Ada Lee");
    const Json stored = file();
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored["name"], "Ada Lee");
    EXPECT_EQ(stored["userId"], "u1");
    EXPECT_TRUE(isSealedText(stored.value("sealed", ""))) << stored.dump();
    // The profile is stored readable, but neither token may appear in any member of the file.
    EXPECT_EQ(stored.dump().find("acc-1"), std::string::npos);
    EXPECT_EQ(stored.dump().find("ref-1"), std::string::npos);
    EXPECT_EQ(kvn::test::fileMode(folder + "/zoom-account.json"), 0600);
    // A second account on the same file sends no request here, so the name can only have come from
    // the disk.
    EXPECT_EQ(Account(fake->links).status().name, "Ada Lee") << "read back";
}

TEST_F(ZoomAccount, ALoginEndsAfterFiveMinutesOrWhenItCannotBegin)
{
    auto account = make();
    std::string heard = "-";
    account->login([&](const std::string& e) { heard = e; });
    fake->answer("/api/v1/zoom/login", 200, {{"url", "https://kavren.test/authorize"}});
    ASSERT_TRUE(spinUntil([&] { return !fake->server.empty(); }, 2000));
    // The login may take 300 seconds, so 301 is just past the end. The deadline is not acted on
    // while a token request is open, since that answer could still bring the tokens.
    fake->now += 301;  // past the deadline while a token request is out: nothing yet
    test::spinFor(20);
    EXPECT_EQ(heard, "-");
    // This answer brings no tokens, so the login now ends by its deadline instead of polling
    // again.
    fake->answer("/api/v1/zoom/token", 200, {{"pending", true}});
    ASSERT_TRUE(spinUntil([&] { return heard != "-"; }, 2000));
    EXPECT_EQ(heard, "Zoom login timed out: click Connect or Log In to try again");
    EXPECT_EQ(account->status().message, heard);
    EXPECT_TRUE(fake->server.empty()) << "no more polling";

    // The cases run one after another on the same account. Each gets its own login request only
    // because the failure before it ended that login; one still running would merely take the new
    // waiter in.
    const struct {
        int status;
        Json answer;
        std::string error;
    } cases[] = {
        {500, Json::object(), "Kavren server: HTTP 500"},
        {200, Json{{"url", "http://kavren.test/authorize"}},
         "Zoom login: the Kavren server sent an address that is not https"},
        {200, Json{{"url", "javascript:alert(1)"}}, "Zoom login: the Kavren server sent an address that is not https"},
        {200, Json{{"nourl", 1}}, "Kavren server: HTTP 200"},
        {0, Json::object(), "Kavren server: no answer"},
    };
    for (const auto& c : cases) {
        // The dash tells a waiter that was never called from one called with the empty text of
        // success.
        heard = "-";
        account->login([&](const std::string& e) { heard = e; });
        fake->answer("/api/v1/zoom/login", c.status, c.answer);
        EXPECT_EQ(heard, c.error) << c.answer.dump();
    }
    // The one address is that of the login which timed out above. The refused ones must fail
    // before the browser is reached.
    EXPECT_EQ(fake->opened.size(), 1u) << "no other address opened";
    account->login({});
    fake->answer("/api/v1/zoom/login", 200, {{"url", "http://127.0.0.1:9/authorize"}});
    EXPECT_EQ(fake->opened.back(), "http://127.0.0.1:9/authorize") << "plain HTTP to this computer";
}

TEST_F(ZoomAccount, TokensExpireAMinuteEarlyAndRenewOnce)
{
    auto account = make();
    // Without expires_in a lifetime of 3600 seconds is assumed.
    loggedIn(*account, {{"access_token", "acc-1"}, {"refresh_token", "ref-1"}});
    fake->rest.clear();
    EXPECT_EQ(file()["expiresAt"], double(fake->now + 3540)) << "no expires_in: an hour, less a minute";
    std::vector<std::string> tokens;
    const auto take = [&](const std::string& token, const std::string& error) { tokens.push_back(token + error); };
    account->withAccess(take);
    EXPECT_EQ(tokens, std::vector<std::string>{"acc-1"});
    EXPECT_TRUE(fake->server.empty());
    // The clock now equals the stored expiry exactly: 1700000000 + 3540. A token counts as expired
    // from that second on, not only after it.
    fake->now += 3540;  // expired: two callers, one renewal
    account->withAccess(take);
    account->withAccess(take);
    ASSERT_EQ(fake->server.size(), 1u);
    EXPECT_EQ(fake->server.front().body, (Json{{"refresh_token", "ref-1"}}));
    // The two waiting callers still receive this token, although 30 seconds less the minute put
    // its expiry in the past. The next call therefore has to renew again.
    fake->answer("/api/v1/zoom/refresh", 200, {{"access_token", "acc-2"}, {"expires_in", 30}});
    EXPECT_EQ(tokens, (std::vector<std::string>{"acc-1", "acc-2", "acc-2"}));
    account->withAccess(take);
    ASSERT_EQ(fake->server.size(), 1u) << "30 s: expired at once";
    EXPECT_EQ(fake->server.front().body["refresh_token"], "ref-1") << "no refresh_token came: the old one is kept";
    // A server failure says nothing about the refresh token, so only the caller gets an error and
    // the login stays for a later try.
    fake->answer("/api/v1/zoom/refresh", 500, Json::object());
    EXPECT_EQ(tokens.back(), "Kavren server: HTTP 500");
    EXPECT_TRUE(account->status().loggedIn) << "kept after another failure";
    // 401 and 400 mean that the refresh token itself was refused, which ends the login. The first
    // pass uses the login still held from above; the second has to log in again because the first
    // one dropped it.
    for (const int status : {401, 400}) {
        if (!account->loggedIn())
            loggedIn(*account, {{"access_token", "acc-3"}, {"refresh_token", "ref-3"}, {"expires_in", 10}});
        fake->rest.clear();
        account->withAccess(take);
        fake->answer("/api/v1/zoom/refresh", status, {{"error", "invalid_grant"}});
        EXPECT_EQ(tokens.back(), "invalid_grant") << status;
        EXPECT_FALSE(account->status().loggedIn) << status;
        EXPECT_EQ(account->status().message, "The Zoom login expired: log in again")
            << "also when the profile's call failed with it: " << status;
        EXPECT_TRUE(file().is_null()) << "the file is gone: " << status;
    }
    // With no login held, the callback gets its error within the call and no browser opens:
    // withAccess does not start a login by itself.
    account->withAccess(take);
    EXPECT_EQ(tokens.back(), "Not logged in to Zoom");
}

TEST_F(ZoomAccount, TheFileInThePlainFormIsSealedAndAForeignSealKeepsTheProfile)
{
    {
        // The inner block closes the file, so its text is on the disk before the account reads it.
        QFile plain(folder + "/zoom-account.json");
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(R"({"access":"acc-p","refresh":"ref-p","expiresAt":1800000000,"name":"Ada","email":"a@x"})");
    }
    auto account = make();
    EXPECT_TRUE(account->status().loggedIn);
    Json stored = file();
    // The tokens have moved from members of their own into the sealed text, while the profile
    // stays beside it.
    EXPECT_FALSE(stored.contains("refresh"));
    EXPECT_FALSE(stored.contains("access"));
    EXPECT_TRUE(isSealedText(stored.value("sealed", "")));
    EXPECT_EQ(stored["name"], "Ada");
    std::string token;
    account->withAccess([&](const std::string& t, const std::string&) { token = t; });
    // The old file's token is used as it is: its expiry of 1800000000 lies ahead of the test's
    // clock, so no renewal comes between.
    EXPECT_EQ(token, "acc-p");

    // Only the sealed part is spoilt. The name stands outside it, which is why it can still be
    // read when the tokens cannot.
    stored["sealed"] = "kvnseal1:AAAAdamaged";
    QFile damaged(folder + "/zoom-account.json");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray::fromStdString(stored.dump()));
    // QFile buffers what is written, so without closing it here the new account might read an
    // empty file.
    damaged.close();
    // Must exist before the account does, because the line looked for is logged while the stored
    // login is read.
    test::LogLines log;
    auto again = std::make_unique<Account>(fake->links);
    EXPECT_EQ(log.count("Zoom: DPAPI did not give the login back: error "), 1);
    EXPECT_FALSE(again->status().loggedIn);
    EXPECT_EQ(again->status().name, "Ada") << "the profile is read all the same";
}

// The fuzzer's: an expiry past what the clock holds is read as long past
// (before, its conversion was undefined), so the token is renewed.
TEST_F(ZoomAccount, AnExpiryNoClockHoldsIsRenewed)
{
    // A signed 64-bit number ends near 9.22e18 on either side. The first two values lie far
    // outside; 1.2e19 is only just too large and would still fit the unsigned type, so a check
    // against the wrong limit shows up here.
    for (const char* at : {"1e300", "-1e300", "1.2e19"}) {
        {
            QFile plain(folder + "/zoom-account.json");
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly | QIODevice::Truncate));
            plain.write(QByteArray(R"({"access":"acc-p","refresh":"ref-p","expiresAt":)") + at + "}");
        }
        auto account = make();
        account->withAccess([](const std::string&, const std::string&) {});
        // Each pass has its own links, so the one request counted is this pass's renewal.
        ASSERT_EQ(fake->server.size(), 1u) << at;
        EXPECT_EQ(fake->server.front().path, "/api/v1/zoom/refresh") << at;
        // The expiry that could not be held is written back as 0, so the next program start reads
        // an ordinary number that has long passed.
        EXPECT_EQ(file()["expiresAt"], 0.0) << at;
    }
}

// Found beside the fuzzer: the largest lifetime a server can name kept the
// expiry's sum from overflowing into the past, which renewed at every use.
TEST_F(ZoomAccount, ALifetimeOfAnyLengthEndsAtTheLargestTime)
{
    auto account = make();
    // The lifetime is the largest signed 64-bit number. Adding it to 1700000000 would wrap round
    // even with the minute taken off, so the sum has to stop at the limit.
    loggedIn(*account, {{"access_token", "acc-1"}, {"refresh_token", "ref-1"}, {"expires_in", 9223372036854775807LL}});
    fake->rest.clear();
    std::vector<std::string> tokens;
    for (int use = 0; use < 2; ++use)
        account->withAccess([&](const std::string& token, const std::string&) { tokens.push_back(token); });
    EXPECT_EQ(tokens, (std::vector<std::string>{"acc-1", "acc-1"}));
    EXPECT_TRUE(fake->server.empty()) << "no renewal";
}

TEST_F(ZoomAccount, LoggingOutCancelsALoginAndForgetsEverything)
{
    auto account = make();
    loggedIn(*account);
    std::string heard = "-";
    // A login while already logged in is a real one with its own request, which is left unanswered
    // so that the logout meets it halfway.
    account->login([&](const std::string& e) { heard = e; });
    account->logout();
    // The waiter is told within logout() itself, so a caller is not left waiting for an answer
    // that no longer counts.
    EXPECT_EQ(heard, "Zoom login cancelled");
    const AccountStatus s = account->status();
    EXPECT_FALSE(s.loggedIn);
    EXPECT_FALSE(s.busy);
    // The cancelling is told to the waiter only. The status keeps no message, since logging out
    // was the user's own wish.
    EXPECT_EQ(s.message, "");
    EXPECT_EQ(s.name, "");
    EXPECT_TRUE(file().is_null());
    // The callback of the cancelled login is still in the queue and can still be called. It has to
    // see that its login is over; the one opened address comes from the first login.
    fake->answer("/api/v1/zoom/login", 200, {{"url", "https://kavren.test/late"}});
    EXPECT_EQ(fake->opened.size(), 1u) << "an answer after the logout opens nothing";
}

TEST_F(ZoomAccount, TheJoinAuthorisationAsksForWhatTheJoinNeeds)
{
    auto account = make();
    MeetingSetup join;
    // Typed with a blank and a hyphen on purpose: the server and the REST path must get the digits
    // alone.
    join.id = "123 456-789";
    JoinAuth got;
    std::string error = "-";
    const auto keep = [&](const JoinAuth& auth, const std::string& e) {
        got = auth;
        error = e;
    };
    // Logged out: the login first, then the signature without being asked again.
    fetchAuth(*account, join, keep);
    fake->answer("/api/v1/zoom/login", 200, {{"url", "https://kavren.test/authorize"}});
    fake->answer("/api/v1/zoom/token", 200, kTokens);
    fake->answerRest("/users/me", 200, {{"display_name", "Ada"}});
    ASSERT_TRUE(spinUntil([&] { return !fake->server.empty(); }, 2000));
    // Role 0 is a participant and role 1 the host, as the second request below shows.
    EXPECT_EQ(fake->server.front().body, (Json{{"meeting", "123456789"}, {"role", 0}}));
    fake->answer("/api/v1/zoom/signature", 200, {{"jwt", "sig-123456789-0"}});
    // The REST queue is answered from its front, so this also fixes the order: the ZAK first, then
    // the recording token.
    fake->answerRest("/users/me/zak", 200, {{"token", "zak-1"}});
    fake->answerRest("/meetings/123456789/jointoken/local_recording", 200, {{"token", "rec-123456789"}});
    EXPECT_EQ(error, "");
    EXPECT_EQ(got.jwt, "sig-123456789-0");
    EXPECT_EQ(got.zak, "zak-1");
    EXPECT_EQ(got.recToken, "rec-123456789");
    EXPECT_EQ(fake->opened.size(), 1u);
    EXPECT_EQ(fake->rest.size(), 0u);

    MeetingSetup host;
    host.type = "Host";
    host.hostId = "987-654-321";
    fetchAuth(*account, host, keep);
    // No waiting here: with a token that is still good, the signature request goes out within
    // fetchAuth itself. A host's number comes from hostId, not from id.
    EXPECT_EQ(fake->server.front().body, (Json{{"meeting", "987654321"}, {"role", 1}}));
    fake->answer("/api/v1/zoom/signature", 200, {{"jwt", "sig-987654321-1"}});
    fake->answerRest("/users/me/zak", 200, {{"token", "zak-2"}});
    EXPECT_EQ(got.recToken, "");
    EXPECT_TRUE(fake->rest.empty()) << "a host asks for no recording token";

    host.type = "host";  // lower case: a join of its meeting number
    host.id = "987654321";
    fetchAuth(*account, host, keep);
    EXPECT_EQ(fake->server.front().body["role"], 0);
    fake->answer("/api/v1/zoom/signature", 200, {{"jwt", "sig-x"}});
    fake->answerRest("/users/me/zak", 200, {{"token", "zak-3"}});
    test::LogLines log;
    // The recording token is the one part a join can do without. Its refusal is logged and leaves
    // the error empty, whereas a refused ZAK below ends the whole authorisation.
    fake->answerRest("/meetings/987654321/jointoken/local_recording", 404, {{"message", "Meeting does not exist"}});
    EXPECT_EQ(error, "");
    EXPECT_EQ(got.recToken, "") << "no recording token: the host is asked";
    EXPECT_EQ(log.count("Zoom: no local recording token for this meeting ( Zoom: Meeting does not exist ): "
                        "the host is asked instead"),
              1);

    // Each case answers just as far as its failure. A request still open afterwards would be at
    // the front of the queue in the next case and fail its path check.
    const struct {
        const char* what;
        std::function<void()> answers;
        std::string error;
    } failures[] = {
        {"no jwt", [&] { fake->answer("/api/v1/zoom/signature", 200, {{"nojwt", 1}}); }, "Kavren server: HTTP 200"},
        {"an error text", [&] { fake->answer("/api/v1/zoom/signature", 403, {{"error", "Not your meeting"}}); },
         "Not your meeting"},
        {"the ZAK refused",
         [&] {
             fake->answer("/api/v1/zoom/signature", 200, {{"jwt", "sig"}});
             // The 401 of a REST call does not end the login: the next case gets its signature
             // request without logging in again.
             fake->answerRest("/users/me/zak", 401, {{"message", "Invalid access token"}});
         },
         "Zoom: Invalid access token"},
        {"no REST answer",
         [&] {
             fake->answer("/api/v1/zoom/signature", 200, {{"jwt", "sig"}});
             fake->answerRest("/users/me/zak", 0, Json::object());
         },
         "Zoom: Connection refused"},
    };
    for (const auto& f : failures) {
        // Filled beforehand, so the empty fields checked below prove that a failure hands over a
        // cleared result and not a half-filled one.
        got = {"x", "x", "x"};
        fetchAuth(*account, join, keep);
        f.answers();
        EXPECT_EQ(error, f.error) << f.what;
        EXPECT_EQ(got.jwt, "") << f.what;
        EXPECT_EQ(got.zak, "") << f.what;
    }
}

TEST_F(ZoomAccount, TheMeetingListKeepsElevenDigitIds)
{
    auto account = make();
    loggedIn(*account);
    fake->rest.clear();
    std::vector<HostedMeeting> meetings;
    std::string error = "-";
    const auto keep = [&](const std::vector<HostedMeeting>& m, const std::string& e) {
        meetings = m;
        error = e;
    };
    listMeetings(*account, keep);
    fake->answerRest("/users/me/meetings?type=upcoming_meetings&page_size=100", 200,
                     Json::parse(R"({"meetings":[{"id":85012345678,"topic":"Show","start_time":"2026-01-02T10:00:00Z"},)"
                                 R"({"id":123456789,"topic":"Weekly"},{"id":85012345678.0},{"id":1e19,"topic":"Past"}]})"));
    // Entries without a topic, a start time or a usable id stay in the list. Only the field
    // concerned is empty.
    ASSERT_EQ(meetings.size(), 4u);
    // This id is beyond 32 bits, whose largest unsigned value is 4294967295, and must not be cut
    // on its way to text.
    EXPECT_EQ(meetings[0].id, "85012345678");
    EXPECT_EQ(meetings[0].startTime, "2026-01-02T10:00:00Z");
    EXPECT_EQ(meetings[1].topic, "Weekly");
    EXPECT_EQ(meetings[2].id, "85012345678") << "a whole number written as a fraction";
    // 1e19 is above the signed 64-bit limit of about 9.22e18, so it becomes an empty id rather
    // than a wrong number.
    EXPECT_EQ(meetings[3].id, "") << "found beside the fuzzer: a number no id holds names none";
    listMeetings(*account, keep);
    // An answer without "meetings" means an empty list and no error. It also has to replace the
    // four entries kept from the first call.
    fake->answerRest("/users/me/meetings?type=upcoming_meetings&page_size=100", 200, Json::object());
    EXPECT_TRUE(meetings.empty());
    EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace kvn::zoom
