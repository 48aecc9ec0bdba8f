/*
 * Decides from an input's role and call settings whether guests can join it, and uses that in one
 * pass that changes the show in place.
 */
#include "model/call_passwords.h"

#include "model/input_defaults.h"
#include "model/input_kinds.h"
#include "model/input_select_rules.h"
#include "model/production_state.h"

namespace kvn {

bool hostsGuestCalls(const InputState& input)
{
    // An input with no call settings yet counts as hosting; only the "Connect to Call" tab rules a
    // Call input out.
    return inputKind(input.type).role == InputRole::Call && !(input.source.call && input.source.call->tab == "Connect to Call");
}

int giveCallPasswords(ProductionState& show, const std::string& because)
{
    int given = 0;
    for (InputState& input : show.inputs) {
        if (!hostsGuestCalls(input) || (input.source.call && !input.source.call->password.empty()))
            continue;
        // Hosting inputs may lack call settings, and the password is written into them; settings
        // already there keep their other values.
        if (!input.source.call)
            input.source.call = callDefaults();
        input.source.call->password = newCallPassword();
        input.source.call->passwordGiven = because;
        ++given;
    }
    return given;
}

}  // namespace kvn
