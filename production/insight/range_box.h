#pragma once
// What the As-Run Log window and the chapters dialog share: the report
// range box and the local clock texts of a range. GUI thread.
#include "production/insight/asrun_types.h"

#include <QString>

class QComboBox;
class QWidget;

namespace kvn::insight {

// "Last Recording", "Last Stream", "Whole Session", each carrying its kind;
// `selected` chosen (the first when none matches).
QComboBox* makeRangeBox(QWidget* parent, asrun::RangeKind selected);
asrun::RangeKind rangeOf(const QComboBox* box);
// Local "HH:mm:ss".
QString localClock(double ms);

}  // namespace kvn::insight
