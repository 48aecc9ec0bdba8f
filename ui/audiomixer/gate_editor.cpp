/*
 * Shows a gate's settings in a switch and knobs and writes each change back as a whole record. The
 * editor keeps no copy of the settings: `change` reads a fresh record, alters one field and passes
 * it to the setter. The constructor connects the controls first and fills them afterwards, with
 * `loading_` holding back the writes that this would cause.
 */
#include "ui/audiomixer/gate_editor.h"

#include "audio/strip_meters.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace kvn {

// label, field, minimum, maximum, default, decimals, logarithmic, unit
const std::vector<KnobRow<GateSettings>> kGateKnobs = {
    {"Threshold", &GateSettings::threshold, -100, 0, -100, 1, false, "dB"},
    {"Range", &GateSettings::range, 0, 100, 80, 0, false, "dB"},
    {"Attack", &GateSettings::attack, 0.05, 100, 1, 2, true, "ms"},
    {"Hold", &GateSettings::hold, 0, 1000, 50, 0, false, "ms"},
    {"Release", &GateSettings::release, 5, 2500, 150, 0, true, "ms"},
};

GateEditor::GateEditor(Getter getter, Setter setter, std::shared_ptr<StripMeters> meters, QWidget* parent)
    : QWidget(parent),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      meters_(std::move(meters)),
      enable_(new QCheckBox(QStringLiteral("Enable Noise Gate"))),
      indicator_(new QWidget)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(enable_);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("Gate")));
    indicator_->setObjectName(QStringLiteral("gateIndicator"));
    indicator_->setFixedSize(14, 14);
    indicator_->setAttribute(Qt::WA_StyledBackground);
    indicator_->setStyleSheet(QStringLiteral("background:%1;border-radius:7px;").arg(indicatorColour({}, 1)));
    top->addWidget(indicator_);
    layout->addLayout(top);
    auto* knobRow = new QHBoxLayout;
    for (const auto& row : kGateKnobs) {
        ParamKnob* knob = new ParamKnob(row);
        knobRow->addWidget(knob);
        knobs_.push_back(knob);
        // The member pointer is captured by value, as `row` is gone when the knob moves.
        connect(knob, &ParamKnob::valueChanged, this,
                [this, field = row.field](double v) { change([&](GateSettings& s) { s.*field = v; }); });
    }
    knobRow->addStretch(1);
    layout->addLayout(knobRow);
    layout->addStretch(1);
    connect(enable_, &QCheckBox::toggled, this,
            [this](bool on) { change([on](GateSettings& s) { s.enabled = on; }); });

    // The controls are already connected, so without this flag filling them would send values
    // straight back through the setter.
    loading_ = true;
    const GateSettings settings = getter_();
    enable_->setChecked(settings.enabled);
    // Knob i belongs to row i because the loop above appended them in table order.
    for (std::size_t i = 0; i < kGateKnobs.size(); ++i)
        knobs_[i]->setValue(settings.*kGateKnobs[i].field);
    loading_ = false;

    auto* timer = new QTimer(this);
    timer->setInterval(50);
    connect(timer, &QTimer::timeout, this, [this] {
        // A hidden editor skips the getter call and the style work.
        if (isVisible() && meters_)
            refreshIndicator();
    });
    timer->start();
}

GateEditor::~GateEditor() = default;

ParamKnob* GateEditor::knob(const QString& label) const
{
    return knobByLabel(knobs_, kGateKnobs, label);
}

QString GateEditor::indicatorColour(const GateSettings& gate, float gain)
{
    if (!gate.enabled)
        return QStringLiteral("#3A4048");
    // Exactly 0.5 counts as shut; only a larger gain shows the open colour.
    return gain > 0.5f ? QStringLiteral("#2ECC40") : QStringLiteral("#C0392B");
}

void GateEditor::refreshIndicator()
{
    if (!meters_)
        return;
    // Relaxed order is enough: the gain is one independent number, and no other data is read on
    // the strength of it.
    const QString sheet = QStringLiteral("background:%1;border-radius:7px;")
                              .arg(indicatorColour(getter_(), meters_->gateGain.load(std::memory_order_relaxed)));
    // Setting a style sheet makes Qt restyle the widget even when the text is equal, so an
    // unchanged colour is left alone on each tick.
    if (indicator_->styleSheet() != sheet)
        indicator_->setStyleSheet(sheet);
}

void GateEditor::change(const std::function<void(GateSettings&)>& apply)
{
    if (loading_)
        return;
    // Reading now rather than at construction keeps changes made elsewhere to the other fields.
    GateSettings settings = getter_();
    apply(settings);
    setter_(settings);
}

}  // namespace kvn
