#pragma once
// What every tool window shares: the single-instance rule, the read-only
// table and its filler, an input's label and the elapsed-time text. GUI thread.
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QTableWidget;

namespace kvn {

class Window;
struct InputState;

// When `slot` holds a shown window: raises and activates it and returns null,
// and the caller does nothing more (a closed one, hidden until it is deleted,
// counts as none). Otherwise the window `make` builds, kept
// in `slot` (which empties itself when the window is destroyed).
Window* raiseOrCreate(QPointer<Window>& slot, const std::function<Window*()>& make);

// The tables themselves come from makeTable (ui/kit/settings_widgets.h).
// Writes the rows; a cell whose text is unchanged is not touched, so the
// selection and the scroll position survive a refresh. An empty row keeps
// its cells. The table's tooltip is `emptyTip` while there are no rows.
void fillTable(QTableWidget* table, const std::vector<QStringList>& rows, const QString& emptyTip);

// "3 Camera 1": the number and the title; empty for none.
QString inputLabel(const InputState* input);
// hh:mm:ss of whole seconds (hours do not wrap); negative counts as 0.
QString formatElapsed(double ms);

}  // namespace kvn
