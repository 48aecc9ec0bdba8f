#pragma once
// The bar chart under the As-Run Log window's screen-time table: one bar
// per input, scaled to the largest share. Paints only its own copy of the
// rows. GUI thread.
#include "production/insight/asrun_types.h"

#include <QWidget>

#include <vector>

namespace kvn::insight {

class ScreenTimeChart : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~ScreenTimeChart() override;

    // A copy of the rows; the minimum height becomes max(60, rows × 26 + 12).
    void setRows(const std::vector<asrun::ScreenTimeRow>& rows);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<asrun::ScreenTimeRow> rows_;
};

}  // namespace kvn::insight
