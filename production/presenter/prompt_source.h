#pragma once
// The Teleprompter input's source: keeps the input's PromptRt in line with
// its parameters (on creation and on every change) and pauses the scroll at
// the end of the script, checked on every engine tick. GUI thread, except
// the worker's hooks.
#include "sources/generated/gen_source.h"

#include <memory>
#include <string>

namespace kvn {
class EngineHost;
struct InputState;
class Source;
}  // namespace kvn

namespace kvn::presenter {

class Prompters;
struct PromptRt;

class PrompterSource : public gen::GenSource {
public:
    // `prompters` outlives the source.
    PrompterSource(const InputState& input, EngineHost* host, Prompters& prompters);
    ~PrompterSource() override;

    void tick(double nowMs, const InputState& input) override;

protected:
    bool needsRedraw(const gen::Params& params, double t, std::int64_t frameIndex, bool changed) override;
    bool render(QImage& picture, const gen::Params& params, double t, std::int64_t frameIndex, bool changed) override;
    bool isAnimated(const gen::Params& params) override;
    void applyParams(const gen::Params& oldParams, const gen::Params& newParams) override;

private:
    Prompters& prompters_;
    std::string key_;
    std::shared_ptr<PromptRt> rt_;
};

std::unique_ptr<Source> makePrompterSource(const InputState& input, EngineHost* host, Prompters& prompters);

}  // namespace kvn::presenter
