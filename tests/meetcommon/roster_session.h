#pragma once
// A meeting session that holds a roster and counts joins, nothing else:
// what the meeting windows' tests and benchmark drive the service with.
#include "meetings/common/meeting_session.h"
#include "meetings/common/meeting_setup.h"

#include <nlohmann/json.hpp>

namespace kvn::meeting::test {

struct RosterSession : MeetingSession {
    std::vector<MeetingParticipant> people;
    int joins = 0;
    Way way;
    void requestWay(QNetworkAccessManager&, const MeetingSetup&, QObject*, std::function<void(const Way&)> done) override
    {
        done(way);
    }
    void join(const Way&, const std::string&, bool, bool) override { ++joins; }
    void leave() override {}
    void setName(const std::string&) override {}
    void setVideoRate(int, int) override {}
    void setSending(bool, bool) override {}
    void setWantedViews(const WantedViews&) override {}
    void pushReturnVideo(const telemost::Nv12Picture&) override {}
    void pushReturnAudio(const float*, size_t) override {}
    Json mediaStats() const override { return Json::object(); }
    void setDirect(bool) override {}
    bool direct() const override { return true; }
    bool hasBindAddress() const override { return false; }
    std::vector<MeetingParticipant> roster() const override { return people; }
};

}  // namespace kvn::meeting::test
