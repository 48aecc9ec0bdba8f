#pragma once
// xcb replies are malloc'ed: owned here, freed with free().
#include <cstdlib>
#include <memory>

namespace kvn::x11 {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

}  // namespace kvn::x11
