#pragma once
// The view a return feed sends back into a meeting or call, named as the
// meeting set-ups write it: "Output 1" … follow what that output shows,
// "Preview", "MultiView" (1 or 2), "Mix <n>", "Input <reference>"; any other
// name ("Output", "None", …) is the programme. Shared by every meeting and
// call module's return feed. GUI thread.
#include "render/view_kind.h"

#include <string>
#include <utility>

namespace kvn {

class Engine;

// 1. "Output<N>": N from 1 to the configured outputs gives output N's
//    source name, resolved by the rules below (one level); another N the
//    programme.
// 2. "Preview": the preview. 3. "MultiView", "MultiView1": multiview 1;
//    "MultiView2": multiview 2. 4. "Mix<N>": the mix the engine resolves
//    for N - 1; the main mix is the programme. 5. "Input<reference>": that
//    input's view (by key) when the engine resolves the reference, else the
//    programme. 6. Anything else: the programme.
ViewKind resolveReturnView(Engine& engine, const std::string& name);
// The same on the process engine.
ViewKind resolveReturnView(const std::string& name);

// The capture size of a `width` x `height` return picture for a production
// of `frameWidth` x `frameHeight` (sides below 2 count as 1): the
// production's shape fitted inside, sides even and at least 2. A 1920x1080
// production fits 1280x720 whole, 1080x1920 as 404x720, 2560x1080 as 1280x540.
std::pair<int, int> fitCapture(int width, int height, int frameWidth, int frameHeight);

}  // namespace kvn
