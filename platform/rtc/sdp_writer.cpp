// Writing a Description as SDP text. Transport attributes are written per
// section, as browsers write them; candidates go where they were put (the
// peer connection puts its own in the BUNDLE's first section). A section
// without payload types, or marked removed, is written with port 0, and so
// is a bundle-only one (with its a=bundle-only).
#include "platform/rtc/description.h"

#include <string>

namespace kvn::rtc {
namespace {

// ActPass breaks out of the switch to share the final return, so a value outside the enum also
// yields "actpass" and every path returns a string.
const char* roleName(Description::Role role)
{
    switch (role) {
    case Description::Role::Active:
        return "active";
    case Description::Role::Passive:
        return "passive";
    case Description::Role::ActPass:
        break;
    }
    return "actpass";
}

// Joins the payload types with single spaces, so 96 and 97 give "96 97". The separator depends on
// whether anything has been written yet. No payload types give an empty string, which
// Media::description() has to replace.
std::string formatsOf(const Description::Media& media)
{
    std::string out;
    for (int payloadType : media.payloadTypes())
        out += (out.empty() ? "" : " ") + std::to_string(payloadType);
    return out;
}

std::string formatsOf(const Description::Application& application)
{
    std::string out;
    for (const std::string& format : application.formats())
        out += (out.empty() ? "" : " ") + format;
    return out;
}

// Collects the SDP text line by line; every line goes through line(), which adds the ending. eol_
// is only a view, so the caller's string must outlive the writer.
class Writer {
public:
    explicit Writer(std::string_view eol) : eol_(eol) {}
    void line(const std::string& text)
    {
        out_ += text;
        out_ += eol_;
    }
    // Moves the buffer out, so this has to be the last call on a writer.
    std::string take() { return std::move(out_); }

    // Writes only what the entry itself holds. Values kept at session level are written by
    // generateSdp() and are not repeated or merged here.
    void transport(const Description::Entry& entry)
    {
        if (entry.iceUfrag())
            line("a=ice-ufrag:" + *entry.iceUfrag());
        if (entry.icePwd())
            line("a=ice-pwd:" + *entry.icePwd());
        if (!entry.iceOptions().empty()) {
            std::string options;
            for (const std::string& option : entry.iceOptions())
                options += (options.empty() ? "" : " ") + option;
            line("a=ice-options:" + options);
        }
        for (const CertificateFingerprint& print : entry.fingerprints())
            line(std::string("a=fingerprint:") + CertificateFingerprint::algorithmName(print.algorithm) + ' ' +
                 print.value);
        if (entry.setup())
            line(std::string("a=setup:") + roleName(*entry.setup()));
    }

    void common(const Description::Entry& entry)
    {
        // An id 3 limited to sending gives "a=extmap:3/sendonly <uri>"; an Unknown direction
        // leaves out the slash part. The map is dereferenced unchecked, which relies on extIds()
        // listing only ids that extMap() finds.
        for (int id : entry.extIds()) {
            const auto* map = entry.extMap(id);
            std::string text = "a=extmap:" + std::to_string(id);
            if (map->direction != Description::Direction::Unknown)
                text += std::string("/") + Description::directionName(map->direction);
            text += ' ' + map->uri;
            if (!map->attributes.empty())
                text += ' ' + map->attributes;
            line(text);
        }
        if (entry.direction() != Description::Direction::Unknown)
            line(std::string("a=") + Description::directionName(entry.direction()));
        if (entry.rtcpMux())
            line("a=rtcp-mux");
    }

    void candidates(const Description::Entry& entry)
    {
        // The candidate converts to a string by itself. line() adds nothing but the ending, so
        // that string must already be the complete attribute line.
        for (const Candidate& candidate : entry.candidates())
            line(candidate);
        if (entry.endOfCandidates())
            line("a=end-of-candidates");
    }

