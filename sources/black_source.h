#pragma once
#include "sources/source.h"

namespace kvn {

// A black picture, a thirtieth of the given size (at least 16 by 9); the
// compositor scales it to the output. Delivered once, at construction.
class BlackSource : public Source {
public:
    BlackSource(const InputState& input, int width, int height);
};

}  // namespace kvn
