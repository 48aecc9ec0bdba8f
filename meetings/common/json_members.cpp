/*
 * Reads members of untrusted JSON without throwing on a wrong type. The readers by key go through
 * one lookup that yields null for a missing member or a value that is no object; each then checks
 * the type before converting and otherwise returns the caller's default. Numbers are range-checked
 * before they are narrowed or change sign.
 */
#include "meetings/common/json_members.h"
#include "model/json.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace kvn::meeting {

namespace {

const Json* found(const Json& object, std::string_view key)
{
    // The result points into `object` and is good only while that lives unchanged.
    if (!object.is_object())
        return nullptr;
    const auto at = object.find(key);
    return at == object.end() ? nullptr : &*at;
}

}  // namespace

const Json& memberOf(const Json& object, std::string_view key)
{
    // Shared by all failed lookups, so the returned reference is valid even when nothing was
    // found.
    static const Json none;
    const Json* value = found(object, key);
    return value ? *value : none;
}

bool has(const Json& object, std::string_view key) { return found(object, key) != nullptr; }

std::string textOf(const Json& object, std::string_view key, std::string_view otherwise)
{
    const Json& value = memberOf(object, key);
    return value.is_string() ? value.get<std::string>() : std::string(otherwise);
}

bool boolOf(const Json& object, std::string_view key, bool otherwise)
{
    return flagOf(object, key).value_or(otherwise);
}

// Keeps an absent flag apart from a false one, which boolOf folds into its default.
std::optional<bool> flagOf(const Json& object, std::string_view key)
{
    const Json& value = memberOf(object, key);
    return value.is_boolean() ? std::optional<bool>(value.get<bool>()) : std::nullopt;
}

std::int32_t intOf(const Json& object, std::string_view key, std::int32_t otherwise)
{
    return intValue(memberOf(object, key), otherwise);
}

std::int32_t intValue(const Json& value, std::int32_t otherwise)
{
    // Floats are refused even when whole: 5.0 gives the default.
    if (!value.is_number_integer())
        return otherwise;
    // Tested while still unsigned: 3000000000 exceeds 2147483647 and gives the default instead of
    // wrapping to a negative number.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int32_t>::max())
                   ? std::int32_t(value.get<std::uint64_t>())
                   : otherwise;
    const std::int64_t v = value.get<std::int64_t>();
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()
               ? std::int32_t(v)
               : otherwise;
}

std::int64_t int64Of(const Json& object, std::string_view key, std::int64_t otherwise)
{
    const Json& value = memberOf(object, key);
    if (!value.is_number_integer())
        return otherwise;
    // Values from 2^63 up would turn negative in the conversion below.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return otherwise;
    return value.get<std::int64_t>();
}

std::uint64_t uint64Of(const Json& object, std::string_view key, std::uint64_t otherwise)
{
    const Json& value = memberOf(object, key);
    if (!value.is_number_integer())
        return otherwise;
    // Without this, -1 would read as 2^64 - 1.
    if (!value.is_number_unsigned() && value.get<std::int64_t>() < 0)
        return otherwise;
    return value.get<std::uint64_t>();
}

std::string idText(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    // Must come before the integer test, which is true for unsigned numbers too; ids above 2^63 -
    // 1 would otherwise print as negative.
    if (value.is_number_unsigned())
        return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return std::to_string(value.get<std::int64_t>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Written as a negation so that NaN fails as well. The bounds lie just inside the 64-bit
        // range, beyond which the cast is undefined. 42.9 passes and becomes "42".
        if (!(number > -9.2e18 && number < 9.2e18))
            return {};
        return std::to_string(static_cast<std::int64_t>(number));
    }
    return {};
}

std::string compactJson(const Json& value) { return dumpJson(value); }

}  // namespace kvn::meeting
