#pragma once
// The Zoom named functions: join and leave the meeting, mute the program's
// own audio in it, choose a Zoom input's participant, open the Zoom
// Manager. GUI thread.
#include <string>
#include <vector>

namespace kvn {
struct FunctionCall;
struct FunctionRegistration;
}  // namespace kvn

namespace kvn::zoom {

// The registrations of the six functions.
std::vector<FunctionRegistration> zoomFunctions();
// The Zoom input a call names ("Input": number, key or title), else the
// first Zoom input; throws ApiError "No Zoom input" when there is none.
std::string zoomInput(const FunctionCall& call);
// "MeetingID,Password" into the stored set-up of the call's input, then
// joined; throws ApiError for a number of other than 9 to 11 digits.
void joinByValue(const FunctionCall& call);

}  // namespace kvn::zoom
