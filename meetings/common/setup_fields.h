#pragma once
// A meeting set-up record as a table of fields, read and written in one
// place for every service (the meeting modules' set-up, Zoom's): each row
// names its JSON key and the member it fills, text, a whole number kept
// within its range, or a flag.
#include "model/json.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace kvn::meeting {

template <class Record>
struct SetupField {
    const char* key;
    std::string Record::*text = nullptr;
    int Record::*number = nullptr;
    bool Record::*flag = nullptr;
    int least = INT_MIN;  // a number's range
    int most = INT_MAX;
};

// Every field under its key.
template <class Record>
Json writeFields(std::span<const SetupField<Record>> fields, const Record& record)
{
    Json out = Json::object();
    for (const SetupField<Record>& field : fields) {
        if (field.text)
            out[field.key] = record.*field.text;
        else if (field.number)
            out[field.key] = record.*field.number;
        else
            out[field.key] = record.*field.flag;
    }
    return out;
}

// An object: each key present with its field's JSON type replaces the
// field (a number clamped to its range); a missing key, or one of another
// type (an edited or imported preset), takes the field of `otherwise`. Any
// other JSON value leaves the record alone.
template <class Record>
void readFields(std::span<const SetupField<Record>> fields, const Json& value, Record& record, const Record& otherwise)
{
    if (!value.is_object())
        return;
    for (const SetupField<Record>& field : fields) {
        const auto member = value.find(field.key);
        const bool present = member != value.end();
        if (field.text)
            record.*field.text = present && member->is_string() ? member->template get<std::string>() : otherwise.*field.text;
        else if (field.number)
            record.*field.number = present && member->is_number()
                                       ? int(std::clamp(member->template get<double>(), double(field.least), double(field.most)))
                                       : otherwise.*field.number;
        else
            record.*field.flag = present && member->is_boolean() ? member->template get<bool>() : otherwise.*field.flag;
    }
}

}  // namespace kvn::meeting
