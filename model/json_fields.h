#pragma once
// The model's JSON mapping: readKey / writeKey for every field kind, and
// KVN_RECORD, which defines a record's to_json / from_json from its member
// list (the JSON key of a member is the member's name). Include only in .cpp
// files: it pulls in the whole JSON library.
//
// Field kinds follow the C++ type:
//   bool, int, double, std::string                plain values
//   std::optional<plain | record | JsonValue | std::vector<std::string>>
//   JsonValue                                     free JSON value
//   a record type (has to_json / from_json)       sub-record, read in place
//   std::vector<plain | record | std::vector<double|std::string>>
//   std::vector<std::optional<std::string>>       list of optional texts
//   std::array<double, 3>                         fixed triple
//   std::map<std::string, double | record>
//
// Reading is lenient: a wrongly typed member leaves its field unchanged (an
// optional one unset); nothing throws except what is not a JSON error.
#include "model/json.h"

#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kvn {
namespace fields {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsMap : std::false_type {};
template <class T> struct IsMap<std::map<std::string, T>> : std::true_type {};
template <class T> struct IsMap<std::map<std::string, T, std::less<>>> : std::true_type {};

template <class T>
inline constexpr bool isPlain = std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                                std::is_same_v<T, double> || std::is_same_v<T, std::string>;

template <class T>
inline constexpr bool isRecord = std::is_class_v<T> && !isPlain<T> && !IsOptional<T>::value &&
                                 !IsVector<T>::value && !IsMap<T>::value &&
                                 !std::is_same_v<T, JsonValue> &&
                                 !std::is_same_v<T, std::array<double, 3>>;

[[noreturn]] inline void fail(const char* what)
{
    throw Json::type_error::create(302, std::string("cannot read ") + what, nullptr);
}

// The member or element a read is in while a trail stands (model/json.h,
// ReadTrail); nothing otherwise.
class TrailStep {
public:
    template <class Key>
    explicit TrailStep(Key key) : trail_(ReadTrail::active())
    {
        if (trail_)
            trail_->enter(key);
    }
    ~TrailStep()
    {
        if (trail_)
            trail_->leave();
    }
    TrailStep(const TrailStep&) = delete;
    TrailStep& operator=(const TrailStep&) = delete;

private:
    ReadTrail* trail_;
};

// The value read now has the wrong type: it leaves its field as it was.
inline void noteWrong()
{
    if (ReadTrail* trail = ReadTrail::active())
        trail->noteWrong();
}

// A record read from `v`: one whose own form is an object (most; not a
// shared text or a list's items) takes nothing from anything else.
template <class R> void noteIfNoObject(const Json& v, const R& record)
{
    if (v.is_object() || !ReadTrail::active())
        return;
    Json form;
    to_json(form, record);
    if (form.is_object())
        noteWrong();
}

inline int clampToInt(double d)
{
    if (std::isnan(d))
        fail("a number that is not finite");
    if (d >= double(INT_MAX))
        return INT_MAX;
    if (d <= double(INT_MIN))
        return INT_MIN;
    return int(d);  // drops the fraction toward zero
}

// Converts one JSON value to T, or throws a JSON exception.
template <class T> T convert(const Json& v)
{
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean())
            fail("a flag");
        return v.get<bool>();
    } else if constexpr (std::is_same_v<T, int>) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            return u > std::uint64_t(INT_MAX) ? INT_MAX : int(u);
        }
        if (v.is_number_integer()) {
            const auto i = v.get<std::int64_t>();
            return i > INT_MAX ? INT_MAX : i < INT_MIN ? INT_MIN : int(i);
        }
        if (v.is_number_float())
            return clampToInt(v.get<double>());
        if (v.is_boolean())
            return v.get<bool>() ? 1 : 0;
        fail("an integer");
    } else if constexpr (std::is_same_v<T, double>) {
        if (!v.is_number())
            fail("a number");
        return v.get<double>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string())
            fail("a text");
        return v.get_ref<const std::string&>();
    } else if constexpr (std::is_same_v<T, JsonValue>) {
        return JsonValue(v);
    } else if constexpr (std::is_same_v<T, std::vector<std::optional<std::string>>>) {
        if (!v.is_array())
            fail("a list");
        T out;
        out.reserve(v.size());
        for (const Json& e : v)
            out.push_back(e.is_string() ? std::optional<std::string>(e.get<std::string>()) : std::nullopt);
        return out;
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        if (!v.is_array())
            fail("a list");
        T out;
        out.reserve(v.size());
        for (const Json& e : v) {
            if constexpr (isRecord<E>) {
                const TrailStep at(std::size_t(&e - &*v.begin()));
                E record{};
                noteIfNoObject(e, record);
                from_json(e, record);  // a non-object element leaves the default
                out.push_back(std::move(record));
            } else {
                out.push_back(convert<E>(e));
            }
        }
        return out;
    } else if constexpr (IsMap<T>::value) {
        using E = typename T::mapped_type;
        if (!v.is_object())
            fail("a map");
        T out;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if constexpr (isRecord<E>) {
                E record{};
                from_json(it.value(), record);
                out.emplace(it.key(), std::move(record));
            } else {
                out.emplace(it.key(), convert<E>(it.value()));
            }
        }
        return out;
    } else {
        static_assert(isRecord<T>, "unsupported field type");
        T record{};
        from_json(v, record);  // optional sub-record: a non-object leaves the default
        return record;
    }
}

