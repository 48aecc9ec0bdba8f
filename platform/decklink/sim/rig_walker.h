#pragma once
// Reading a JSON document the way the rig parser does: every value looked
// at with its path ("devices[1].modes[0].rate"), the first fault kept with
// that path, texts and arrays bounded, names chosen from tables. Only the
// rig parser includes it.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kvn::decklink::sim {

// One row of a table of names.
struct Named {
    std::string_view name;
    std::int64_t value;
};

inline std::string inQuotes(const std::string& text) { return nlohmann::json(text).dump(); }

inline constexpr std::size_t kMaxText = 256;

// Walks a document, keeping the path of what it reads and the first fault.
class JsonWalker {
public:
    explicit JsonWalker(std::string folder) : folder_(std::move(folder)) {}
    std::string error;

    bool fail(const std::string& path, const std::string& what)
    {
        if (error.empty())
            error = (path.empty() ? std::string("rig") : path) + ": " + what;
        return false;
    }
    static std::string at(const std::string& path, std::string_view key)
    {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }
    static std::string at(const std::string& path, std::size_t index) { return path + "[" + std::to_string(index) + "]"; }

    bool object(const nlohmann::json& value, const std::string& path, std::initializer_list<std::string_view> keys)
    {
        if (!value.is_object())
            return fail(path, "must be an object");
        for (const auto& item : value.items()) {
            if (std::find(keys.begin(), keys.end(), item.key()) == keys.end())
                return fail(at(path, item.key()), "is not a key here");
        }
        return true;
    }
    bool array(const nlohmann::json& value, const std::string& path, std::size_t most)
    {
        if (!value.is_array())
            return fail(path, "must be an array");
        if (value.size() > most)
            return fail(path, "holds more than " + std::to_string(most) + " entries");
        return true;
    }
    bool text(const nlohmann::json& o, std::string_view key, const std::string& path, std::string* out, std::size_t most = kMaxText)
    {
        const auto found = o.find(key);
        if (found == o.end())
            return true;
        if (!found->is_string())
            return fail(at(path, key), "must be a text");
        if (found->get_ref<const std::string&>().size() > most)
            return fail(at(path, key), "is longer than " + std::to_string(most) + " characters");
        *out = found->get<std::string>();
        return true;
    }
    bool flag(const nlohmann::json& o, std::string_view key, const std::string& path, bool* out)
    {
        const auto found = o.find(key);
        if (found == o.end())
            return true;
        if (!found->is_boolean())
            return fail(at(path, key), "must be true or false");
        *out = found->get<bool>();
        return true;
    }
    template <class T>
    bool integer(const nlohmann::json& o, std::string_view key, const std::string& path, T* out, std::int64_t low, std::int64_t high)
    {
        const auto found = o.find(key);
        if (found == o.end())
            return true;
        if (!found->is_number_integer())
            return fail(at(path, key), "must be an integer");
        const std::int64_t v = found->get<std::int64_t>();
        if (v < low || v > high)
            return fail(at(path, key), "must lie in " + std::to_string(low) + ".." + std::to_string(high));
        *out = T(v);
        return true;
    }
    bool number(const nlohmann::json& o, std::string_view key, const std::string& path, double* out, double low, double high)
    {
        const auto found = o.find(key);
        if (found == o.end())
            return true;
        if (!found->is_number())
            return fail(at(path, key), "must be a number");
        const double v = found->get<double>();
        if (!std::isfinite(v) || v < low || v > high)
            return fail(at(path, key), "is out of range");
        *out = v;
        return true;
    }
    template <std::size_t N>
    bool choice(const nlohmann::json& o, std::string_view key, const std::string& path, const Named (&table)[N], std::int64_t* out)
    {
        std::string name;
        const auto found = o.find(key);
        if (found == o.end())
            return true;
        if (!text(o, key, path, &name))
            return false;
        for (const Named& row : table) {
            if (row.name == name) {
                *out = row.value;
                return true;
            }
        }
        return fail(at(path, key), inQuotes(name) + " is not one of the choices");
    }
    // An array of names of a table, as bits.
    template <std::size_t N>
    bool bits(const nlohmann::json& o, std::string_view key, const std::string& path, const Named (&table)[N], std::int64_t* out)
    {
        const auto found = o.find(key);
        if (found == o.end())
            return true;
        if (!array(*found, at(path, key), N))
            return false;
        std::int64_t value = 0;
        for (std::size_t i = 0; i < found->size(); ++i) {
            const nlohmann::json& entry = (*found)[i];
            const auto row = std::find_if(std::begin(table), std::end(table),
                                          [&](const Named& r) { return entry.is_string() && r.name == entry.get<std::string>(); });
            if (row == std::end(table))
                return fail(at(at(path, key), i), "is not one of the choices");
            value |= row->value;
        }
        *out = value;
        return true;
    }
    bool bytes(const nlohmann::json& value, const std::string& path, std::size_t most, std::vector<std::uint8_t>* out)
    {
        if (value.is_string()) {  // hexadecimal digits
            const std::string& hex = value.get_ref<const std::string&>();
            if (hex.size() % 2 || hex.size() / 2 > most || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return fail(path, "must be an even number of hexadecimal digits");
            for (std::size_t i = 0; i < hex.size(); i += 2)
                out->push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
            return true;
        }
        if (!array(value, path, most))
            return false;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number_integer() || value[i].get<std::int64_t>() < 0 || value[i].get<std::int64_t>() > 255)
                return fail(at(path, i), "must be an integer in 0..255");
            out->push_back(std::uint8_t(value[i].get<int>()));
        }
        return true;
    }
    std::string file(const std::string& name) const
    {
        return name.empty() || name.front() == '/' || folder_.empty() ? name : folder_ + "/" + name;
    }

private:
    std::string folder_;
};

}  // namespace kvn::decklink::sim
