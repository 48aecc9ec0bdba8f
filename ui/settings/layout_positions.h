#pragma once
// What the Customise Layout dialog offers for a MultiView record: how many
// input positions its layout has, the position types and the sources each
// type may name. Pure functions of the record and the inputs.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace kvn {

struct InputState;
struct MultiViewConfig;

// The cells of layout `preset` (nearest valid index), less the preview and
// output cells of a layout that has them; never negative.
int layoutPositions(int preset);
// Appends ("Input", "<k>") slots until there are `positions`; more are kept.
void growPositions(MultiViewConfig& config, int positions);

// The twelve position types, in the order the dialog offers them.
const QStringList& positionTypes();
// (label, data): "None" (empty data), the inputs the type admits as
// "<number> <title>" (data the number), and for a type that admits every
// input the spare numbers up to max(16, positions).
std::vector<std::pair<QString, QString>> positionSources(const QString& type, const std::vector<InputState>& inputs,
                                                         int positions);

}  // namespace kvn
