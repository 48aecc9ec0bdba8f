#pragma once
// The routing of the meeting's participants to the Zoom inputs: what one
// input's route remembers, and the pure rules a routing pass applies (the
// picture sizes of the resolution texts, the choice of participant and
// stream kind, the status card). The pass itself is the meeting service's
// (Service::refreshInputs). Pure; any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvn::zoom {

struct Participant;

// What one Zoom input is routed to; every number 0 and every text empty
// at first.
struct InputRoute {
    std::uint32_t userId = 0;     // the participant shown, 0 for none
    std::string participantName;  // its name, empty for none
    std::string videoKind;        // "video" or "share": the current subscription's kind
    std::string videoRes;         // the current subscription's resolution text
    std::uint32_t videoStream = 0;  // 0: no picture stream
    std::uint32_t videoUser = 0;
    std::string audioMode;        // the input's audio setting as stored
    std::uint32_t audioUser = 0;  // the participant of an isolated stream, else 0
    std::uint32_t audioStream = 0;  // 0: no sound stream
    std::string cardKey;          // the status card last given to the input
    std::string autoTitle;        // the title this routing last gave the input
};

struct PictureSize {
    int width;
    int height;
};
// "90P" 160×90, "180P" 320×180, "360P" 640×360, "1080P" 1920×1080, any other 1280×720.
PictureSize resolutionSize(std::string_view text);
// A screen share always comes at this size.
inline constexpr PictureSize kShareSize{1920, 1080};

// The participant an input asks for: the first one that is not the program
// itself, or the first of that exact name; null when none.
const Participant* chooseParticipant(const std::vector<Participant>& list, const std::string& wanted);
// "share" for data "Share", or "Auto" while the participant shares; else "video".
std::string streamKind(const std::string& data, const Participant* participant);

// What a status card says: the name (empty on a service card), the text,
// and whether it is a service card (about the connection).
struct CardChoice {
    std::string name;
    std::string text;
    bool service = true;
    bool operator==(const CardChoice&) const = default;
};
// The meeting and the input as the card rules see them.
struct CardFacts {
    bool installed = false;
    std::string state;  // the session state
    bool wanted = false;
    std::string error;
    bool permitted = false;
    std::string permissionReason;
    std::string capture;
    std::string wantedName;  // the input's "participant"
    const Participant* participant = nullptr;
    std::string kind;  // "video" or "share"
};
// The first card rule that applies.
CardChoice cardFor(const CardFacts& facts);
// The card's key: "black|<stream>" with black cards, else
// "<1 service, 0 participant>|<text>|<name>".
std::string cardKey(const CardChoice& card, bool black, std::uint32_t videoStream);

}  // namespace kvn::zoom
