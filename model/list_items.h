#pragma once
// The items of a List input. A List may hold a hundred thousand files: copies
// of a show share one vector of items until one of them edits it (as
// JsonValue does), and every edit gives the items a new revision, so that a
// reader that keeps what it made of them (the XML state's list) knows them
// unchanged by one number instead of a walk. Reading is const; only the
// named edits below change the items, each unsharing first. Edit on the
// thread that owns the record; the vector `shared` gives may be read on any
// thread while the owner goes on editing its own.
#include "model/json.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct ListItem {
    std::string path;
    bool enabled = true;
    std::optional<std::string> title;

    bool operator==(const ListItem&) const = default;
};
KVN_DECLARE_RECORD(ListItem);

class ListItems {
public:
    using Vector = std::vector<ListItem>;
    using value_type = ListItem;
    using size_type = Vector::size_type;
    using const_iterator = Vector::const_iterator;
    using iterator = const_iterator;  // reading only; edit() for the rest

    ListItems() = default;  // empty, revision 0
    ListItems(Vector items);
    ListItems(std::initializer_list<ListItem> items);
    ListItems(const ListItems&) = default;
    ListItems& operator=(const ListItems&) = default;
    // The moved-from items are empty (revision 0).
    ListItems(ListItems&& other) noexcept;
    ListItems& operator=(ListItems&& other) noexcept;

    const Vector& all() const;
    size_type size() const { return all().size(); }
    bool empty() const { return all().empty(); }
    const_iterator begin() const { return all().begin(); }
    const_iterator end() const { return all().end(); }
    const ListItem& operator[](size_type i) const { return all()[i]; }
    const ListItem& front() const { return all().front(); }
    const ListItem& back() const { return all().back(); }

    // The same number for as long as the items stay as they are, in this
    // record and its copies; any edit gives a number no other items had.
    // 0: the empty items of a new record.
    std::uint64_t revision() const { return revision_; }
    // The items as they are now, never changed afterwards: an edit of this
    // record unshares first. Null for no items.
    std::shared_ptr<const Vector> shared() const { return items_; }

    // The vector to change in place (unshared, with a new revision); keep
    // the reference no longer than the edit.
    Vector& edit();
    void push_back(ListItem item) { edit().push_back(std::move(item)); }
    void insert(const_iterator at, ListItem item);
    void erase(const_iterator at);
    void clear();
    void reserve(size_type count) { edit().reserve(count); }
    void resize(size_type count) { edit().resize(count); }

    friend bool operator==(const ListItems& a, const ListItems& b);
    friend bool operator==(const ListItems& a, const Vector& b) { return a.all() == b; }

private:
    std::shared_ptr<Vector> items_;
    std::uint64_t revision_ = 0;
};
// Written and read as the array of the items.
KVN_DECLARE_RECORD(ListItems);

}  // namespace kvn
