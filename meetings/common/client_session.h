#pragma once
// A meeting client as the meeting service sees it (MeetingSession), written
// once for the clients that ask pictures by height and whose callbacks
// carry the roster as onParticipants: ClientSession<Names> reaches the
// client through the members its Names give, the rest by the names every
// such client shares (join, leave, setSending, bindAddress). The client is
// a QObject child of the service, deleted with the session.
//
// Names (one struct per client):
//   static constexpr auto setName, setVideoRate, setHeights, pushVideo,
//       pushAudio, stats, direct = &Client::…;   a member function or field each
//   static std::vector<MeetingParticipant> roster(const Client&);
// and either
//   static void requestWay(QNetworkAccessManager&, const MeetingSetup&,
//       QObject* context, std::function<void(const Way&)> done);
// or, for a client whose join information is its own parse of the link
// (Client::parseLink; the client makes its requests itself),
//   static constexpr const char* notALink = "…";   the error of a text it cannot parse
// for a way answered with the parsed link on the next turn of the event loop.
// A client whose callbacks have onMix takes the participants' own sound on
// onAudio and the mix on onMix; any other takes the mix on onAudio.
#include "meetings/common/meeting_session.h"
#include "meetings/common/meeting_setup.h"

#include <QMetaObject>
#include <memory>
#include <type_traits>
#include <utility>

namespace kvn::meeting {

template <class Member>
struct MemberOf;
template <class Class, class Type>
struct MemberOf<Type Class::*> {
    using type = Class;
};

// The way of a client whose join information is its own parse of the link:
// the parsed link, or `notALink`, given on the next turn of `context`'s
// event loop.
template <class Link>
void answerWithLink(bool (*parse)(const QString& text, Link& link), const QString& notALink, const std::string& text,
                    QObject* context, std::function<void(const Way&)> done)
{
    Way way;
    Link link;
    if (parse(QString::fromStdString(text), link))
        way.info = link;
    else
        way.error = notALink;
    QMetaObject::invokeMethod(
        context, [way, done = std::move(done)] { done(way); }, Qt::QueuedConnection);
}

// `Info` is the client's join information.
template <class Names, class Info>
class ClientSession : public MeetingSession {
public:
    using Client = typename MemberOf<std::remove_cv_t<decltype(Names::stats)>>::type;

    explicit ClientSession(Client* client) : client_(client) {}
    ~ClientSession() override { delete client_; }

    // The client's callbacks made of the service's.
    static typename Client::Callbacks clientCallbacks(Callbacks in)
    {
        typename Client::Callbacks out;
        out.onState = std::move(in.onState);
        out.onParticipants = std::move(in.onChanged);
        out.onVideo = std::move(in.onVideo);
        if constexpr (requires { out.onMix; }) {
            out.onAudio = std::move(in.onAudio);
            out.onMix = std::move(in.onMix);
        } else {
            out.onAudio = std::move(in.onMix);  // the client's sound is the meeting's mix
        }
        return out;
    }

    Client* client() const { return client_; }

    void requestWay(QNetworkAccessManager& network, const MeetingSetup& setup, QObject* context,
                    std::function<void(const Way&)> done) override
    {
        if constexpr (requires { Names::notALink; })
            answerWithLink<Info>(&Client::parseLink, QString::fromUtf8(Names::notALink), setup.link, context,
                                 std::move(done));
        else
            Names::requestWay(network, setup, context, std::move(done));
    }
    void join(const Way& way, const std::string& name, bool video, bool audio) override
    {
        if (const auto* info = std::any_cast<Info>(&way.info))
            client_->join(*info, name, video, audio);
    }
    void leave() override { client_->leave(); }
    void setName(const std::string& name) override
    {
        if constexpr (std::is_member_object_pointer_v<decltype(Names::setName)>)
            client_->*Names::setName = name;
        else
            (client_->*Names::setName)(name);
    }
    void setVideoRate(int kbps, int fps) override { (client_->*Names::setVideoRate)(kbps, fps); }
    void setSending(bool video, bool audio) override { client_->setSending(video, audio); }
    void setWantedViews(const WantedViews& wanted) override
    {
        std::map<std::string, int> heights;
        for (const auto& [key, size] : wanted)
            heights[key] = size.height;
        (client_->*Names::setHeights)(heights);
    }
    void pushReturnVideo(telemost::Nv12Picture& picture) override { (client_->*Names::pushVideo)(picture); }
    void pushReturnAudio(const float* samples, size_t frames) override
    {
        (client_->*Names::pushAudio)(samples, frames);
    }
    Json mediaStats() const override { return (client_->*Names::stats)(); }
    void setDirect(bool direct) override { client_->*Names::direct = direct; }
    bool direct() const override { return client_->*Names::direct; }
    bool hasBindAddress() const override { return !client_->bindAddress.empty(); }
    std::vector<MeetingParticipant> roster() const override { return Names::roster(*client_); }

private:
    Client* client_;
};

// The session over a client made of the service's callbacks and `args`
// (the client's constructor after its callbacks), and the client in one.
template <class Session, class... Args>
std::unique_ptr<MeetingSession> makeClientSession(MeetingSession::Callbacks callbacks, Args&&... args)
{
    using Client = typename Session::Client;
    return std::make_unique<Session>(
        new Client(Session::clientCallbacks(std::move(callbacks)), std::forward<Args>(args)...));
}
template <class Session>
typename Session::Client* clientIn(MeetingSession& session)
{
    auto* mine = dynamic_cast<Session*>(&session);
    return mine ? mine->client() : nullptr;
}

}  // namespace kvn::meeting
