#pragma once
// The one shape of every registry that features fill (input kinds, named
// functions, routes, dialogs, hooks, ...): entries named by their `name`
// member, kept in registration order. Static initialisers and module inits
// add on the GUI thread before readers start; a registry that other threads
// read while it still grows is a LockedRegistry.
//
// An entry type without a `name` member (a list keyed by a shown title, say)
// names its entries through a function `std::string registryName(const Entry&)`
// declared beside the type, which argument-dependent look-up finds.
#include "model/text.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// What adding an entry of a name already known does.
enum class OnDuplicate {
    KeepFirst,  // the first registration wins; the new entry is dropped
    Replace,    // the new entry takes the old one's place in the order
    KeepAll,    // both stay, in registration order; look-ups find the first
};

// How names compare.
enum class NameCase { Exact, Ignore };  // Ignore: ASCII letters without case

template <class Entry, OnDuplicate duplicates, NameCase names>
class LockedRegistry;

template <class Entry, OnDuplicate duplicates = OnDuplicate::Replace, NameCase names = NameCase::Exact>
class Registry {
public:
    // Stores the entry under its name; false when KeepFirst dropped it.
    bool add(Entry entry) { return place(entry); }

    // The entry of that name, or null; valid until the next add or remove.
    const Entry* find(std::string_view name) const
    {
        const auto it = lookUp(name);
        return it == index_.end() ? nullptr : &entries_[it->second];
    }

    // Takes the (first) entry of that name out (tests that registered their own).
    bool remove(std::string_view name) { return take(name).has_value(); }

    // Every entry in registration order.
    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    friend class LockedRegistry<Entry, duplicates, names>;
    using Index = std::map<std::string, std::size_t, std::less<>>;

    // add, leaving the entry it replaced (if any) in `entry`, so that a
    // locked caller can let it go after unlocking.
    bool place(Entry& entry)
    {
        std::string key = keyOf(nameOf(entry));
        if (auto it = index_.find(key); it != index_.end()) {
            if constexpr (duplicates == OnDuplicate::KeepFirst)
                return false;
            if constexpr (duplicates == OnDuplicate::Replace) {
                std::swap(entries_[it->second], entry);
                return true;
            }
        } else {
            index_.emplace(std::move(key), entries_.size());
        }
        entries_.push_back(std::move(entry));
        return true;
    }

    std::optional<Entry> take(std::string_view name)
    {
        const auto it = lookUp(name);
        if (it == index_.end())
            return std::nullopt;
        const auto at = entries_.begin() + std::ptrdiff_t(it->second);
        std::optional<Entry> taken(std::move(*at));
        entries_.erase(at);
        reindex();  // positions shift, and under KeepAll a later namesake becomes the first
        return taken;
    }

    void reindex()
    {
        index_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i)
            index_.emplace(keyOf(nameOf(entries_[i])), i);  // emplace keeps the first of a name
    }

    typename Index::const_iterator lookUp(std::string_view name) const
    {
        if constexpr (names == NameCase::Exact)
            return index_.find(name);  // no copy of the name on exact look-ups
        else
            return index_.find(keyOf(name));
    }

    static std::string_view nameOf(const Entry& entry)
        requires requires(const Entry& e) { e.name; }
    {
        return entry.name;
    }
    static std::string nameOf(const Entry& entry)
        requires(!requires(const Entry& e) { e.name; })
    {
        return registryName(entry);
    }

    static std::string keyOf(std::string_view name)
    {
        if constexpr (names == NameCase::Ignore)
            return lower(name);
        return std::string(name);
    }

    std::vector<Entry> entries_;
    Index index_;
};

// A Registry that threads other than the one adding may read at any time
// (the web server's request threads, while module inits still add routes).
// Every access holds its mutex; look-ups hand out copies, so nothing a
// reader holds changes under it, and an entry that a newcomer replaces is
// destroyed after the mutex is released, so its destructor may use the
// registry again.
template <class Entry, OnDuplicate duplicates = OnDuplicate::Replace, NameCase names = NameCase::Exact>
class LockedRegistry {
public:
    bool add(Entry entry)
    {
        const std::lock_guard lock(mutex_);
        return registry_.place(entry);  // `entry`, now what was replaced, outlives the lock
    }

    std::optional<Entry> find(std::string_view name) const
    {
        const std::lock_guard lock(mutex_);
        const Entry* entry = registry_.find(name);
        return entry ? std::optional<Entry>(*entry) : std::nullopt;
    }

    bool contains(std::string_view name) const
    {
        const std::lock_guard lock(mutex_);
        return registry_.find(name) != nullptr;
    }

    bool remove(std::string_view name)
    {
        std::optional<Entry> taken;  // destroyed after the lock
        const std::lock_guard lock(mutex_);
        taken = registry_.take(name);
        return taken.has_value();
    }

    // A copy of every entry in registration order.
    std::vector<Entry> entries() const
    {
        const std::lock_guard lock(mutex_);
        return registry_.entries();
    }

    std::size_t size() const
    {
        const std::lock_guard lock(mutex_);
        return registry_.size();
    }

private:
    mutable std::mutex mutex_;
    Registry<Entry, duplicates, names> registry_;
};

}  // namespace kvn
