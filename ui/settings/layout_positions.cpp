/*
 * Works out what a layout can offer from a preset number, a MultiView record and the inputs. The
 * count from layoutPositions fits the positions argument of growPositions and positionSources. A
 * type found in the filter table narrows the sources to matching inputs; one without an entry,
 * such as "Input" or "Preview", admits every input.
 */
#include "ui/settings/layout_positions.h"

#include "model/input_state.h"
#include "model/settings_sections.h"
#include "render/multiview_layouts.h"

#include <algorithm>
#include <string>

namespace kvn {

namespace {

// A position type that names one kind of input, and the input types it admits.
struct TypeFilter {
    const char* position;
    std::vector<std::string> inputTypes;
};

const std::vector<TypeFilter>& typeFilters()
{
    static const std::vector<TypeFilter> filters = {
        {"Camera", {"Camera"}}, {"Video", {"Video"}},         {"List", {"List"}},
        {"Title", {"Title"}},   {"Image", {"Image", "Photos"}}, {"VideoCall", {"VideoCall"}},
        {"Replay", {"Replay"}}, {"Mix", {"Mix"}},
    };
    return filters;
}

// Null means that the type does not filter. The pointer leads into the static table, so it stays
// valid.
const TypeFilter* filterOf(const QString& type)
{
    for (const TypeFilter& filter : typeFilters())
        if (type == QLatin1String(filter.position))
            return &filter;
    return nullptr;
}

}  // namespace

int layoutPositions(int preset)
{
    const int cells = int(multiviewLayouts()[std::size_t(clampedLayout(preset))].tiles.size());
    // Ten tiles with preview and output among them leave 8 positions; max keeps a smaller layout
    // from going below 0.
    return std::max(0, cells - (layoutShowsProgram(preset) ? 2 : 0));
}

void growPositions(MultiViewConfig& config, int positions)
{
    // The name comes from the size before the append: two slots grown to four gain "3" and "4".
    while (int(config.slots.size()) < positions)
        config.slots.push_back({"Input", std::to_string(config.slots.size() + 1)});
}

const QStringList& positionTypes()
{
    static const QStringList types = {
        QStringLiteral("Input"), QStringLiteral("Camera"),    QStringLiteral("Video"),  QStringLiteral("List"),
        QStringLiteral("Title"), QStringLiteral("Image"),     QStringLiteral("VideoCall"), QStringLiteral("Replay"),
        QStringLiteral("Mix"),   QStringLiteral("Preview"),   QStringLiteral("Output"), QStringLiteral("None")};
    return types;
}

std::vector<std::pair<QString, QString>> positionSources(const QString& type, const std::vector<InputState>& inputs,
                                                         int positions)
{
    std::vector<std::pair<QString, QString>> items{{QStringLiteral("None"), QString()}};
    const TypeFilter* filter = filterOf(type);
    for (const InputState& input : inputs) {
        if (filter && std::find(filter->inputTypes.begin(), filter->inputTypes.end(), input.type) ==
                          filter->inputTypes.end())
            continue;
        items.emplace_back(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)),
                           QString::number(input.number));
    }
    // Spare numbers follow the input count, so inputs are taken to be numbered from 1 without
    // gaps. Three inputs and 8 positions add 4 to 16; twenty inputs and 8 positions add none.
    if (!filter)
        for (int number = int(inputs.size()) + 1; number <= std::max(16, positions); ++number)
            items.emplace_back(QString::number(number), QString::number(number));
    return items;
}

}  // namespace kvn
