// Looking inputs up in a frame's snapshot, and the text of a view.
#include "render/render_plan.h"

#include "model/input_reference.h"

namespace kvn {

const InputState* FrameState::find(std::string_view text) const
{
    // Nearly every lookup is by key: the index answers those without a walk.
    if (keyDecidesReference(text))
        if (const auto it = indexByKey.find(std::string(text)); it != indexByKey.end())
            if (it->second >= 0 && std::size_t(it->second) < inputs.size())
                return &inputs[std::size_t(it->second)];
    const int at = findInputReference(inputs, text);
    return at < 0 ? nullptr : &inputs[std::size_t(at)];
}

std::string ViewKind::text() const
{
    return std::to_string(int(kind)) + '|' + name + '|' + std::to_string(number) + '|' + std::to_string(blackLevel) + '|'
           + std::to_string(whiteLevel);
}

}  // namespace kvn
