#pragma once
#include <cstdint>

namespace kvn::telemost::test {
constexpr int64_t kMs = 1000;  // microseconds of the media clock
}
