#include "model/list_items.h"

#include "model/json_fields.h"

#include <atomic>
#include <utility>

namespace kvn {

KVN_RECORD(ListItem, path, enabled, title)

namespace {

// Any thread may make items (a preset read beside the GUI thread).
std::uint64_t nextRevision()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

ListItems::ListItems(Vector items) : items_(std::make_shared<Vector>(std::move(items))), revision_(nextRevision()) {}

ListItems::ListItems(std::initializer_list<ListItem> items) : ListItems(Vector(items)) {}

ListItems::ListItems(ListItems&& other) noexcept
    : items_(std::move(other.items_)), revision_(std::exchange(other.revision_, 0))
{
}

ListItems& ListItems::operator=(ListItems&& other) noexcept
{
    if (this != &other) {
        items_ = std::move(other.items_);
        revision_ = std::exchange(other.revision_, 0);
    }
    return *this;
}

const ListItems::Vector& ListItems::all() const
{
    static const Vector none;
    return items_ ? *items_ : none;
}

ListItems::Vector& ListItems::edit()
{
    if (!items_) {
        items_ = std::make_shared<Vector>();
    } else if (items_.use_count() > 1) {
        items_ = std::make_shared<Vector>(*items_);
    } else {
        // The last other holder may have let go on another thread: what it
        // read comes before what this edit writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    revision_ = nextRevision();
    return *items_;
}

// The place is taken before the edit: an iterator of the shared vector
// names the same place in the unshared one.
void ListItems::insert(const_iterator at, ListItem item)
{
    const auto place = at - all().begin();
    Vector& items = edit();
    items.insert(items.begin() + place, std::move(item));
}

void ListItems::erase(const_iterator at)
{
    const auto place = at - all().begin();
    Vector& items = edit();
    items.erase(items.begin() + place);
}

void ListItems::clear()
{
    items_.reset();
    revision_ = nextRevision();
}

bool operator==(const ListItems& a, const ListItems& b) { return a.items_ == b.items_ || a.all() == b.all(); }

void to_json(Json& j, const ListItems& items) { j = fields::toJson(items.all()); }

void from_json(const Json& j, ListItems& items)
{
    if (j.is_array())
        items = fields::convert<ListItems::Vector>(j);
}

}  // namespace kvn
