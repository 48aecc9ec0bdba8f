#include "model/json.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kvn {

namespace {
const Json& nullJson()
{
    static const Json value;
    return value;
}

const Json& noMembers()
{
    static const Json value = Json::object();
    return value;
}

// Counts nesting outside strings; the parser checks everything else.
void checkDepth(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                throw std::runtime_error("parse error at byte " + std::to_string(i + 1) +
                                         ": JSON nested deeper than " + std::to_string(kMaxJsonDepth) +
                                         " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}
}  // namespace

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const Json& value) : value_(std::make_shared<Json>(value)) {}
JsonValue::JsonValue(Json&& value) : value_(std::make_shared<Json>(std::move(value))) {}

JsonValue JsonValue::emptyObject() { return JsonValue(Json::object()); }

const Json& JsonValue::get() const { return value_ ? *value_ : nullJson(); }

Json& JsonValue::edit()
{
    if (!value_)
        value_ = std::make_shared<Json>();
    else if (value_.use_count() > 1)
        value_ = std::make_shared<Json>(*value_);
    return *value_;
}

bool JsonValue::isNull() const { return get().is_null(); }
bool JsonValue::isObject() const { return get().is_object(); }

const Json& JsonValue::object() const { return isObject() ? get() : noMembers(); }

Json& JsonValue::editObject()
{
    Json& value = edit();
    if (!value.is_object())
        value = Json::object();
    return value;
}

bool operator==(const JsonValue& a, const JsonValue& b)
{
    return a.value_ == b.value_ || a.get() == b.get();
}

Json parseJson(std::string_view text)
{
    checkDepth(text);
    return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions*/ true,
                       /*ignore_comments*/ false);
}

std::string dumpJson(const Json& value, int indent)
{
    return value.dump(indent, ' ', /*ensure_ascii*/ false, Json::error_handler_t::strict);
}

}  // namespace kvn
