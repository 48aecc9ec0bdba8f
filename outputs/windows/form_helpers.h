#pragma once
// The small form pieces the recording and streaming windows are built of:
// choice boxes that keep a stored value their list no longer offers, boxes
// of whole numbers, labelled rows of a grid form, spin boxes, the value a
// choice box stands for, and a recorder's file name with the extension of
// its format. GUI thread.
#include <QString>

#include <span>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QGridLayout;
class QSpinBox;
class QWidget;

namespace kvn {

struct RecorderSettings;

// How a choice box shows its stored texts: as they are, or with every
// "vMix" shown as "Kavren" (format and codec names).
enum class ShownNames { Stored, Own };

// A box with one item per choice (data: the text); `current` selects its
// item (exact text), or becomes an extra last item when the list lacks it
// and it is not empty; an empty `current` selects the first item. A width
// above 0 fixes the box's width; at most 20 items drop down at once.
QComboBox* makeChoiceCombo(std::span<const std::string_view> choices, const std::string& current, int width,
                           ShownNames shown = ShownNames::Stored);
QComboBox* makeChoiceCombo(const std::vector<std::string>& choices, const std::string& current, int width,
                           ShownNames shown = ShownNames::Stored);
// The same over whole numbers in decimal.
QComboBox* makeNumberCombo(std::span<const int> numbers, int current, int width);
// Appends a row below the grid's rows: a label of fixed `labelWidth`, then
// the widgets side by side, left-aligned.
void addFormRow(QGridLayout* grid, const QString& label, const std::vector<QWidget*>& widgets, int labelWidth);
// An integer box over [minimum, maximum] at `value` (clamped), at least `minWidth` wide.
QSpinBox* makeSpinBox(int value, int minimum, int maximum, int minWidth);
// The current item's data; the typed text when the item has none (editable boxes).
std::string comboValue(const QComboBox* box);
// The recorder's `filename` ("capture" when empty) with its old extension
// cut (at the last '.', unless that is the first character) and the
// extension of the recorder's format appended.
std::string recorderFileName(RecorderSettings recorder);

}  // namespace kvn