    void section(const Description::Media& media)
    {
        const bool off = media.isRejected();
        line("m=" + media.description());
        line("c=IN IP4 0.0.0.0");
        // A rejected section still gets its m= line, because offer and answer match sections by
        // position and dropping one would shift those after it. Nothing follows the mid.
        if (off) {
            line("a=mid:" + media.mid());
            return;
        }
        // A negative bit rate means none is set, while 0 is written as "b=AS:0". SDP wants b=
        // ahead of the section's a= lines, so this stays above the mid.
        if (media.bitrate() >= 0)
            line("b=AS:" + std::to_string(media.bitrate()));
        line("a=mid:" + media.mid());
        if (media.isBundleOnly())
            line("a=bundle-only");
        transport(media);
        common(media);
        for (int payloadType : media.payloadTypes()) {
            const auto* map = media.rtpMap(payloadType);
            // A payload type without a map stays listed on the m= line and merely gets no
            // attributes of its own.
            if (!map)
                continue;
            const std::string pt = std::to_string(payloadType);
            // Builds name, clock rate and parameters in that order: payload type 111 with "opus",
            // 48000 and "2" becomes "a=rtpmap:111 opus/48000/2". A clock rate of 0 or empty
            // parameters drop out together with their slash.
            std::string rtpmap = "a=rtpmap:" + pt + ' ' + map->format;
            if (map->clockRate > 0)
                rtpmap += '/' + std::to_string(map->clockRate);
            if (!map->encParams.empty())
                rtpmap += '/' + map->encParams;
            line(rtpmap);
            for (const std::string& feedback : map->rtcpFbs)
                line("a=rtcp-fb:" + pt + ' ' + feedback);
            for (const std::string& fmtp : map->fmtps)
                line("a=fmtp:" + pt + ' ' + fmtp);
        }
        for (const std::string& attribute : media.attributes())
            line("a=" + attribute);
        for (const auto& ssrc : media.ssrcEntries()) {
            const std::string prefix = "a=ssrc:" + std::to_string(ssrc.ssrc) + ' ';
            if (ssrc.cname)
                line(prefix + "cname:" + *ssrc.cname);
            // The track id is optional: the line ends after the stream's msid when there is none.
            if (ssrc.msid)
                line(prefix + "msid:" + *ssrc.msid + (ssrc.trackId ? ' ' + *ssrc.trackId : std::string()));
            for (const std::string& other : ssrc.others)
                line(prefix + other);
            // A source with no attributes gets a bare line, otherwise its number would vanish from
            // the text.
            if (!ssrc.cname && !ssrc.msid && ssrc.others.empty())
                line("a=ssrc:" + std::to_string(ssrc.ssrc));
        }
        candidates(media);
    }

    void section(const Description::Application& application)
    {
        const bool off = application.isRejected();
        line("m=" + application.description());
        line("c=IN IP4 0.0.0.0");
        line("a=mid:" + application.mid());
        // The mid is already out, so a rejected application section has the same three lines as a
        // rejected media section.
        if (off)
            return;
        if (application.isBundleOnly())
            line("a=bundle-only");
        transport(application);
        common(application);
        for (const std::string& attribute : application.attributes())
            line("a=" + attribute);
        if (application.sctpPort())
            line("a=sctp-port:" + std::to_string(*application.sctpPort()));
        if (application.maxMessageSize())
            line("a=max-message-size:" + std::to_string(*application.maxMessageSize()));
        candidates(application);
    }

private:
    std::string_view eol_;
    std::string out_;
};

}  // namespace

// Gives the m= line without its "m=", which section() adds. Port 9 is the placeholder used with
// ICE, where the real addresses come from candidates. An m= line needs at least one format, hence
// the "0" when there are no payload types.
std::string Description::Media::description() const
{
    const std::string formats = formatsOf(*this);
    return type_ + (isRejected() || isBundleOnly() ? " 0 " : " 9 ") + protocol_ + ' ' + (formats.empty() ? "0" : formats);
}

std::string Description::Application::description() const
{
    return type_ + (isRejected() || isBundleOnly() ? " 0 " : " 9 ") + protocol_ + ' ' + formatsOf(*this);
}

std::string Description::generateSdp(std::string_view eol) const
{
    // The v, o, s and t lines must come first and in this order, followed by the session
    // attributes and then the sections.
    Writer w(eol);
    w.line("v=0");
    w.line("o=- " + (sessionId_.empty() ? std::string("0") : sessionId_) + ' ' + std::to_string(sessionVersion_) +
           " IN IP4 127.0.0.1");
    w.line("s=-");
    w.line("t=0 0");
    if (iceLite_)
        w.line("a=ice-lite");
    // Keeps the order of bundleMids_ but lists only mids that an unrejected entry carries: with 0,
    // 1 and 2 bundled and 1 rejected, the line is "a=group:BUNDLE 0 2". The break keeps a mid from
    // being listed twice if two entries share it. With nothing left, no group line is written.
    std::string group;
    for (const std::string& mid : bundleMids_) {
        for (const auto& entry : entries_) {
            const bool match = std::visit([&](const auto& e) { return e.mid() == mid && !e.isRejected(); }, entry);
            if (match) {
                group += ' ' + mid;
                break;
            }
        }
    }
    if (!group.empty())
        w.line("a=group:BUNDLE" + group);
    if (iceUfrag_)
        w.line("a=ice-ufrag:" + *iceUfrag_);
    if (icePwd_)
        w.line("a=ice-pwd:" + *icePwd_);
    if (!iceOptions_.empty()) {
        std::string options;
        for (const std::string& option : iceOptions_)
            options += (options.empty() ? "" : " ") + option;
        w.line("a=ice-options:" + options);
    }
    for (const CertificateFingerprint& print : fingerprints_)
        w.line(std::string("a=fingerprint:") + CertificateFingerprint::algorithmName(print.algorithm) + ' ' +
               print.value);
    for (const std::string& attribute : attributes_)
        w.line("a=" + attribute);
    // The entry's actual type picks the section() overload. Sections come out in the order of
    // entries_, which is what gives each its position.
    for (const auto& entry : entries_)
        std::visit([&](const auto& e) { w.section(e); }, entry);
    return w.take();
}

}  // namespace kvn::rtc
