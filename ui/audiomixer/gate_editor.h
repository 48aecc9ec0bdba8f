#pragma once
// The noise-gate editor of a strip's Audio Settings window: the on switch,
// the open / shut indicator (every 50 ms while shown) and five knobs, over
// the getter and setter it is given, like the compressor editor. GUI thread.
#include "model/audio_processing.h"
#include "ui/audiomixer/param_knob.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;

namespace kvn {

struct StripMeters;

extern const std::vector<KnobRow<GateSettings>> kGateKnobs;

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
