#pragma once
// The compressor and noise-gate editors of a strip's Audio Settings window.
// Each reads and writes the strip's stored record only through the getter
// and setter it is given: every change starts from the record as stored now,
// so edits made elsewhere to other fields survive. Values load once, at the
// end of construction; loading reports nothing. GUI thread.
#include "model/audio_processing.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;

namespace kvn {

class CompressorGraph;
class ParamKnob;
struct StripMeters;

// "∞:1" from 99.5 on, else "4.0:1" below 10 and "20:1" from 10 on.
QString compressorRatioText(double ratio);

// One knob of an editor: its label, the field it edits, range, default,
// decimals, scale and unit.
template <typename Settings>
struct KnobRow {
    const char* label;
    double Settings::*field;
    double minimum;
    double maximum;
    double defaultValue;
    int decimals;
    bool logarithmic;
    const char* unit;
};
extern const std::vector<KnobRow<CompressorSettings>> kCompressorKnobs;
extern const std::vector<KnobRow<GateSettings>> kGateKnobs;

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

class GateEditor : public QWidget {
    Q_OBJECT
public:
    using Getter = std::function<GateSettings()>;
    using Setter = std::function<void(const GateSettings&)>;

    GateEditor(Getter getter, Setter setter, std::shared_ptr<StripMeters> meters, QWidget* parent = nullptr);
    ~GateEditor() override;

    ParamKnob* knob(const QString& label) const;
    // The indicator's colour for the gate's settings and current gain.
    static QString indicatorColour(const GateSettings& gate, float gain);
    // Updates the indicator now (its timer does so every 50 ms while shown).
    void refreshIndicator();
    QWidget* indicator() const { return indicator_; }

private:
    void change(const std::function<void(GateSettings&)>& apply);

    Getter getter_;
    Setter setter_;
    std::shared_ptr<StripMeters> meters_;
    QCheckBox* enable_;
    std::vector<ParamKnob*> knobs_;
    QWidget* indicator_;
    bool loading_ = false;
};

}  // namespace kvn
