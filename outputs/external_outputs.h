#pragma once
// The External output: each of External 1-4 hands the programme to an
// external renderer, the program's virtual camera of its number, and/or a
// local MPEG-TS feed over UDP to 127.0.0.1:5000+n. The stop undoes what the
// start recorded. GUI thread; a start that fails throws kvn::ApiError.
#include "outputs/output_family.h"
#include "outputs/output_sessions.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn {

struct FunctionCall;

// Runs a named function (the virtual cameras'); false with the error text.
using FunctionRunner = std::function<bool(const FunctionCall& call, std::string* error)>;

class ExternalOutputs final : public OutputFamily {
public:
    // `run` starts and stops the virtual cameras (unset: none is available).
    ExternalOutputs(const SessionFamilyParts& parts, FunctionRunner run);

    // Renderers, virtual cameras and MPEG-TS feeds as each External output's
    // settings ask; nothing while the External output runs.
    void start();
    void stop();
    // Stops and forgets the renderers the External output started.
    void stopRenderers();
    // The External output has been started (also with nothing to play).
    bool on() const { return on_; }

    std::string name() const override { return "externalOutputs"; }
    std::vector<OutputKind> kinds() const override { return {OutputKind::External}; }
    // `external`.
    void writeStatus(OutputsStatus& status) const override;

private:
    bool runFunction(const std::string& name, int value, std::string* error) const;

    SessionFamilyParts parts_;
    FunctionRunner run_;
    bool on_ = false;
    std::vector<int> renderers_;  // External outputs handed to a renderer
    std::vector<int> cameras_;    // virtual cameras (0 the first) the start turned on
};

}  // namespace kvn
