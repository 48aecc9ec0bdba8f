/*
 * Fills a menu with checkable views: fixed ones if wanted, then the mixes, then every input. Each
 * entry hands its value, not its label, to the `choose` callback, and the entry whose value equals
 * `current` is checked.
 */
#include "ui/main/view_menu.h"

#include "model/input_state.h"

#include <QAction>
#include <QMenu>

namespace kvn {

namespace {
const char* const kFixedViews[] = {"Output", "Preview", "MultiView", "MultiView2", "Replay", "Mix1"};
}  // namespace

void addViewChoice(QMenu* menu, const QString& text, const QString& value, const QString& current,
                   const ViewChoice& choose)
{
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(value == current);
    // The callback and the value are copied, since the action can fire long after this call has
    // returned.
    QObject::connect(action, &QAction::triggered, menu, [choose, value] {
        if (choose)
            choose(value);
    });
}

void fillViewMenu(QMenu* menu, const QString& current, const ViewChoice& choose, bool withFixedViews,
                  const std::vector<InputState>& inputs)
{
    if (withFixedViews)
        for (const char* view : kFixedViews)
            addViewChoice(menu, QLatin1String(view), QLatin1String(view), current, choose);
    // Mix1 is the main mix; each Mix input of its own (not a virtual copy)
    // is the next mix.
    int mix = 1;
    // The counter is raised before use, so the first mix input found becomes Mix2.
    for (const InputState& input : inputs) {
        if (!input.isMix())
            continue;
        const QString name = QStringLiteral("Mix%1").arg(++mix);
        addViewChoice(menu, name, name, current, choose);
    }
    for (const InputState& input : inputs) {
        // The title appears only in the label, so renaming an input leaves its value unchanged.
        const QString value = QStringLiteral("Input%1").arg(input.number);
        addViewChoice(menu, value + QLatin1Char(' ') + QString::fromStdString(input.title), value, current, choose);
    }
}

}  // namespace kvn
