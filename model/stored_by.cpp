#include "model/stored_by.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace kvn {

namespace {

struct WayName {
    CallOrigin origin;
    std::string_view name;
};

// The ways in past this user a storer may have come by, as files name them.
constexpr WayName kWayNames[] = {
    {CallOrigin::Http, "HTTP"},
    {CallOrigin::WebPage, "web page"},
    {CallOrigin::Tcp, "TCP"},
    {CallOrigin::Osc, "OSC"},
    {CallOrigin::OthersFile, "another account"},
};

CallOrigin originNamed(std::string_view name)
{
    for (const WayName& way : kWayNames)
        if (way.name == name)
            return way.origin;
    return CallOrigin::OthersFile;
}

std::string_view nameOf(CallOrigin origin)
{
    for (const WayName& way : kWayNames)
        if (way.origin == origin)
            return way.name;
    return "another account";
}

}  // namespace

StoredBy storerOf(const Caller& changer)
{
    if (!pastThisUser(changer))
        return std::nullopt;
    if (isStoredAction(changer.origin)) {
        if (changer.storedFrom == CallOrigin::Local)
            return std::nullopt;
        return Caller{.origin = changer.storedFrom, .peer = changer.peer};
    }
    return Caller{.origin = changer.origin, .peer = changer.peer};
}

Caller storedActionCaller(CallOrigin kind, const StoredBy& storer)
{
    const StoredBy from = storer ? storerOf(*storer) : std::nullopt;
    if (!from)
        return Caller{.origin = kind};
    return Caller{.origin = kind, .peer = from->peer, .storedFrom = from->origin};
}

StoredBy storerRead(const StoredBy& inFile, const Caller& reader)
{
    if (StoredBy storer = storerOf(reader))
        return storer;
    return inFile ? storerOf(*inFile) : std::nullopt;
}

StoredBy joinedStorer(const StoredBy& kept, const StoredBy& added) { return kept ? kept : added; }

void to_json(Json& j, const Caller& r)
{
    j = Json{{"way", std::string(nameOf(r.origin))}};
    if (!r.peer.empty())
        j["peer"] = r.peer;
}

void from_json(const Json& j, Caller& r)
{
    r = Caller{.origin = CallOrigin::OthersFile};
    if (!j.is_object())
        return;
    const auto way = j.find("way");
    if (way != j.end() && way->is_string())
        r.origin = originNamed(way->get_ref<const std::string&>());
    const auto peer = j.find("peer");
    if (peer != j.end() && peer->is_string())
        r.peer = peer->get<std::string>();
}

std::string storedByText(const StoredBy& storer)
{
    if (!storer)
        return {};
    Json form;
    to_json(form, *storer);
    return form.dump();
}

StoredBy storedByFromText(std::string_view text)
{
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return std::nullopt;
    Caller storer{.origin = CallOrigin::OthersFile};
    try {
        from_json(parseJson(text), storer);
    } catch (const std::exception&) {
        storer = Caller{.origin = CallOrigin::OthersFile};
    }
    return storer;
}

StoredBy storedByOf(const Json& action)
{
    if (!action.is_object())
        return std::nullopt;
    const auto member = action.find(kStoredByKey);
    if (member == action.end() || member->is_null())
        return std::nullopt;
    Caller storer;
    from_json(*member, storer);
    return storer;
}

void putStoredBy(Json& action, const StoredBy& storer)
{
    if (!action.is_object())
        return;
    if (!storer) {
        action.erase(kStoredByKey);
        return;
    }
    Json form;
    to_json(form, *storer);
    action[kStoredByKey] = std::move(form);
}

}  // namespace kvn
