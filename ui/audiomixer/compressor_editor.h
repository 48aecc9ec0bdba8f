#pragma once
// The compressor editor of a strip's Audio Settings window: the on switch,
// the style, Auto Gain, the transfer graph and nine knobs. It reads and
// writes the strip's record only through the getter and setter it is given:
// every change starts from the record as stored now, so edits made elsewhere
// to other fields survive. Values load once, at the end of construction;
// loading reports nothing. GUI thread.
#include "model/audio_processing.h"
#include "ui/audiomixer/param_knob.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;

namespace kvn {

class CompressorGraph;
struct StripMeters;

// "∞:1" from 99.5 on, else "4.0:1" below 10 and "20:1" from 10 on.
QString compressorRatioText(double ratio);

extern const std::vector<KnobRow<CompressorSettings>> kCompressorKnobs;

class CompressorEditor : public QWidget {
    Q_OBJECT
public:
    using Getter = std::function<CompressorSettings()>;
    using Setter = std::function<void(const CompressorSettings&)>;

    CompressorEditor(Getter getter, Setter setter, std::shared_ptr<StripMeters> meters, QWidget* parent = nullptr);
    ~CompressorEditor() override;

    CompressorGraph* graph() const { return graph_; }
    ParamKnob* knob(const QString& label) const;

private:
    void change(const std::function<void(CompressorSettings&)>& apply);
    void load(const std::shared_ptr<StripMeters>& meters);

    Getter getter_;
    Setter setter_;
    CompressorGraph* graph_;
    QCheckBox* enable_;
    QCheckBox* autoGain_;
    QComboBox* style_;
    std::vector<ParamKnob*> knobs_;
    bool loading_ = false;
};

}  // namespace kvn
