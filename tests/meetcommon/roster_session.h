#pragma once
// A meeting session that holds a roster and counts joins, nothing else:
// what the meeting windows' tests and benchmark drive the service with.
#include "meetings/common/meeting_setup.h"
#include "null_session.h"

namespace kvn::meeting::test {

struct RosterSession : NullSession {
    std::vector<MeetingParticipant> people;
    int joins = 0;
    Way way;
    void requestWay(QNetworkAccessManager&, const MeetingSetup&, QObject*, std::function<void(const Way&)> done) override
    {
        done(way);
    }
    void join(const Way&, const std::string&, bool, bool) override { ++joins; }
    bool direct() const override { return true; }
    std::vector<MeetingParticipant> roster() const override { return people; }
};

}  // namespace kvn::meeting::test
