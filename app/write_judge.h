#pragma once
// The writer's own judgement of a file it opens in a place a caller may
// have set (model/write_setters.h): as the gate judges a write of that
// caller (app/call_gate.h, fileUseRefusal), when the file is opened, so
// that a caller from elsewhere writes only where writePlaceFromElsewhere
// allows whoever starts the writing, and a link changed since the call was
// judged leads nowhere private. A recording folder that a caller from
// elsewhere set is not, for its callers, a folder they may write to.
#include <initializer_list>
#include <optional>
#include <string>

namespace kvn {

class Store;

// Why the program may not write `file`, which the places of `values`
// (streamTargetValue, folderValue) lead to: the refusal of the first of
// their setters that is refused ("Forbidden: <file> lies …, not from
// TCP"); nullopt when every one of them may. GUI thread.
std::optional<std::string> writeRefusal(const Store& store, std::initializer_list<std::string> values,
                                        const std::string& file);

// The same as kvn::ApiError: throws the refusal.
void requireWritable(const Store& store, std::initializer_list<std::string> values, const std::string& file);

}  // namespace kvn
