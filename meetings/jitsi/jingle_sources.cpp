#include "meetings/jitsi/jingle_sources.h"

#include "model/json.h"

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace kvn::jitsi {

namespace {

// Groups of one Jingle element: FID pairs and the SSRCs never mapped alone.
struct Groups {
    std::map<std::uint32_t, std::uint32_t> rtxOf;
    std::set<std::uint32_t> secondary;

    void add(const std::string& semantics, const std::vector<std::uint32_t>& ssrcs)
    {
        if (ssrcs.size() < 2 || semantics.empty())
            return;
        const char first = char(std::tolower(static_cast<unsigned char>(semantics[0])));
        if (first == 'f') {
            rtxOf[ssrcs[0]] = ssrcs[1];
            secondary.insert(ssrcs[1]);
        } else if (first == 's') {
            secondary.insert(ssrcs.begin() + 1, ssrcs.end());
        }
    }
};

std::uint32_t ssrcNumber(const Json& value)
{
    if (value.is_number_unsigned() || value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        return n > 0 && n <= 0xFFFFFFFFLL ? std::uint32_t(n) : 0;
    }
    return 0;
}

std::uint32_t ssrcText(const QString& text)
{
    bool ok = false;
    const qulonglong n = text.toULongLong(&ok, 10);
    return ok && n <= 0xFFFFFFFFULL ? std::uint32_t(n) : 0;
}

std::string textMember(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The compact sources of a "json-message": {"sources": {owner: [video, groups, audio]}}.
void readCompact(const Xml& jingle, std::vector<JingleSource>& out, Groups& groups)
{
    const Xml* message = jingle.child(QStringLiteral("json-message"));
    if (!message)
        return;
    Json root;
    try {
        root = parseJson(message->text.toStdString());
    } catch (const std::exception&) {
        return;
    }
    if (!root.is_object())
        return;
    const auto sources = root.find("sources");
    if (sources == root.end() || !sources->is_object())
        return;
    for (const auto& [owner, lists] : sources->items()) {
        if (!lists.is_array())
            continue;
        for (const std::size_t index : {std::size_t(0), std::size_t(2)}) {
            if (lists.size() <= index || !lists[index].is_array())
                continue;
            for (const Json& entry : lists[index]) {
                if (!entry.is_object())
                    continue;
                JingleSource source;
                if (const auto s = entry.find("s"); s != entry.end())
                    source.ssrc = ssrcNumber(*s);
                source.owner = owner;
                source.name = textMember(entry, "n");
                source.video = index == 0;
                source.desktop = textMember(entry, "v") == "d" || textMember(entry, "videoType") == "desktop";
                out.push_back(std::move(source));
            }
        }
        if (lists.size() > 1 && lists[1].is_array()) {
            for (const Json& group : lists[1]) {
                if (!group.is_array() || group.size() < 3 || !group[0].is_string())
                    continue;
                std::vector<std::uint32_t> ssrcs;
                for (std::size_t i = 1; i < group.size(); ++i)
                    if (group[i].is_number())
                        ssrcs.push_back(ssrcNumber(group[i]));
                groups.add(group[0].get<std::string>(), ssrcs);
            }
        }
    }
}

void readElements(const Xml& jingle, std::vector<JingleSource>& out, Groups& groups)
{
    for (const Xml* content : jingle.childrenNamed(QStringLiteral("content"))) {
        const Xml* description = content->child(QStringLiteral("description"));
        if (!description)
            continue;
        const QString name = content->attr(QStringLiteral("name"));
        const bool video = name == QLatin1String("video") ||
                           (name != QLatin1String("video") &&
                            description->attr(QStringLiteral("media")) == QLatin1String("video"));
        for (const Xml* element : description->childrenNamed(QStringLiteral("source"))) {
            JingleSource source;
            source.ssrc = ssrcText(element->attr(QStringLiteral("ssrc")));
            source.name = element->attr(QStringLiteral("name")).toStdString();
            source.video = video;
            source.desktop = element->attr(QStringLiteral("videoType")).compare(QLatin1String("desktop"),
                                                                                Qt::CaseInsensitive) == 0;
            if (const Xml* info = element->child(QStringLiteral("ssrc-info"))) {
                const QString owner = info->attr(QStringLiteral("owner"));
                source.owner = owner.mid(owner.lastIndexOf(QLatin1Char('/')) + 1).toStdString();
            }
            if (source.owner.empty()) {
                const auto dash = source.name.rfind('-');
                if (dash != std::string::npos)
                    source.owner = source.name.substr(0, dash);
            }
            out.push_back(std::move(source));
        }
        for (const Xml* group : description->childrenNamed(QStringLiteral("ssrc-group"))) {
            std::vector<std::uint32_t> ssrcs;
            for (const Xml* member : group->childrenNamed(QStringLiteral("source")))
                ssrcs.push_back(ssrcText(member->attr(QStringLiteral("ssrc"))));
            groups.add(group->attr(QStringLiteral("semantics")).toStdString(), ssrcs);
        }
    }
}

bool looksLikeShare(const std::string& name)
{
    const bool camera = name.size() >= 3 && name.compare(name.size() - 3, 3, "-v0") == 0;
    return name.size() > 3 && !camera && name.find("-v") != std::string::npos;
}

}  // namespace

std::vector<JingleSource> readJingleSources(const Xml& jingle, const std::string& self)
{
    std::vector<JingleSource> records;
    Groups groups;
    readCompact(jingle, records, groups);
    readElements(jingle, records, groups);
    std::vector<JingleSource> mapped;
    for (JingleSource& record : records) {
        if (record.ssrc == 0 || record.owner.empty() || record.owner == "jvb" || record.owner == self ||
            groups.secondary.count(record.ssrc))
            continue;
        record.desktop = record.desktop || (record.video && looksLikeShare(record.name));
        if (record.video)
            if (const auto rtx = groups.rtxOf.find(record.ssrc); rtx != groups.rtxOf.end())
                record.rtx = rtx->second;
        mapped.push_back(std::move(record));
    }
    return mapped;
}

}  // namespace kvn::jitsi
