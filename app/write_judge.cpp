#include "app/write_judge.h"

#include "app/call_gate.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "model/write_setters.h"

namespace kvn {

std::optional<std::string> writeRefusal(const Store& store, std::initializer_list<std::string> values,
                                        const std::string& file)
{
    const WriteSetters& setters = store.writeSetters;
    AppSettings places = store.settings;
    if (pastThisUser(setters.setterOf(folderValue(places.recording.folder))))
        places.recording.folder.clear();
    for (const std::string& value : values)
        if (std::optional<std::string> refused =
                fileUseRefusal(setters.setterOf(value), places, {.access = FileAccess::Write, .path = file}))
            return refused;
    return std::nullopt;
}

void requireWritable(const Store& store, std::initializer_list<std::string> values, const std::string& file)
{
    if (std::optional<std::string> refused = writeRefusal(store, values, file))
        throw ApiError(*refused);
}

}  // namespace kvn
