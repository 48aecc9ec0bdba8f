#pragma once
// The status line's tile of failed saves: "Not saved: <why>" in amber while
// a save failure stands (model/save_reports.h), the newest first and each
// in the tool tip; hidden otherwise. GUI thread.
#include <QLabel>

namespace kvn {

class SaveReports;

class SaveStatus : public QLabel {
    Q_OBJECT

public:
    SaveStatus(const SaveReports& reports, QWidget* parent = nullptr);

private:
    void refresh();

    const SaveReports& reports_;
};

}  // namespace kvn
