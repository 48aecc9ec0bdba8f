/*
 * Fetches, by way of an Account, the list of upcoming meetings and the tokens a join needs.
 * fetchAuth runs a chain in which each answer starts the next request: the login if there is none,
 * the signature from the Kavren server, then in accountTokens the account's own token and, for a
 * join, the local recording token. An error ends the chain with empty tokens, except at the
 * recording token, which a join can do without. The overloads without an Account use the
 * process-wide one.
 */
#include "meetings/zoom/zoom_rest.h"

#include "app/log.h"
#include "meetings/zoom/meeting_setup.h"
#include "meetings/zoom/plugin_protocol.h"
#include "meetings/zoom/zoom_account.h"

#include <nlohmann/json.hpp>

namespace kvn::zoom {

namespace {

// Keeps ASCII digits only, so "123 4567 8901" becomes "12345678901"; a text without digits gives
// an empty string.
std::string digitsOf(const std::string& text)
{
    std::string digits;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

}  // namespace

void listMeetings(Account& account, MeetingsDone done)
{
    account.zoomGet("/users/me/meetings?type=upcoming_meetings&page_size=100",
                    [done](const Json& answer, const std::string& error) {
                        std::vector<HostedMeeting> meetings;
                        if (!error.empty()) {
                            done(meetings, error);
                            return;
                        }
                        const auto list = answer.find("meetings");
                        // An answer without a list counts as no meetings, not as an error, and
                        // entries that aren't objects are skipped.
                        if (list != answer.end() && list->is_array())
                            for (const Json& m : *list)
                                if (m.is_object())
                                    meetings.push_back({meeting::idText(m.value("id", Json())), textOf(m, "topic"),
                                                        textOf(m, "start_time")});
                        done(meetings, {});
                    });
}

void listMeetings(MeetingsDone done) { listMeetings(account(), std::move(done)); }

void fetchAuth(Account& account, const MeetingSetup& setup, AuthDone done)
{
    const bool host = setup.type == "Host";
    const std::string number = digitsOf(host ? setup.hostId : setup.id);
    if (!account.loggedIn()) {
        logInfo(QStringLiteral("Zoom: Connect needs the Zoom login first"));
        Account* a = &account;
        account.login([a, setup, done](const std::string& loginError) {
            std::string error = loginError;
            // Another caller waiting on the same login may have run first and logged out again.
            // Without this check fetchAuth would then open a new login where it should report the
            // failure.
            if (error.empty() && !a->loggedIn())
                error = "Not logged in to Zoom";
            if (error.empty())
                fetchAuth(*a, setup, done);
            else
                done({}, error);
        });
        return;
    }
    Account* a = &account;
    account.serverCall("/api/v1/zoom/signature", Json{{"meeting", number}, {"role", host ? 1 : 0}},
                       [a, host, number, done](int status, const Json& answer, const std::string& error) {
                           const std::string jwt = textOf(answer, "jwt");
                           if (status != 200 || jwt.empty()) {
                               done({}, serverErrorText(status, answer, error));
                               return;
                           }
                           // The empty number of a host join tells accountTokens to stop after the
                           // account's token; a join passes its number on for the recording token.
                           accountTokens(*a, host ? std::string() : number, jwt, done);
                       });
}

void fetchAuth(const MeetingSetup& setup, AuthDone done) { fetchAuth(account(), setup, std::move(done)); }

void accountTokens(Account& account, const std::string& meeting, const std::string& jwt, AuthDone done)
{
    Account* a = &account;
    account.zoomGet("/users/me/zak", [a, meeting, jwt, done](const Json& answer, const std::string& error) {
        if (!error.empty()) {
            done({}, error);  // the signature goes with it
            return;
        }
        const std::string zak = textOf(answer, "token");
        if (meeting.empty()) {
            done({jwt, zak, {}}, {});
            return;
        }
        a->zoomGet("/meetings/" + meeting + "/jointoken/local_recording",
                   [jwt, zak, done](const Json& answer, const std::string& error) {
                       if (!error.empty())
                           logInfo(QStringLiteral("Zoom: no local recording token for this meeting ( %1 ): the "
                                                  "host is asked instead")
                                       .arg(QString::fromStdString(error)));
                       // A refused recording token still ends in success: its field stays empty,
                       // and the error goes to the log, not to the caller.
                       done({jwt, zak, error.empty() ? textOf(answer, "token") : std::string()}, {});
                   });
    });
}

}  // namespace kvn::zoom
