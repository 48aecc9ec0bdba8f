/*
 * Turns what the user typed and what the settings hold into hosts, ports and URLs that a call can
 * dial. isCallId picks the route: digits go through the relay, whose base comes from relayUrlOf,
 * and other text is taken apart by directTarget. Unusable input comes back as an empty string or
 * an empty DirectTarget instead of an exception, so callers test for emptiness. Nothing is
 * remembered between calls.
 */
#include "meetings/call/call_targets.h"

#include "model/call_passwords.h"
#include "model/control_settings.h"
#include "model/input_state.h"
#include "model/store.h"
#include "model/text.h"
#include "platform/rtc/description.h"

#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>
#include <cctype>
#include <cstdio>
#include <variant>

namespace kvn::call {

namespace {

// Shared by directTarget and keepDialledCandidates, so an address without a port is dialled and
// later matched with the same number.
constexpr int kDefaultCallPort = 8089;

}  // namespace

std::string relayUrlOf(const WebSettings& web)
{
    if (!web.callCloud)
        return {};
    QString url = QString::fromStdString(web.callServer).trimmed();
    // A default-constructed WebSettings supplies the fallback, which keeps the default endpoint in
    // the struct alone. Trimming came first, so a text of spaces counts as empty too.
    if (url.isEmpty())
        url = QString::fromStdString(WebSettings{}.callServer);
    // A loop, not a single test: "host//" must lose both slashes.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url.toStdString();
}

std::string relayUrl() { return relayUrlOf(Store::instance().settings.web); }

bool callsOut(const InputState& input)
{
    return input.type == "VideoCall" && input.source.call && input.source.call->tab == "Connect to Call";
}

bool hostsCalls(const InputState& input) { return hostsGuestCalls(input); }

std::string connectTarget(const InputState& input)
{
    // iceAnswer compares this text as a whole to notice that the ID or the password was edited
    // while the relay was being asked.
    return input.source.call ? input.source.call->connectId + "\n" + input.source.call->connectPassword : "\n";
}

bool isCallId(const std::string& connectId)
{
    // The loop below would accept an empty text, as it finds no wrong character in it.
    if (connectId.empty())
        return false;
    for (const char c : connectId)
        if (c < '0' || c > '9')
            return false;
    return true;
}

DirectTarget directTarget(const CallSource& call)
{
    QString text = QString::fromStdString(call.connectId).trimmed();
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    const QUrl url(text, QUrl::TolerantMode);
    QString host = url.host(QUrl::FullyDecoded);
    if (!url.isValid() || host.isEmpty())
        return {};
    // QUrl gives an IPv6 host without brackets. They must be back before the port is appended, or
    // the port would read as one more group: "::1" with port 9000 becomes "[::1]:9000".
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    DirectTarget target;
    target.host = url.host(QUrl::FullyDecoded).toStdString();
    target.port = url.port(kDefaultCallPort);
    // The port is written out even when it is the default, so "box" and "box:8089" give the same
    // hostPort and share one pinned certificate.
    target.hostPort = (host + QLatin1Char(':') + QString::number(target.port)).toStdString();
    const QUrlQuery query(url);
    target.password = !call.connectPassword.empty()
                          ? call.connectPassword
                          : query.queryItemValue(QStringLiteral("pw"), QUrl::FullyDecoded).toStdString();
    target.fingerprint =
        normalisedFingerprint(query.queryItemValue(QStringLiteral("fp"), QUrl::FullyDecoded).toStdString());
    target.url = "https://" + target.hostPort + "/call/join";
    return target;
}

std::string normalisedFingerprint(std::string_view text)
{
    std::string digits;
    std::string lowered = lower(trimmed(text));
    // A view into `lowered`, which must therefore stay alive and unchanged until the loop ends.
    // Lower-casing first lets "SHA-256:" match the prefixes as well.
    std::string_view rest = lowered;
    for (const std::string_view prefix : {"sha-256:", "sha256:"})
        if (rest.starts_with(prefix))
            rest.remove_prefix(prefix.size());
    for (const char c : rest) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (c != ':')
            return {};
    }
    // Colons were dropped wherever they stood, so the length is what rejects short input: "AA:BB"
    // leaves "aabb", 4 digits, and gives an empty result.
    return digits.size() == 64 ? digits : std::string();
}

std::string keepDialledCandidates(const std::string& sdp, const std::string& url)
{
    const QUrl dialled(QString::fromStdString(url));
    const std::string host = dialled.host().toStdString();
    const int port = dialled.port(kDefaultCallPort);
    try {
        rtc::Description description(sdp);
        for (int i = 0; i < description.mediaCount(); ++i) {
            // media(i) yields a variant of pointers; the visitor turns whichever one it holds into
            // the common Entry base.
            rtc::Description::Entry& entry =
                *std::visit([](auto* e) -> rtc::Description::Entry* { return e; }, description.media(i));
            std::vector<rtc::Candidate> candidates = entry.candidates();
            entry.clearCandidates();
            // Matching is by text and port, without a name lookup. The list was taken out and
            // cleared first, so only the matches return.
            for (rtc::Candidate& candidate : candidates)
                if (candidate.address() == host && candidate.port() == port)
                    entry.addCandidate(std::move(candidate));
        }
        return description.generateSdp();
    } catch (const std::invalid_argument&) {
        return sdp;  // the session's own reading says why
    }
}

std::string makeCallToken()
{
    std::string token;
    for (int part = 0; part < 4; ++part) {
        // 64 bits make 16 digits, plus the terminator. The zero padding keeps a small value such
        // as 0x1f at full width, so four rounds give 64 characters.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx",
                      static_cast<unsigned long long>(QRandomGenerator::system()->generate64()));
        token += hex;
    }
    return token;
}

}  // namespace kvn::call
