#pragma once
// The teleprompter half of the presenter module: its source factory,
// functions, window, Add Input page, settings tab, card menu items and web
// route. GUI thread.
#include <string>

namespace kvn {
class Engine;
struct ModuleContext;
}  // namespace kvn

namespace kvn::presenter {

class Prompters;

// Once, from the presenter module's init, after the scoreboard's
// registrations; `prompters` lives as long as the program.
void registerPrompter(const ModuleContext& context, Prompters& prompters);

// Runs a Prompter function on an input and shows a refusal as a 2.5 s toast.
void runPrompterFunction(Engine& engine, const std::string& name, const std::string& key,
                         const std::string& value = {});

}  // namespace kvn::presenter
