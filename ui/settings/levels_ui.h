#pragma once
// The black and white level block of every picture that leaves the machine
// (an output slot, a full-screen display, an External): two sliders and the
// "0-255" / "16-235" buttons. Every change goes to the record the window
// edits and, at once, to the same record of the stored settings, so the
// outputs show it while the operator drags; the Settings window and the
// Output Settings dialog put the stored pair back when left without OK.
// GUI thread.
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace kvn {

struct AppSettings;
class Store;

// Black and white of one record; both null when the record does not exist.
struct LevelPointers {
    int* black = nullptr;
    int* white = nullptr;
    explicit operator bool() const { return black && white; }
};
// The record's pair inside the given settings.
using LevelAccess = std::function<LevelPointers(AppSettings&)>;

// The pair of entry `index` of a list of records with levels; none beyond it.
template <class Record>
LevelPointers levelPointers(std::vector<Record>& list, int index)
{
    if (index < 0 || index >= int(list.size()))
        return {};
    Record& entry = list[std::size_t(index)];
    return {&entry.blackLevel, &entry.whiteLevel};
}

struct LevelsUi {
    QWidget* widget = nullptr;
    std::function<void()> refresh;
};

// `edit` yields the pair the surrounding window edits, `live` the pair in
// the stored settings; `changed` runs after every change. `featureId` may be
// empty.
LevelsUi levelsUi(Store& store, std::function<LevelPointers()> edit, LevelAccess live, std::function<void()> changed,
                  const std::string& featureId, int labelWidth, const QString& subject, int sliderWidth);

// The pair after the operator moved one level to `value`: whole numbers,
// black below white, both within 0..255. A pair read from a file that breaks
// the rule is mended by the first move rather than written back.
std::pair<int, int> blackMovedTo(double value, int white);
std::pair<int, int> whiteMovedTo(double value, int black);

}  // namespace kvn
