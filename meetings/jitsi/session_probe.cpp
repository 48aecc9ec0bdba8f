// The test hook "jitsi.session" (harness only: the test harness alone calls
// test hooks): one session object of its own, driven without the meeting
// service. Its text is a JSON object with "op":
//   {"op":"join","link":L,"name":N,"video":b,"audio":b}  resolves the link
//       and joins with what it gives (a resolution error is kept as "error")
//   {"op":"setName","name":N}   {"op":"setSending","video":b,"audio":b}
//   {"op":"leave"}
//   {"op":"resolve","link":L,"name":N}  a resolution of its own, beside the session
//   {"op":"resolved"}  [{"link","error","host","room","conference","domain",
//       "muc","focus","kontur","websocket" (without the session token)}]
//   {"op":"status"}  {"state","closed" (the reasons reported, in order),
//       "error","participants" ([{"endpoint","name","audio","video","share",
//       "talking"}]),"nick","jid","room"}
// Each answers "" or an error text; "status" and "resolved" their documents.
#include "meetings/common/probe_request.h"
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/jitsi/link_resolution.h"
#include "model/json.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QUrlQuery>
#include <memory>
#include <nlohmann/json.hpp>

namespace kvn::jitsi {
namespace {

using meeting::requestFlag;
using meeting::requestText;

// The WebSocket address without its session token.
std::string shownAddress(const QUrl& url)
{
    QUrl shown = url;
    QUrlQuery query(shown);
    if (query.hasQueryItem(QStringLiteral("sessionToken")))
        query.removeAllQueryItems(QStringLiteral("sessionToken"));
    shown.setQuery(query);
    return shown.toString().toStdString();
}

class SessionProbe {
public:
    std::string handle(const std::string& argument)
    {
        Json request;
        if (std::string error = meeting::readProbeRequest("jitsi.session", argument, request); !error.empty())
            return error;
        ensure();
        const std::string op = requestText(request, "op");
        if (op == "join")
            return join(request);
        if (op == "setName") {
            session_->setName(requestText(request, "name"));
            return "";
        }
        if (op == "setSending") {
            session_->setSending(requestFlag(request, "video", true), requestFlag(request, "audio", true));
            return "";
        }
        if (op == "leave") {
            ++attempt_;
            session_->leave();
            return "";
        }
        if (op == "resolve")
            return resolve(request);
        if (op == "resolved")
            return dumpJson(resolved_);
        if (op == "status")
            return dumpJson(status());
        return "jitsi.session has no op \"" + op + "\"";
    }

private:
    void ensure()
    {
        if (session_)
            return;
        Jitsi::Callbacks callbacks;
        callbacks.onState = [this](const std::string& state, const std::string& detail) {
            if (state == "closed")
                closed_.push_back(detail);
        };
        session_ = std::make_unique<Jitsi>(std::move(callbacks), nullptr);
        home_.open([this] { session_.reset(); });
    }

    std::string join(const Json& request)
    {
        const std::uint64_t attempt = ++attempt_;
        error_.clear();
        const std::string name = requestText(request, "name");
        const bool video = requestFlag(request, "video", true);
        const bool audio = requestFlag(request, "audio", true);
        resolveLink(*home_.network, QString::fromStdString(requestText(request, "link")), QString::fromStdString(name),
                    home_.context.get(), [this, attempt, name, video, audio](const JoinInfo& info, const QString& error) {
                        if (attempt != attempt_)
                            return;
                        if (!error.isEmpty()) {
                            error_ = error.toStdString();
                            return;
                        }
                        session_->join(info, name, video, audio);
                    });
        return "";
    }

    std::string resolve(const Json& request)
    {
        const std::string link = requestText(request, "link");
        resolveLink(*home_.network, QString::fromStdString(link), QString::fromStdString(requestText(request, "name")),
                    home_.context.get(), [this, link](const JoinInfo& info, const QString& error) {
                        resolved_.push_back({{"link", link},
                                             {"error", error.toStdString()},
                                             {"host", info.host.toStdString()},
                                             {"room", info.room.toStdString()},
                                             {"conference", info.conference.toStdString()},
                                             {"domain", info.domain.toStdString()},
                                             {"muc", info.mucDomain.toStdString()},
                                             {"focus", info.focus.toStdString()},
                                             {"kontur", info.kontur},
                                             {"anonymousId", info.anonymousId.toStdString()},
                                             {"websocket", shownAddress(info.websocketUrl)}});
                    });
        return "";
    }

    Json status() const
    {
        Json participants = Json::array();
        for (const Participant& p : session_->participants())
            participants.push_back({{"endpoint", p.endpoint},
                                    {"name", p.name},
                                    {"audio", p.audio},
                                    {"video", p.video},
                                    {"share", p.share},
                                    {"talking", p.talking}});
        return {{"state", session_->state()},
                {"closed", closed_},
                {"error", error_},
                {"participants", participants},
                {"nick", session_->nick().toStdString()},
                {"jid", session_->jid().toStdString()},
                {"room", session_->roomJid().toStdString()}};
    }

    meeting::ProbeHome home_;
    std::unique_ptr<Jitsi> session_;
    std::vector<std::string> closed_;
    std::string error_;
    std::uint64_t attempt_ = 0;
    Json resolved_ = Json::array();
};

[[maybe_unused]] const bool registered = meeting::registerProbe<SessionProbe>("jitsi.session");

}  // namespace
}  // namespace kvn::jitsi