// The JSON form of one field value.
template <class T> Json toJson(const T& value)
{
    if constexpr (isPlain<T>) {
        return Json(value);
    } else if constexpr (std::is_same_v<T, JsonValue>) {
        return value.get();
    } else if constexpr (std::is_same_v<T, std::array<double, 3>>) {
        return Json::array({value[0], value[1], value[2]});
    } else if constexpr (IsOptional<T>::value) {
        return value ? toJson(*value) : Json();
    } else if constexpr (IsVector<T>::value) {
        Json out = Json::array();
        for (const auto& e : value)
            out.push_back(toJson<typename T::value_type>(e));
        return out;
    } else if constexpr (IsMap<T>::value) {
        Json out = Json::object();
        for (const auto& [k, e] : value)
            out[k] = toJson(e);
        return out;
    } else {
        static_assert(isRecord<T>, "unsupported field type");
        Json out;
        to_json(out, value);
        return out;
    }
}

inline Json* member(Json& object, const char* name)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

inline const Json* member(const Json& object, const char* name)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace fields

// Reads member `name` of `object` into `field` by the rules of its kind.
// A member of the wrong type (or null where a value is due) is noted on the
// read's trail (ReadTrail) where one stands.
template <class T> void readKey(const Json& object, const char* name, T& field)
{
    const Json* v = fields::member(object, name);
    if (!v) {
        if constexpr (fields::IsOptional<T>::value)
            field.reset();
        return;
    }
    const fields::TrailStep step(name);
    if constexpr (fields::IsOptional<T>::value) {
        if (v->is_null()) {
            field.reset();
            return;
        }
        try {
            field = fields::convert<typename T::value_type>(*v);
        } catch (const Json::exception&) {
            field.reset();
            fields::noteWrong();
        }
    } else {
        constexpr bool nullable =
            std::is_same_v<T, JsonValue> || std::is_same_v<T, std::vector<std::optional<std::string>>>;
        if (v->is_null()) {
            if constexpr (!nullable)
                fields::noteWrong();
            return;  // the free JSON value and the list of optional texts take it as absent
        }
        try {
            if constexpr (fields::isRecord<T>) {
                fields::noteIfNoObject(*v, field);
                from_json(*v, field);  // in place
            } else if constexpr (std::is_same_v<T, std::array<double, 3>>) {
                if (!v->is_array())
                    return fields::noteWrong();
                for (size_t i = 0; i < 3 && i < v->size(); ++i)
                    field[i] = fields::convert<double>((*v)[i]);  // stops at the first failure
            } else {
                field = fields::convert<T>(*v);
            }
        } catch (const Json::exception&) {
            fields::noteWrong();
        }
    }
}

// Writes `field` as member `name` of `object`; an unset optional writes nothing.
template <class T> void writeKey(Json& object, const char* name, const T& field)
{
    if constexpr (fields::IsOptional<T>::value) {
        if (!field)
            return;
    }
    object[name] = fields::toJson(field);
}

}  // namespace kvn

// KVN_FOR_EACH(macro, a, b, c) expands to macro(a) macro(b) macro(c); up to 256 arguments.
#define KVN_PARENS ()
#define KVN_EXPAND(...) KVN_EXPAND4(KVN_EXPAND4(KVN_EXPAND4(KVN_EXPAND4(__VA_ARGS__))))
#define KVN_EXPAND4(...) KVN_EXPAND3(KVN_EXPAND3(KVN_EXPAND3(KVN_EXPAND3(__VA_ARGS__))))
#define KVN_EXPAND3(...) KVN_EXPAND2(KVN_EXPAND2(KVN_EXPAND2(KVN_EXPAND2(__VA_ARGS__))))
#define KVN_EXPAND2(...) KVN_EXPAND1(KVN_EXPAND1(KVN_EXPAND1(KVN_EXPAND1(__VA_ARGS__))))
#define KVN_EXPAND1(...) __VA_ARGS__
#define KVN_FOR_EACH(macro, ...) __VA_OPT__(KVN_EXPAND(KVN_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define KVN_FOR_EACH_STEP(macro, first, ...) \
    macro(first) __VA_OPT__(KVN_FOR_EACH_AGAIN KVN_PARENS(macro, __VA_ARGS__))
#define KVN_FOR_EACH_AGAIN() KVN_FOR_EACH_STEP

#define KVN_READ_MEMBER(m) ::kvn::readKey(j, #m, r.m);
#define KVN_WRITE_MEMBER(m) ::kvn::writeKey(j, #m, r.m);

// Defines from_json (reads each member present; a non-object leaves the
// record as it was) and to_json (writes every member) of a record whose JSON
// keys equal its member names. Use inside namespace kvn.
#define KVN_RECORD(Type, ...)                              \
    void from_json(const ::kvn::Json& j, Type& r)          \
    {                                                      \
        if (!j.is_object())                                \
            return;                                        \
        KVN_FOR_EACH(KVN_READ_MEMBER, __VA_ARGS__)         \
    }                                                      \
    void to_json(::kvn::Json& j, const Type& r)            \
    {                                                      \
        j = ::kvn::Json::object();                         \
        KVN_FOR_EACH(KVN_WRITE_MEMBER, __VA_ARGS__)        \
    }
