#pragma once
// The status line's tile of failed saves: "Not saved: <why>" in amber while
// a save failure stands (model/save_reports.h), elided in the middle where
// the line has no room, the newest first and each in the tool tip; hidden
// otherwise. GUI thread.
#include "ui/kit/labels.h"

namespace kvn {

class SaveReports;

class SaveStatus : public ElidedLabel {
    Q_OBJECT

public:
    SaveStatus(const SaveReports& reports, QWidget* parent = nullptr);

private:
    void refresh();

    const SaveReports& reports_;
};

}  // namespace kvn
