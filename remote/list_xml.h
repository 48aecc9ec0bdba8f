#pragma once
// A List's items as the XML state writes them (its <item> elements, in
// order), made once for each revision of the items and kept for the
// requests after it: a List of 165,000 files is 7.6 MB of the document,
// which no request writes again while the items stay as they are.
#include "model/list_items.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kvn::net {

// The elements, with where each one's "<item" begins.
struct ListXml {
    std::string text;
    std::vector<std::size_t> itemStarts;
};

// The elements of `items`, none of them selected. Any thread.
ListXml makeListXml(const ListItems::Vector& items);

// The elements in order with item `selected` (0-based) marked so (any
// other value marks none), as views into `list` and into static text.
// Any thread.
void listXmlPieces(const ListXml& list, long long selected, std::vector<std::string_view>& out);

// The elements of each revision of items, made at its first request. Any
// thread.
class ListXmlCache {
public:
    // The elements of `items`, whose revision is `revision`.
    std::shared_ptr<const ListXml> get(std::uint64_t revision, const ListItems::Vector& items);
    // Lets go of every revision but these (those of the show now).
    void keepOnly(const std::vector<std::uint64_t>& revisions);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<std::uint64_t, std::shared_ptr<const ListXml>> made_;
};

}  // namespace kvn::net
