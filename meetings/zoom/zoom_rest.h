#pragma once
// The Zoom REST calls made for the logged-in user (zoom_account.h): the
// upcoming meetings the user hosts, and the join authorisation the meeting
// service needs: the SDK signature from the Kavren server, the user's ZAK
// and, for someone else's meeting, its local recording token. GUI thread;
// every answer comes later on it.
#include "meetings/zoom/zoom_service.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn::zoom {

class Account;
struct MeetingSetup;

struct HostedMeeting {
    std::string id;  // the meeting number in decimal digits
    std::string topic;
    std::string startTime;  // "start_time" as Zoom gives it
};

using MeetingsDone = std::function<void(const std::vector<HostedMeeting>& meetings, const std::string& error)>;
using AuthDone = std::function<void(const JoinAuth& auth, const std::string& error)>;

// The first page (up to 100) of the user's upcoming meetings.
void listMeetings(Account& account, MeetingsDone done);
void listMeetings(MeetingsDone done);
// The join authorisation of a set-up: logged out, the login runs first and
// the authorisation follows it. A host join asks for a signature of role 1
// and no recording token; a participant's, role 0 and the meeting's token,
// whose absence does not fail the join.
void fetchAuth(Account& account, const MeetingSetup& setup, AuthDone done);
void fetchAuth(const MeetingSetup& setup, AuthDone done);
// Its second half: the ZAK, then (for a meeting number) the recording token.
void accountTokens(Account& account, const std::string& meeting, const std::string& jwt, AuthDone done);

}  // namespace kvn::zoom
