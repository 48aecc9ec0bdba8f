/*
 * Turns the built-in names, the registered pages and the operator's choices into the rows of the
 * kind list. It works in two steps: assembleKinds fixes which kinds exist and their order, then
 * kindRows spreads them over favourites, categories and "Other". The order from the first step
 * carries through to the category and "Other" sections, while favourites keep their stored order.
 * Names are compared exactly, so a kind must be spelled alike in the name, icon and category
 * tables. Apart from constant tables no state is kept, and the rows are computed anew on each
 * call.
 */
#include "ui/inputselect/kind_catalogue.h"

#include "app/input_pages.h"
#include "model/input_kinds.h"

#include <algorithm>

namespace kvn {

namespace {

struct IconRow {
    const char* kind;
    const char* icon;
};
// Every other built-in kind has the icon "grid".
constexpr IconRow kKindIcons[] = {
    {"Video", "monitor"}, {"Camera", "camera"}, {"Audio", "music"},        {"Audio Input", "headphones"},
    {"Image", "folder"},  {"Photos", "folder"}, {"Colour", "bars"},        {"Instant Replay", "restore"},
    {"Title", "edit"},    {"List", "menu"},     {"Web Browser", "search"},
};

// A name here that is not among the assembled kinds produces no row, so a category may list kinds
// that are absent.
struct Category {
    const char* title;
    std::vector<std::string> kinds;
};
// It only groups kinds; "Syphon" names none on this platform. The calls'
// and meetings' pages are those of every kind that is a call or a
// meeting, in the kinds' order: a new service's kind joins them by itself.
std::vector<Category> categories()
{
    std::vector<std::string> calls;
    // A conference kind with an empty selectKind is left out, as it has no list name to match.
    for (const InputKind& kind : inputKinds())
        if (kind.conference() && !kind.selectKind.empty())
            calls.emplace_back(kind.selectKind);
    return {
        {"Video and Pictures",
         {"Video", "DVD", "List", "Image", "Photos", "PowerPoint", "Image Sequence / Stinger", "Video Delay",
          "Instant Replay"}},
        {"Cameras and Live Sources", {"Camera", "NDI / OMT / Desktop Capture", "Syphon", "Stream / SRT"}},
        {"Video Calls", std::move(calls)},
        {"Audio", {"Audio", "Audio Input", "Audio Monitor", "Audio Visualizer"}},
        {"Graphics and Tools",
         {"Title", "Colour", "Virtual Set", "Web Browser", "Telestrator", "Clock", "Scoreboard", "QR Code",
          "Test Signals", "Teleprompter", "Placeholder", "Custom (Python)"}},
    };
}

bool inCategory(const Category& category, const QString& name)
{
    const std::string text = name.toStdString();
    return std::any_of(category.kinds.begin(), category.kinds.end(), [&](const std::string& kind) { return text == kind; });
}

bool inAnyCategory(const std::vector<Category>& table, const QString& name)
{
    return std::any_of(table.begin(), table.end(), [&](const Category& category) { return inCategory(category, name); });
}

QString builtInIcon(const QString& name)
{
    for (const IconRow& row : kKindIcons)
        if (name == QLatin1String(row.kind))
            return QLatin1String(row.icon);
    return QStringLiteral("grid");
}

// A header carries no icon and is never marked hidden; "Audio" becomes "AUDIO", so its text must
// not be used to look up a category.
KindRow headerRow(const QString& title)
{
    return {title.toUpper(), true, false, QString()};
}

}  // namespace

const QStringList& builtInKindNames()
{
    // This order decides more than the catalogue: assembleKinds walks it, and kindRows keeps it
    // inside each category. A name must appear once, or its kind and those placed after it would
    // be listed twice.
    static const QStringList names = {
        "Video",
        "DVD",
        "List",
        "Camera",
        "NDI / OMT / Desktop Capture",
        "Stream / SRT",
        "Instant Replay",
        "Image Sequence / Stinger",
        "Video Delay",
        "Image",
        "Photos",
        "PowerPoint",
        "Colour",
        "Audio",
        "Audio Input",
        "Title",
        "Virtual Set",
        "Web Browser",
        "Video Call",
        "Zoom",
        "Telestrator",
    };
    return names;
}

bool isBuiltInKind(const QString& name)
{
    return builtInKindNames().contains(name);
}

std::vector<KindEntry> assembleKinds(const InputPageRegistry& registered,
                                     const std::function<bool(const QString&)>& hasPage)
{
    const auto& entries = registered.entries();
    std::vector<KindEntry> kinds;
    for (const QString& name : builtInKindNames()) {
        // Placed after a kind that is not listed yet, a module's kind still follows its place.
        if (hasPage(name))
            kinds.push_back({name, builtInIcon(name)});
        // An entry titled like a built-in kind is skipped, since the built-in name already stands
        // for it. Several entries naming the same place follow in registry order.
        for (const InputPageEntry& entry : entries)
            if (entry.after == name && !isBuiltInKind(entry.title))
                kinds.push_back({entry.title, entry.icon});
    }
    // Takes the entries the loop above could not place, including one whose `after` names another
    // registered kind. The two conditions exclude each other, so no entry is added twice.
    for (const InputPageEntry& entry : entries)
        if (!isBuiltInKind(entry.title) && !isBuiltInKind(entry.after))
            kinds.push_back({entry.title, entry.icon});
    return kinds;
}

std::vector<KindRow> kindRows(const std::vector<KindEntry>& kinds, const QStringList& favourites,
                              const QStringList& hidden, bool showHidden)
{
    // A stored favourite may name a kind that is not in the catalogue now; it is then passed over
    // here, and the stored choice is not changed.
    const auto isKind = [&](const QString& name) {
        return std::any_of(kinds.begin(), kinds.end(), [&](const KindEntry& kind) { return kind.name == name; });
    };
    // Favourites in stored order, each once: "Title", "Video", "Title" gives "Title", "Video". The
    // sections below skip these names, so a favourite is not repeated in its category.
    QStringList inUse;
    for (const QString& name : favourites)
        if (isKind(name) && !inUse.contains(name))
            inUse << name;

    std::vector<KindRow> rows;
    // The rows of all sections pass through here, so the hidden rule and the fallback icon are the
    // same everywhere. A hidden kind gets a row only with showHidden, and is then marked.
    const auto addKind = [&](const QString& name, const QString& icon) {
        const bool isHidden = hidden.contains(name);
        if (isHidden && !showHidden)
            return;
        rows.push_back({name, false, isHidden, icon.isEmpty() ? QStringLiteral("grid") : icon});
    };
    const auto iconOf = [&](const QString& name) {
        for (const KindEntry& kind : kinds)
            if (kind.name == name)
                return kind.icon;
        return QString();
    };

    if (!inUse.isEmpty()) {
        rows.push_back(headerRow(QStringLiteral("★ Favourites")));
        for (const QString& name : inUse)
            addKind(name, iconOf(name));
    }
    const std::vector<Category> table = categories();
    for (const Category& category : table) {
        // The pointers refer into `kinds`, which must not change while the rows are built.
        std::vector<const KindEntry*> members;
        // Members come in the order of `kinds`, not of the category's own table: "Instant Replay"
        // precedes "Image" although the category names it last.
        for (const KindEntry& kind : kinds)
            if (inCategory(category, kind.name) && !inUse.contains(kind.name))
                members.push_back(&kind);
        // Decides whether the header is worth showing. With "Audio" and "Audio Input" as the only
        // members and both hidden, the section is left out; with showHidden it appears with both
        // marked hidden.
        const bool anyShown = showHidden || std::any_of(members.begin(), members.end(), [&](const KindEntry* kind) {
                                  return !hidden.contains(kind->name);
                              });
        if (members.empty() || !anyShown)
            continue;
        rows.push_back(headerRow(QLatin1String(category.title)));
        for (const KindEntry* kind : members)
            addKind(kind->name, kind->icon);
    }
    // Hidden kinds are filtered out already here, so a non-empty vector is enough to justify the
    // header.
    std::vector<const KindEntry*> others;
    for (const KindEntry& kind : kinds)
        if (!inAnyCategory(table, kind.name) && !inUse.contains(kind.name) && (showHidden || !hidden.contains(kind.name)))
            others.push_back(&kind);
    if (!others.empty()) {
        rows.push_back(headerRow(QStringLiteral("Other")));
        for (const KindEntry* kind : others)
            addKind(kind->name, kind->icon);
    }
    return rows;
}

}  // namespace kvn
