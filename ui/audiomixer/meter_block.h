#pragma once
// The meter column of an Audio Settings window: the strip's Pre and Post
// stereo peaks side by side on one dBFS scale, each pair with its peak
// readout, repainted on every rendered frame while visible. Painted, no
// children, no input. GUI thread; the meters are written by the mix thread
// and read here without a lock.
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace kvn {

class Engine;
struct StripMeters;

// The readout under a bar pair: the larger of the two linear peaks in dBFS
// with one decimal ("-Inf" for silence), red above -1 dB, white otherwise.
struct MeterReadout {
    QString text;
    QColor colour;
};
MeterReadout meterReadout(float left, float right);

class MeterBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 138;
    static constexpr int kMargin = 22;  // above and below the bars

    // `meters` may be null (empty bars); an empty `muted` counts as not
    // muted. With an engine the block repaints on its rendered frames while
    // it is visible.
    MeterBlock(std::shared_ptr<StripMeters> meters, std::function<bool()> muted, Engine* engine,
               QWidget* parent = nullptr);
    ~MeterBlock() override;

    // The screen row of a linear amplitude at the widget's height.
    int rowOf(double amplitude) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintGroup(QPainter& painter, int x, const QString& label, float left, float right, bool alternate) const;

    std::shared_ptr<StripMeters> meters_;
    std::function<bool()> muted_;
};

}  // namespace kvn
