// Title fields addressed by name or index, and title presets.
#include "engine/title_fields.h"

#include "engine/function_values.h"
#include "model/api_error.h"
#include "model/input_state.h"
#include "model/text.h"

#include <nlohmann/json.hpp>

namespace kvn {

namespace {

// The name without the first of the property endings it carries (and is
// longer than), compared without regard to ASCII case.
std::string_view titleBaseName(std::string_view name)
{
    // The order matters: ".fill.color" stands before ".color", so "Name.Fill.Color" gives "Name"
    // and not "Name.Fill". A name that is just an ending, such as ".Text", stays whole.
    for (std::string_view ending : {".text", ".source", ".fill.color", ".color"})
        if (name.size() > ending.size() && endsWithIgnoreCase(name, ending))
            return name.substr(0, name.size() - ending.size());
    return name;
}

}  // namespace

// The pointer leads into the title's own field vector, so it is good until fields are added or
// removed.
TitleField* findTitleField(InputState& input, const FunctionCall& call)
{
    if (!input.gt)
        return nullptr;
    std::vector<TitleField>& fields = input.gt->fields;
    const std::string selectedName = call.param("SelectedName");
    if (!selectedName.empty()) {
        // A full pass for the exact name comes first, so "Name.Text" finds that field even when
        // "Name.Fill.Color", which has the same base, is listed before it.
        for (TitleField& field : fields)
            if (equalsIgnoreCase(field.name, selectedName))
                return &field;
        const std::string_view base = titleBaseName(selectedName);
        for (TitleField& field : fields)
            if (equalsIgnoreCase(titleBaseName(field.name), base))
                return &field;
        // A name that matches nothing ends the search here: "SelectedIndex" and the first Text
        // field are not tried.
        return nullptr;
    }
    const std::string selectedIndex = call.param("SelectedIndex");
    if (!selectedIndex.empty()) {
        const int index = saturatingInt(numberOr(selectedIndex, 0));
        if (index < 0 || std::size_t(index) >= fields.size())
            throw ApiError("Title field index " + std::to_string(index) + " is out of range: the title has " +
                           std::to_string(fields.size()) + " fields");
        return &fields[std::size_t(index)];
    }
    for (TitleField& field : fields)
        if (field.type == "Text")
            return &field;
    return nullptr;
}

void applyTitlePreset(InputState& input, long long index)
{
    if (!input.gt)
        return;
    TitleState& title = *input.gt;
    // Checked as long long, so the narrowing to int below cannot turn a huge index into a valid
    // one. The message counts from 1: index 3 of three presets is reported as preset 4.
    if (index < 0 || index >= (long long)title.presets.size())
        throw ApiError("Title preset " + std::to_string(index + 1) + " is out of range: the title has " +
                       std::to_string(title.presets.size()) + " presets");
    // Set before the text is parsed, so a preset that is not JSON still becomes the selected one.
    title.selectedPreset = int(index);
    Json preset;
    try {
        preset = parseJson(title.presets[std::size_t(index)]);
    } catch (const std::exception&) {
        return;  // not JSON: no field changes
    }
    if (!preset.is_object())
        return;
    for (TitleField& field : title.fields) {
        // Unlike findTitleField, this needs the exact name, case included. Keys that match no
        // field are ignored.
        const auto found = preset.find(field.name);
        if (found == preset.end())
            continue;
        if (!found->is_string())
            return;  // the preset stops being one here; earlier fields keep their texts
        field.value = found->get<std::string>();
    }
}

}  // namespace kvn
