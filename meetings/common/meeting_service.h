#pragma once
// A meeting module's service: whether the program is in a meeting. It
// turns the stored setup into a join, drives the module's session through
// join, leave and rejoin, retries with growing delays, keeps the
// participants and a status for windows, functions and the HTTP route,
// and after every change re-synchronises the module's inputs with the
// participants (refreshInputs). GUI thread.
#include "meetings/common/meeting_session.h"
#include "meetings/common/meeting_setup.h"
#include "meetings/common/one_shot.h"
#include "meetings/common/return_feed.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvn::meeting {

class MeetingModule;

// The service's status as windows and the state document show it.
struct MeetingStatus {
    QString state = QStringLiteral("idle");  // idle, joining, waiting, connected, reconnecting, failed
    QString error;
    QString meeting;
    bool kontur = false;  // a Kontur Talk room (modules with StatusExtra::Deployment)
    QString network;      // the rating of the program's connection (StatusExtra::ConnectionRating)
    bool mutedSelf = false;
    bool direct = false;
    QString text;         // the status line
};

// What the service decided for one input (refreshInputs).
struct InputLink {
    std::string participantId;
    std::string participantName;
    std::string streamKey;
    QString cardKey;        // identifies the card last delivered
    std::string lastTitle;  // the title this service last gave the input
};

class Service : public QObject {
    Q_OBJECT

public:
    // `timers` makes the waits (the steady event loop's timers unless a
    // test gives its own); `ports` are what the return feed reaches of the
    // engine (engineReturnPorts; none in tests without an engine).
    explicit Service(MeetingModule& module, OneShotMaker timers = {}, ReturnPorts ports = {},
                     QObject* parent = nullptr);
    ~Service() override;

    void join();
    void leave();
    void fail(const QString& text);
    void setMuted(bool muted);
    // A saved setup while in a meeting of the same link.
    void applySetup(const MeetingSetup& setup);
    // Decides, for each module input, what it shows, hears and is titled,
    // and asks the session for the wanted pictures.
    void refreshInputs();

    MeetingStatus status() const;
    bool active() const { return active_; }
    const MeetingSetup& setup() const { return setup_; }
    const std::vector<MeetingParticipant>& participants() const { return participants_; }
    std::uint64_t changeCount() const { return changeCount_; }
    const std::map<std::string, InputLink>& inputLinks() const { return inputLinks_; }
    MeetingSession& session() { return *session_; }
    const MeetingSession& session() const { return *session_; }
    // The pending retry's wait in ms; 0 when none is pending (for tests).
    int pendingWaitMs() const { return wayTimer_->isActive() ? lastWaitMs_ : 0; }
    int retries() const { return retries_; }
    int mediaFailures() const { return mediaFailures_; }
    const ReturnFeed& returnFeed() const { return *returnFeed_; }

    // The session's reports (the callbacks it was made with).
    void onState(const std::string& state, const std::string& detail);
    void onChanged();

private:
    void requestWay();
    void onWay(std::uint64_t generation, const Way& way);
    // A request for the meeting failed: after a loss (retries 1 to 39) it
    // is asked again after min(n × 2 s, 10 s) and true is returned; a
    // first attempt, or the fortieth, is for the caller to fail.
    bool askAgain(const QString& error);
    void startWait(int ms);
    void changed();
    // The return feed into the meeting (return_feed.h): started when the
    // meeting connects and when its sources change while connected,
    // stopped on every close, leave, failure, rejoin and at the end.
    void startReturn();
    void stopReturn();
    void updateReturnView();
    void updateReturnTap();
    void logInfo(const QString& text) const;

    MeetingModule& module_;
    QString state_ = QStringLiteral("idle");
    QString error_;
    QString meeting_;
    bool kontur_ = false;
    QString networkRating_;
    bool mutedSelf_ = false;
    bool direct_ = false;
    std::vector<MeetingParticipant> participants_;
    std::uint64_t changeCount_ = 1;
    MeetingSetup setup_;
    bool active_ = false;
    std::uint64_t requestGeneration_ = 0;
    int retries_ = 0;
    int mediaFailures_ = 0;
    int lastWaitMs_ = 0;
    QNetworkAccessManager network_;
    QTimer refreshTimer_;
    std::unique_ptr<OneShot> wayTimer_;
    std::map<std::string, InputLink> inputLinks_;
    std::unique_ptr<MeetingSession> session_;  // made with callbacks into the members above
    std::unique_ptr<ReturnFeed> returnFeed_;   // reaches the session: goes before it
};

}  // namespace kvn::meeting
