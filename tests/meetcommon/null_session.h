#pragma once
// A meeting session that does nothing: the base of the tests', the TSan
// program's and the benchmarks' sessions, which override what they watch.
#include "meetings/common/meeting_session.h"

#include <nlohmann/json.hpp>

namespace kvn::meeting {

struct NullSession : MeetingSession {
    void requestWay(QNetworkAccessManager&, const MeetingSetup&, QObject*, std::function<void(const Way&)>) override {}
    void join(const Way&, const std::string&, bool, bool) override {}
    void leave() override {}
    void setName(const std::string&) override {}
    void setVideoRate(int, int) override {}
    void setSending(bool, bool) override {}
    void setWantedViews(const WantedViews&) override {}
    void pushReturnVideo(telemost::Nv12Picture&) override {}
    void pushReturnAudio(const float*, size_t) override {}
    Json mediaStats() const override { return Json::object(); }
    void setDirect(bool) override {}
    bool direct() const override { return false; }
    bool hasBindAddress() const override { return false; }
    std::vector<MeetingParticipant> roster() const override { return {}; }
};

}  // namespace kvn::meeting
