#pragma once
// A call receiver's key-frame request hook answered as sent, in the form
// the tree's receiver takes (a forced flag in earlier ones): the receive
// benchmarks build against the tree before them too.
#include <type_traits>

namespace kvn::bench {

template <typename Hooks>
void answerKeyframeRequests(Hooks& hooks)
{
    if constexpr (std::is_invocable_v<decltype(hooks.requestKeyframe), bool>)
        hooks.requestKeyframe = [](bool) { return true; };
    else
        hooks.requestKeyframe = [] { return true; };
}

}  // namespace kvn::bench
