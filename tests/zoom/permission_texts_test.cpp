// The status line and the permission texts, by state, reason and capture mode.
#include "meetings/zoom/permission_texts.h"

#include "meetings/zoom/zoom_service.h"

#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

// Checks which fact wins when several hold. The text depends on the state, the error, the
// permission, the capture mode and a pending login together.
TEST(ZoomStatusText, OneLineForEachState)
{
    const auto status = [](const char* state, bool installed, bool permitted, const char* error,
                           const char* reason = "") {
        ServiceStatus s;
        s.state = state;
        s.installed = installed;
        s.permitted = permitted;
        s.error = error;
        s.permissionReason = reason;
        return s;
    };
    // A missing plug-in outranks "connected", but a failure outranks the missing plug-in. Once
    // connected without permission, the reason is appended in the words of the capture mode. A
    // pending login replaces "Connecting…". The error of an idle service stands bare, while a
    // failed one gets "Error: " in front.
    const struct {
        ServiceStatus status;
        const char* capture;
        bool loginBusy;
        const char* text;
    } cases[] = {
        {status("connected", false, true, ""), "Recording", false, "Zoom Plugin for Kavren is not installed"},
        {status("connected", true, true, ""), "Recording", false, "Connected"},
        {status("connected", true, false, "", "denied"), "Streaming", false,
         "Connected · The host denied live streaming (Zoom Manager ▸ Request Permission)"},
        {status("connected", true, false, "", "asked"), "Recording", false,
         "Connected · Waiting for the host to allow recording in Zoom"},
        {status("joining", true, false, ""), "Recording", false, "Connecting…"},
        {status("joining", true, false, ""), "Recording", true, "Log in to Zoom in your browser and allow Kavren…"},
        {status("reconnecting", true, false, "lost"), "Recording", false, "Reconnecting…"},
        {status("failed", true, false, "Add a Zoom input first"), "Recording", false, "Error: Add a Zoom input first"},
        // Without a plug-in, a refused Connect still says why.
        {status("failed", false, false, "Add a Zoom input first"), "Recording", false, "Error: Add a Zoom input first"},
        {status("idle", true, false, "Disconnected"), "Recording", false, "Disconnected"},
        {status("idle", true, false, ""), "Recording", false, "Not connected"},
        {status("ended", true, false, ""), "Recording", false, "Not connected"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusText(c.status, c.capture, c.loginBusy), c.text) << c.status.state;
}

// The capture mode picks the wording, and the reason picks the message. An empty reason reads the
// same as "asked": waiting for the host.
TEST(ZoomStatusText, PermissionLinesAndHelpByReasonAndCapture)
{
    EXPECT_EQ(permissionStatusText("disabled", "Streaming"), "Live streaming is off in Zoom: see the Zoom Manager");
    EXPECT_EQ(permissionStatusText("disabled", "Recording"), "Local recording is off in Zoom: see the Zoom Manager");
    EXPECT_EQ(permissionStatusText("denied", "Recording"),
              "The host denied recording (Zoom Manager ▸ Request Permission)");
    // In these rows the closing hint goes with recording and never with streaming, whatever the
    // reason is.
    const struct {
        const char* reason;
        const char* capture;
        const char* starts;
        bool login;  // ends with the host's-account hint
    } help[] = {
        {"disabled", "Streaming", "<b>Zoom does not allow live streaming in this meeting.</b>", false},
        {"disabled", "Recording", "<b>Zoom does not let Kavren ask for recording in this meeting.</b>", true},
        {"denied", "Streaming", "<b>The host denied the live streaming permission.</b>", false},
        {"denied", "Recording", "<b>The host denied the recording permission.</b>", true},
        {"asked", "Recording", "<b>Waiting for the host.</b>", true},
        {"", "Streaming", "<b>Waiting for the host.</b>", false},
    };
    for (const auto& h : help) {
        const std::string text = permissionHelpHtml(h.reason, h.capture);
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(text.rfind(h.starts, 0), 0u) << h.reason << " " << h.capture;
        // Compared with `login` and not just expected, so a hint that turns up under streaming
        // fails as well.
        EXPECT_EQ(text.ends_with("already allowed to record."), h.login) << h.reason << " " << h.capture;
    }
    // The prefixes say nothing about the instructions further down, so one phrase of the text is
    // checked for each capture mode.
    EXPECT_NE(permissionHelpHtml("denied", "Streaming").find("Allow to Livestream"), std::string::npos);
    // The host name comes from the constant, so the check follows it if it changes.
    EXPECT_NE(permissionHelpHtml("asked", "Recording").find(std::string(kZoomHost) + " ▸ Settings ▸ Recording"),
              std::string::npos);
}

}  // namespace
}  // namespace kvn::zoom
