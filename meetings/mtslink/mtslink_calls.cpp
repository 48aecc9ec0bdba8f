#include "meetings/mtslink/mtslink_calls.h"

#include <QUrl>
#include <array>
#include <cstddef>

namespace kvn::mtslink {

namespace {

using enum Call;
using enum CallBase;

constexpr std::array<CallRow, 13> kCalls{{
    {Event, "GET", Api, "event/%1", CallBody::Rest, 20000, true},
    {GuestLogin, "POST", Api, "eventsessions/%1/guestlogin", CallBody::Rest, 20000, true},
    {JoinToken, "GET", Api, "eventsessions/%1/join-token", CallBody::Rest, 20000, true},
    {Configuration, "GET", Api, "eventsession/%1/configuration", CallBody::Rest, 20000, true},
    {Conference, "POST", Api, "eventsessions/%1/conferences", CallBody::Rest, 20000, true},
    {Sending, "PUT", Api, "eventsessions/%1/conferences/%2", CallBody::Rest, 20000, true},
    {Conferences, "GET", Api, "eventsessions/%1/conferences", CallBody::Rest, 20000, true},
    {ScreenSharings, "GET", Api, "eventsessions/%1/screensharings", CallBody::Rest, 20000, true},
    {Pin, "POST", Media, "/rtc/peer/%1/pin", CallBody::Rest, 20000, true},
    {MediaJoin, "POST", Media, "/rtc/room/%1/join", CallBody::Sdp, 20000, true},
    {Player, "POST", Media, "/rtc/room/%1/stream/%2/player", CallBody::Sdp, 20000, true},
    {Close, "POST", Media, "/rtc/peer/%1/close", CallBody::Json, 5000, false},
    {Goodbye, "DELETE", Api, "conferences/%1", CallBody::Rest, 5000, true},
}};

constexpr bool inOrder()
{
    for (size_t i = 0; i < kCalls.size(); ++i)
        if (static_cast<size_t>(kCalls[i].call) != i)
            return false;
    return true;
}
static_assert(inOrder(), "one row per call, in the enum's order");

}  // namespace

const CallRow& callRow(Call call) { return kCalls[static_cast<size_t>(call)]; }

QString callPath(const CallRow& row, const std::string& first, const std::string& second)
{
    QString path;
    for (const char* at = row.path; *at; ++at) {
        if (at[0] == '%' && (at[1] == '1' || at[1] == '2')) {
            path += QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(at[1] == '1' ? first : second)));
            ++at;
        } else {
            path += QLatin1Char(*at);
        }
    }
    return path;
}

}  // namespace kvn::mtslink
