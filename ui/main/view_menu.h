#pragma once
// The menu of views an output can show: the fixed views, the extra mixes
// and every input, as checkable entries whose values are view names
// ("Output", "Mix2", "Input3"). The caller shows and owns the menu. GUI thread.
#include <QString>

#include <functional>
#include <vector>

class QMenu;

namespace kvn {

struct InputState;

using ViewChoice = std::function<void(const QString& value)>;

// Appends the entries for `inputs` in order; the entry whose value equals
// `current` exactly is checked; choosing one calls `choose` with its value.
void fillViewMenu(QMenu* menu, const QString& current, const ViewChoice& choose, bool withFixedViews,
                  const std::vector<InputState>& inputs);

// One entry of such a menu.
void addViewChoice(QMenu* menu, const QString& text, const QString& value, const QString& current,
                   const ViewChoice& choose);

}  // namespace kvn
