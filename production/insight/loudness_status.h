#pragma once
// The loudness tile of the main window's status line: one value of the
// loudness service (momentary, short-term or integrated, as the settings
// say) coloured against the target, a tooltip of the main readings, and a
// left click that opens the Loudness Meter. It re-reads everything every
// 250 ms and on every settings change; hidden when the settings say so.
#include <QLabel>

namespace kvn {

class LoudnessService;
class Store;

class LoudnessStatus : public QLabel {
    Q_OBJECT
public:
    LoudnessStatus(const LoudnessService& service, const Store& store, QWidget* parent);
    ~LoudnessStatus() override;

    void refresh();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    const LoudnessService& service_;
    const Store& store_;
};

}  // namespace kvn
