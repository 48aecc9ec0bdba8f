#pragma once
// Genlock: the production renders on the engine's internal clock, or on
// the pictures of one live capture input (the pacing itself is the
// engine's). The choice belongs to the show (its ext member "genlock", the
// input key, "" for the internal clock), goes with the preset, is applied
// again after start-up and every preset load, and falls back to the
// internal clock at once when its input goes. Chosen by "SetGenlockInput",
// the input menu items and the DeckLink page's Render clock box; its state
// reported on that page and in the status line. GUI thread.
#include "model/function_registry.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

class Engine;
class InputMenuRegistry;
struct InputState;

namespace decklink {

// Where inputs are offered for genlock; each has its own list of types.
enum class GenlockOffer { Function, InputMenu, RenderClock };
bool offeredForGenlock(GenlockOffer where, std::string_view type);

enum class GenlockState { Off, NotUsed, Locked, Waiting };
GenlockState genlockState(Engine& engine);
// The state as the DeckLink page's genlock line shows it (HTML).
QString genlockPageText(Engine& engine);
// The GENLOCK segment of the status line (HTML); empty while off.
QString genlockStatusSegment(Engine& engine);
// "<number> <title>" of the genlock input; empty for the internal clock or a missing input.
QString genlockInputText(Engine& engine);

// The choice: an equal key does nothing; another goes to the engine and into the show (structural).
void setGenlock(Engine& engine, const std::string& key);
// The show's stored choice applied (an input that is not there, or a
// member that is not a text, gives the internal clock); the member stays.
void restoreGenlock(Engine& engine);
// After every change of the store: a genlock input that went gives the internal clock.
void releaseMissingGenlock(Engine& engine);
// The input's menu holds the two genlock entries: it can pace the output,
// or it does.
bool genlockMenuShown(Engine& engine, const InputState& input);

// "SetGenlockInput" (group "Output").
std::vector<FunctionRegistration> genlockFunctionRegistrations();
// "Genlock Output to This Input" and "Release Genlock (Internal Clock)".
void addGenlockMenuItems(InputMenuRegistry& menus, Engine& engine);

}  // namespace decklink
}  // namespace kvn
