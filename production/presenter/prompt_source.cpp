// The Teleprompter input's source: the scroll bookkeeping of its input. Its
// picture stays transparent until the script is drawn here.
#include "production/presenter/prompt_source.h"

#include "model/input_state.h"
#include "production/presenter/prompt_scroll.h"

#include <nlohmann/json.hpp>

namespace kvn::presenter {

PrompterSource::PrompterSource(const InputState& input, EngineHost* host, Prompters& prompters)
    : GenSource(input, host), prompters_(prompters), key_(input.key), rt_(prompters.promptRtFor(input.key))
{
    prompters_.syncPromptRt(key_, readPrompterParams(input));
}

PrompterSource::~PrompterSource() { stopWorker(); }

void PrompterSource::tick(double nowMs, const InputState& input)
{
    GenSource::tick(nowMs, input);
    prompters_.stopAtEnd(key_);
}

void PrompterSource::applyParams(const gen::Params&, const gen::Params& newParams)
{
    prompters_.syncPromptRt(key_, readPrompterParams(newParams));
}

bool PrompterSource::needsRedraw(const gen::Params&, double, std::int64_t, bool changed) { return changed; }

bool PrompterSource::render(QImage&, const gen::Params&, double, std::int64_t, bool) { return true; }

bool PrompterSource::isAnimated(const gen::Params&) { return false; }

std::unique_ptr<Source> makePrompterSource(const InputState& input, EngineHost* host, Prompters& prompters)
{
    return std::make_unique<PrompterSource>(input, host, prompters);
}

}  // namespace kvn::presenter
