/*
 * Builds the items' XML once per revision and lets each request insert its selection without
 * copying that text. A cache lookup yields the text with no item marked, plus the offset of each
 * element. The pieces function then cuts the shared text at one offset and puts a static attribute
 * between the halves. The views point into the cached text, so the ListXml must outlive them.
 */
#include "remote/list_xml.h"

#include "remote/xml_values.h"

#include <algorithm>

namespace kvn::net {

namespace {

constexpr std::string_view kItemOpen = "<item";
constexpr std::string_view kSelected = " selected=\"true\"";

}  // namespace

ListXml makeListXml(const ListItems::Vector& items)
{
    ListXml list;
    list.itemStarts.reserve(items.size());
    std::size_t bytes = 0;
    // The 32 covers the markup around a path: 13 characters for a plain element, 29 for a disabled
    // one. Escapes may take more, and then the string simply grows.
    for (const ListItem& item : items)
        bytes += item.path.size() + 32;
    list.text.reserve(bytes);
    for (const ListItem& item : items) {
        list.itemStarts.push_back(list.text.size());
        list.text += kItemOpen;
        if (!item.enabled)
            list.text += " enabled=\"false\"";
        list.text += '>';
        appendEscaped(list.text, item.path);
        list.text += "</item>";
    }
    return list;
}

void listXmlPieces(const ListXml& list, long long selected, std::vector<std::string_view>& out)
{
    const std::string_view text = list.text;
    if (selected < 0 || std::size_t(selected) >= list.itemStarts.size()) {
        out.push_back(text);
        return;
    }
    // The mark falls right behind "<item": 5 for an element that starts at 0.
    const std::size_t mark = list.itemStarts[std::size_t(selected)] + kItemOpen.size();
    out.push_back(text.substr(0, mark));
    out.push_back(kSelected);
    out.push_back(text.substr(mark));
}

std::shared_ptr<const ListXml> ListXmlCache::get(std::uint64_t revision, const ListItems::Vector& items)
{
    {
        std::lock_guard lock(mutex_);
        if (const auto found = made_.find(revision); found != made_.end())
            return found->second;
    }
    // Made outside the lock: another request's List is not held up by it.
    auto made = std::make_shared<const ListXml>(makeListXml(items));
    std::lock_guard lock(mutex_);
    // Two requests may have made the same revision at once; try_emplace keeps the entry already
    // there, so both return the same text.
    return made_.try_emplace(revision, std::move(made)).first->second;
}

void ListXmlCache::keepOnly(const std::vector<std::uint64_t>& revisions)
{
    // Sorted outside the lock: a show of 500 Lists is asked this on every change.
    std::vector<std::uint64_t> kept = revisions;
    std::sort(kept.begin(), kept.end());
    std::lock_guard lock(mutex_);
    std::erase_if(made_, [&](const auto& entry) { return !std::binary_search(kept.begin(), kept.end(), entry.first); });
}

std::size_t ListXmlCache::size() const
{
    std::lock_guard lock(mutex_);
    return made_.size();
}

}  // namespace kvn::net
