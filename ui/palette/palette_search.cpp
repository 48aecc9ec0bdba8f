/*
 * Filters, scores and orders palette rows for the typed text. searchPalette matches the query's
 * words against each label, adds the typed function calls and hands everything to
 * rankPaletteItems, which prunes, sorts and caps. An empty query bypasses the ranking, so recent
 * rows and windows keep the order they came in.
 */
#include "ui/palette/palette_search.h"

#include "ui/palette/fuzzy_match.h"
#include "ui/palette/palette_calls.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace kvn {
namespace {

constexpr std::size_t kPruneAbove = 8;

// -1 means no cap, which is what a section absent from the table gets, "Recent" for one.
int sectionCap(const QString& section)
{
    static const std::map<QString, int> caps{{QStringLiteral("Inputs"), 40},
                                             {QStringLiteral("Functions"), 40},
                                             {QStringLiteral("Windows"), 30},
                                             {QStringLiteral("Presets"), 12}};
    const auto it = caps.find(section);
    return it == caps.end() ? -1 : it->second;
}

}  // namespace

std::vector<PaletteItem> rankPaletteItems(std::vector<PaletteItem> items)
{
    double best = 0;
    // The first score replaces the 0, so a list of negative scores still gets its true maximum.
    for (std::size_t i = 0; i < items.size(); ++i)
        best = i == 0 ? items[i].score : std::max(best, items[i].score);
    // With nine items and a best of 40, those under 20 go and one at exactly 20 stays. A best of
    // -10 must not prune: its half is -5, which would remove even the best item.
    if (items.size() > kPruneAbove && best > 0)
        std::erase_if(items, [best](const PaletteItem& item) { return item.score < best / 2; });

    struct Section {
        double best;
        std::size_t first;
    };
    std::map<QString, Section> sections;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto [it, added] = sections.try_emplace(items[i].section, Section{items[i].score, i});
        if (!added)
            it->second.best = std::max(it->second.best, items[i].score);
    }
    // One strict order: the section's best, where it first appears, the
    // item's score, then its place.
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Section& sa = sections.at(items[a].section);
        const Section& sb = sections.at(items[b].section);
        if (sa.best != sb.best)
            return sa.best > sb.best;
        // Without this step, two sections with equal bests would have their rows interleaved.
        if (sa.first != sb.first)
            return sa.first < sb.first;
        if (items[a].score != items[b].score)
            return items[a].score > items[b].score;
        // std::sort is not stable, so the index is what keeps equal items in the given order.
        return a < b;
    });
    std::vector<PaletteItem> ranked;
    std::map<QString, int> counts;
    for (const std::size_t i : order) {
        const int cap = sectionCap(items[i].section);
        int& count = counts[items[i].section];
        // Rows arrive best first within a section, so the cap drops the lowest scores.
        if (cap >= 0 && count >= cap)
            continue;
        ++count;
        ranked.push_back(std::move(items[i]));
    }
    return ranked;
}

PaletteList searchPalette(const std::vector<PaletteItem>& all, const QString& typed,
                          const std::vector<FunctionInfo>& catalog, const Store* store,
                          std::vector<PaletteItem> recent, std::vector<PaletteItem> windows)
{
    const QString query = typed.trimmed();
    PaletteList list;
    if (query.isEmpty()) {
        if (recent.empty())
            list.message =
                QStringLiteral("Type to search inputs, functions, windows and presets. Commands you run appear here.");
        list.items = std::move(recent);
        list.items.insert(list.items.end(), std::make_move_iterator(windows.begin()),
                          std::make_move_iterator(windows.end()));
        return list;
    }
    const QStringList words = splitQuery(query);
    std::vector<PaletteItem> found;
    for (const PaletteItem& item : all) {
        FuzzyMatch match = fuzzyMatchAll(words, item.label);
        if (!match.matched)
            continue;
        // Score and positions go into a copy, which leaves `all` unmarked for the next query.
        PaletteItem copy = item;
        copy.score = match.score;
        copy.matches = std::move(match.positions);
        found.push_back(std::move(copy));
    }
    // This takes the untrimmed text because a trailing space counts there: "Cut " can offer a call
    // where "Cut" does not.
    for (PaletteItem& item : typedFunctionItems(catalog, store, typed))
        found.push_back(std::move(item));
    list.items = rankPaletteItems(std::move(found));
    if (list.items.empty())
        list.message = QStringLiteral("No matches for \"%1\"").arg(query);
    return list;
}

}  // namespace kvn
