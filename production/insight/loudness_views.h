#pragma once
// The two painted views of the Loudness Meter: the bars (momentary,
// short-term and integrated against the target, true peak of both channels
// against the limit) and the history plot of the last minutes. They never
// read the service: the window's refresh hands them copies. GUI thread.
#include "audio/loudness_meter.h"
#include "production/insight/loudness_config.h"
#include "production/insight/loudness_service.h"

#include <QWidget>

#include <cstdint>
#include <vector>

namespace kvn::insight {

class LoudnessBars : public QWidget {
    Q_OBJECT
public:
    explicit LoudnessBars(QWidget* parent);
    ~LoudnessBars() override;

    // New readings and settings; the true-peak bars fall by at most 2 dB a
    // call and hold their peak for 1.5 s of `nowMs`.
    void update(const loud::Readings& readings, const LoudnessConfig& config, std::int64_t nowMs);

    loud::Readings readings;
    LoudnessConfig config;
    double holdL, holdR;
    std::int64_t holdTimeL = 0, holdTimeR = 0;
    double fallL, fallR;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class LoudnessHistory : public QWidget {
    Q_OBJECT
public:
    explicit LoudnessHistory(QWidget* parent);
    ~LoudnessHistory() override;

    std::vector<loud::HistoryPoint> samples;  // oldest first, 10 a second
    LoudnessConfig config;
    double integrated;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kvn::insight
