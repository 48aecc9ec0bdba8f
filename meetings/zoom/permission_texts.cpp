/*
 * Builds the operator's texts from three inputs: the service's state, the reason the media
 * permission is missing, and the capture mode. The status line asks for the one-line permission
 * text when the meeting is connected but not permitted, while the rich help text is built apart
 * from the same reason and mode. Both compare exact words and fall back to "waiting" for a reason
 * they do not know. Nothing is kept between calls.
 */
#include "meetings/zoom/permission_texts.h"

#include "meetings/zoom/zoom_service.h"

namespace kvn::zoom {

namespace {

// The one place that reads the capture mode: exactly "Streaming", capital included, gives the live
// streaming texts, and any other word, an empty one too, gives those for recording.
bool streaming(const std::string& capture) { return capture == "Streaming"; }

std::string host() { return std::string(kZoomHost); }

// A fragment without a full stop, with its own bold tags closed, so callers can set it after "at"
// or a colon and end the sentence themselves.
std::string autoApprove()
{
    return "<b>" + host() +
           " ▸ Settings ▸ Recording ▸ Record to computer files ▸ Who can request host permission to record? ▸ "
           "External meeting participants ▸ Auto approve their permission requests</b> (Kavren joins as a guest; "
           "tick it under Internal meeting participants too when Kavren is logged in with the host's account)";
}

// Opens with a line break because it is appended straight after a finished sentence; only the
// recording texts carry it.
const std::string kLogin =
    "<br>Or log in to Zoom in Kavren with the <b>host's</b> account (Zoom Setup ▸ Log In): Kavren then joins the "
    "host's meetings already allowed to record.";

std::string allowButton(const std::string& capture) { return streaming(capture) ? "Allow to Livestream" : "Allow Record"; }

}  // namespace

std::string statusText(const ServiceStatus& s, const std::string& capture, bool loginBusy)
{
    // A refused join says why, whether a plug-in is installed or not: the
    // operator's Connect is answered in the window that has the button.
    if (s.state == "failed")
        return "Error: " + s.error;
    // Tested before the live states, so a state of "connected" still reads as not installed while
    // the installed flag is false.
    if (!s.installed)
        return "Zoom Plugin for Kavren is not installed";
    // The reason counts only while permission is missing: "denied" with "Streaming" gives
    // "Connected · The host denied live streaming (Zoom Manager ▸ Request Permission)".
    if (s.state == "connected")
        return s.permitted ? "Connected" : "Connected · " + permissionStatusText(s.permissionReason, capture);
    if (s.state == "joining")
        return loginBusy ? "Log in to Zoom in your browser and allow Kavren…" : "Connecting…";
    if (s.state == "reconnecting")
        return "Reconnecting…";
    return s.error.empty() ? "Not connected" : s.error;
}

std::string permissionStatusText(const std::string& reason, const std::string& capture)
{
    const std::string permission = streaming(capture) ? "live streaming" : "recording";
    if (reason == "denied")
        return "The host denied " + permission + " (Zoom Manager ▸ Request Permission)";
    if (reason == "disabled")
        return streaming(capture) ? "Live streaming is off in Zoom: see the Zoom Manager"
                                  : "Local recording is off in Zoom: see the Zoom Manager";
    // Any other reason, an empty one too, ends here, as it does in the help text.
    return "Waiting for the host to allow " + permission + " in Zoom";
}

std::string permissionHelpHtml(const std::string& reason, const std::string& capture)
{
    const bool live = streaming(capture);
    // Must stand before the plain "disabled" test, which would also match and send a streaming
    // host to the recording settings.
    if (reason == "disabled" && live)
        return "<b>Zoom does not allow live streaming in this meeting.</b> On " + host() +
               ", signed in as the host: <b>Settings ▸ Meeting ▸ Allow livestreaming of meetings</b> on, with "
               "<b>Custom Live Streaming Service</b>. Then press <b>Request Permission</b>, or use Capture Mode "
               "<b>Recording</b>.";
    if (reason == "disabled")
        return "<b>Zoom does not let Kavren ask for recording in this meeting.</b> On " + host() +
               ", signed in as the host: <b>Settings ▸ Recording ▸ Record to computer files</b> on, and under "
               "<b>Who can request host permission to record?</b> tick <b>External meeting participants</b> — "
               "with <b>Auto approve their permission requests</b> nobody has to click anything. Grey switches "
               "are locked by the account admin (<b>Account Settings ▸ Recording</b>). <b>Automatic "
               "recording</b> must be off. Then press <b>Request Permission</b>, or use Capture Mode "
               "<b>Streaming</b> (Zoom Setup)." +
               kLogin;
    if (reason == "denied") {
        std::string text = "<b>The host denied the " +
                           std::string(live ? "live streaming permission" : "recording permission") +
                           ".</b> The host allows it in Zoom: <b>Participants ▸ Kavren ▸ More ▸ " +
                           allowButton(capture) + "</b>, or press <b>Request Permission</b> to ask again.";
        // Auto approval is a recording setting, so a streaming host is not sent to look for it.
        if (!live)
            text += " If the host never saw a question, Zoom answered by itself: allow requests (and switch on "
                    "auto approval) at " +
                    autoApprove() + "." + kLogin;
        return text;
    }
    std::string text = "<b>Waiting for the host.</b> Kavren asked by itself: the host's Zoom shows <i>“Kavren is "
                       "requesting " +
                       std::string(live ? "permission to livestream" : "permission to record locally") +
                       "”</i> — the host clicks <b>Allow</b> (or <b>Participants ▸ Kavren ▸ More ▸ " +
                       allowButton(capture) + "</b>). Without an answer Kavren asks again.";
    if (!live)
        text += "<br>No clicking at all: " + autoApprove() + "." + kLogin;
    return text;
}

}  // namespace kvn::zoom
