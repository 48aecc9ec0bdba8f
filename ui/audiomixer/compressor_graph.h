#pragma once
// The compressor editor's display: the static transfer curve with its knee
// band and threshold, the live point, and the last 4 s of input, output and
// gain reduction from the strip's meters. Repaints every 33 ms while visible.
// GUI thread; the meters are read without a lock.
#include "model/audio_processing.h"

#include <QWidget>

#include <memory>

class QPainter;

namespace kvn {

struct StripMeters;

class CompressorGraph : public QWidget {
    Q_OBJECT
public:
    explicit CompressorGraph(QWidget* parent = nullptr);
    ~CompressorGraph() override;

    void setSettings(const CompressorSettings& settings);
    const CompressorSettings& settings() const { return settings_; }
    // May be null: no live point, histories or reduction bar.
    void setMeters(std::shared_ptr<StripMeters> meters);
    // One paint at the widget's size.
    void paintGraph(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CompressorSettings settings_;
    std::shared_ptr<StripMeters> meters_;
};

}  // namespace kvn
