#pragma once
// The one shape of every registry that features fill (input kinds, named
// functions, routes, dialogs, hooks, ...): entries named by their `name`
// member, kept in registration order. Static initialisers and module inits
// add on the GUI thread before readers start; a registry that other threads
// read while it still grows says so and guards itself.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// What adding an entry of a name already known does.
enum class OnDuplicate {
    KeepFirst,  // the first registration wins; the new entry is dropped
    Replace,    // the new entry takes the old one's place in the order
};

// How names compare.
enum class NameCase { Exact, Ignore };  // Ignore: ASCII letters without case

template <class Entry, OnDuplicate duplicates = OnDuplicate::Replace, NameCase names = NameCase::Exact>
class Registry {
public:
    // Stores the entry under entry.name; false when KeepFirst dropped it.
    bool add(Entry entry)
    {
        const std::string key = keyOf(entry.name);
        if (auto it = index_.find(key); it != index_.end()) {
            if constexpr (duplicates == OnDuplicate::KeepFirst)
                return false;
            entries_[it->second] = std::move(entry);
            return true;
        }
        index_.emplace(key, entries_.size());
        entries_.push_back(std::move(entry));
        return true;
    }

    // The entry of that name, or null; valid until the next add or remove.
    const Entry* find(std::string_view name) const
    {
        const auto it = lookUp(name);
        return it == index_.end() ? nullptr : &entries_[it->second];
    }

    // Takes the entry of that name out (tests that registered their own).
    bool remove(std::string_view name)
    {
        const auto it = lookUp(name);
        if (it == index_.end())
            return false;
        const std::size_t at = it->second;
        entries_.erase(entries_.begin() + std::ptrdiff_t(at));
        index_.erase(it);
        for (auto& [key, position] : index_)
            if (position > at)
                --position;
        return true;
    }

    // Every entry in registration order.
    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

private:
    using Index = std::map<std::string, std::size_t, std::less<>>;

    typename Index::const_iterator lookUp(std::string_view name) const
    {
        if constexpr (names == NameCase::Exact)
            return index_.find(name);  // no copy of the name on exact look-ups
        else
            return index_.find(keyOf(name));
    }

    static std::string keyOf(std::string_view name)
    {
        std::string key(name);
        if constexpr (names == NameCase::Ignore)
            for (char& c : key)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
        return key;
    }

    std::vector<Entry> entries_;
    Index index_;
};

}  // namespace kvn
