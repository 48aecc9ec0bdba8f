/*
 * Turns calls of the named functions into actions on the Zoom meeting and on the inputs' stored
 * set-ups. zoomFunctions gives the table that the module's init adds to the catalogue. A join or a
 * participant choice first goes through zoomInput to find the input it acts on, while muting and
 * leaving read nothing from the call. What the checks here refuse leaves as an ApiError before a
 * set-up is saved.
 */
#include "meetings/zoom/zoom_functions.h"

#include "engine/function_context.h"
#include "meetings/zoom/meeting_setup.h"
#include "meetings/zoom/zoom_service.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/main/notices.h"

#include <algorithm>
#include <cctype>

namespace kvn::zoom {

namespace {

constexpr std::size_t kFewestDigits = 9;
constexpr std::size_t kMostDigits = 11;

const FunctionParams kOnInputWithValue{FunctionParam::Input, FunctionParam::Value};

}  // namespace

std::string zoomInput(const FunctionCall& call)
{
    const InputState* named = Store::instance().findInput(call.param("Input"));
    if (named && named->type == "Zoom")
        return named->key;
    const std::vector<std::string> keys = zoomInputKeys();
    if (keys.empty())
        throw ApiError("No Zoom input");
    return keys.front();  // also when the named input is of another kind
}

void joinByValue(const FunctionCall& call)
{
    const std::string key = zoomInput(call);
    const std::string value = call.value();
    // Only the first comma splits, so a password may itself hold commas: "123 456 7890,a,b" gives
    // the number 1234567890 and the password "a,b". Without a comma the password is empty.
    const std::size_t comma = value.find(',');
    const std::string meetingPart = comma == std::string::npos ? value : value.substr(0, comma);
    const std::string password = comma == std::string::npos ? std::string() : value.substr(comma + 1);
    std::string number;
    std::copy_if(meetingPart.begin(), meetingPart.end(), std::back_inserter(number),
                 [](char c) { return c >= '0' && c <= '9'; });
    // The digits are counted after spaces and dashes are dropped, so "123-456-789" passes with 9.
    // A refused value leaves the stored set-up as it was.
    if (number.size() < kFewestDigits || number.size() > kMostDigits)
        throw ApiError("Value must be MeetingID,Password (a 9 to 11 digit meeting number)");
    // Starting from the stored set-up keeps the fields the call doesn't give. The type must be set
    // too: with "Host" left in it, fetchAuth would take hostId and not this number.
    MeetingSetup setup = setupForInput(key);
    setup.type = "Join";
    setup.id = number;
    setup.password = password;
    saveSetup(setup, true);
}

// The four names the built-in table lists keep its (empty) help; the
// module's own two bring theirs.
std::vector<FunctionRegistration> zoomFunctions()
{
    return {
        {.name = "ZoomJoinMeeting",
         .category = "Input",
         .params = kOnInputWithValue,
         .run = [](FunctionContext& c) { joinByValue(c.call); }},
        {.name = "ZoomMuteSelf",
         .category = "Input",
         .run = [](FunctionContext&) { setSelfMute(true); }},
        {.name = "ZoomUnMuteSelf",
         .category = "Input",
         .run = [](FunctionContext&) { setSelfMute(false); }},
        {.name = "ZoomSelectParticipantByName",
         .category = "Input",
         .params = kOnInputWithValue,
         .run = [](FunctionContext& c) { setParticipant(zoomInput(c.call), c.call.value()); }},
        {.name = "ZoomLeaveMeeting",
         .category = "Input",
         .help = "Leave the Zoom meeting of the Zoom inputs.",
         .run = [](FunctionContext&) { leaveMeeting(); }},
        {.name = "ZoomManagerShowHide",
         .category = "General",
         .help = "Show or hide the Zoom Manager.",
         .run = [](FunctionContext&) { openOrNotice("zoomManager", QStringLiteral("Zoom Manager")); }},
    };
}

}  // namespace kvn::zoom
