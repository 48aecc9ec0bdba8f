#pragma once
// How show control reads its stored documents: a key is taken only when it
// is present with the kind of value `check` accepts; anything else keeps
// the field as it is. For .cpp files (it includes the full JSON header).
#include "model/json.h"

#include <nlohmann/json.hpp>

namespace kvn::showctl {

template <class T, class Check>
void readKey(const Json& object, const char* key, T& field, Check check)
{
    const auto it = object.find(key);
    if (it != object.end() && check(*it))
        field = it->template get<T>();
}

}  // namespace kvn::showctl
